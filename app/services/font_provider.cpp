#include "services/font_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRawFont>

namespace {

const QString kNotoSerif = QStringLiteral("Noto Serif");
const QString kNotoNaskhArabic = QStringLiteral("Noto Naskh Arabic");
const QString kNotoNastaliqUrdu = QStringLiteral("Noto Nastaliq Urdu");
const QString kNotoSerifThai = QStringLiteral("Noto Serif Thai");

// A named family, the installed ones worth trying for its script in order of
// preference, and characters a stand-in must have to count as covering the script.
struct ScriptFamily
{
    QString named;
    QStringList candidates;
    QString probe;
    QStringList followers; // appended after the script font
};

const QList<ScriptFamily> &scriptFamilies()
{
    static const QList<ScriptFamily> families = {
        {QStringLiteral("CSAvvaShenoudaUnicode"),
         {QStringLiteral("Noto Sans Coptic"), QStringLiteral("Antinoou"),
          QStringLiteral("New Athena Unicode"), QStringLiteral("FreeSerif")},
         // Ⲁ ⲙ ⲛ ϯ Ϣ
         QStringLiteral("\u2C80\u2C99\u2C9B\u03EF\u03E2"),
         {kNotoSerif}},
        {QStringLiteral("NotoSerifSC"),
         {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif SC"),
          QStringLiteral("Source Han Serif SC"), QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("Noto Sans SC")},
         // 简体中文
         QStringLiteral("\u7B80\u4F53\u4E2D\u6587"),
         {kNotoSerif}},
        {QStringLiteral("NotoSerifTC"),
         {QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Serif TC"),
          QStringLiteral("Source Han Serif TC"), QStringLiteral("Noto Sans CJK TC"),
          QStringLiteral("Noto Sans TC")},
         // 繁體中文
         QStringLiteral("\u7E41\u9AD4\u4E2D\u6587"),
         {kNotoSerif}},
        {kNotoNaskhArabic,
         {kNotoNaskhArabic, QStringLiteral("Noto Sans Arabic")},
         // العربية
         QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064A\u0629"),
         {kNotoSerif}},
        {kNotoNastaliqUrdu,
         {kNotoNastaliqUrdu, kNotoNaskhArabic, QStringLiteral("Noto Sans Arabic")},
         // اردو ٹ ے
         QStringLiteral("\u0627\u0631\u062F\u0648\u0679\u06D2"),
         {kNotoNaskhArabic, kNotoSerif}},
        {kNotoSerifThai,
         {kNotoSerifThai, QStringLiteral("Noto Sans Thai")},
         // ไทย
         QStringLiteral("\u0E44\u0E17\u0E22"),
         {kNotoSerif}},
    };
    return families;
}

bool coversAll(const QString &family, const QString &probe)
{
    if (!QFontDatabase::hasFamily(family))
        return false;
    QFont font(family);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0)
        return false;
    for (const QChar c : probe) {
        if (!raw.supportsCharacter(c))
            return false;
    }
    return true;
}

QString findCovering(const ScriptFamily &script)
{
    if (coversAll(script.named, script.probe))
        return script.named;
    for (const QString &candidate : script.candidates) {
        if (coversAll(candidate, script.probe))
            return candidate;
    }
    // Nothing we know of is installed: any family that has the script will do.
    const QStringList all = QFontDatabase::families();
    for (const QString &family : all) {
        if (coversAll(family, script.probe))
            return family;
    }
    return {};
}

QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

// Resolved family lists by requested name; emptied whenever fonts are added.
QHash<QString, QStringList> &resolvedCache()
{
    static QHash<QString, QStringList> cache;
    return cache;
}

int registerFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    int added = 0;
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"),
                                             QStringLiteral("*.ttc")},
                                            QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0)
            ++added;
    }
    return added;
}

// Caller holds cacheMutex().
void ensureBundledFonts()
{
    static bool done = false;
    if (done || !QCoreApplication::instance())
        return;
    done = true;
    registerFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/fonts"));
}

} // namespace

QString FontProvider::familyName(Family family)
{
    switch (family) {
    case Family::notoSerif:
        return kNotoSerif;
    case Family::notoNaskhArabic:
        return kNotoNaskhArabic;
    case Family::notoNastaliqUrdu:
        return kNotoNastaliqUrdu;
    case Family::notoSerifThai:
        return kNotoSerifThai;
    }
    return kNotoSerif;
}

QStringList FontProvider::resolveFamilies(const QString &fontFamily)
{
    const QString requested = fontFamily.isEmpty() ? kNotoSerif : fontFamily;

    QMutexLocker lock(&cacheMutex());
    auto &cache = resolvedCache();
    if (auto it = cache.constFind(requested); it != cache.constEnd())
        return *it;

    ensureBundledFonts();

    QStringList families;
    const ScriptFamily *script = nullptr;
    for (const ScriptFamily &candidate : scriptFamilies()) {
        if (candidate.named == requested) {
            script = &candidate;
            break;
        }
    }
    if (script) {
        const QString covering = findCovering(*script);
        // With nothing installed for the script, keep the requested name so that a font
        // added later under that name is still picked by the text engine.
        families << (covering.isEmpty() ? requested : covering);
        for (const QString &follower : script->followers) {
            if (!families.contains(follower))
                families << follower;
        }
    } else {
        families << requested;
        if (requested != kNotoSerif)
            families << kNotoSerif;
    }
    cache.insert(requested, families);
    return families;
}

void FontProvider::setFamilies(QFont &font, const QStringList &families)
{
    font.setFamilies(families);
    // The text engine shapes the bold Nastaliq face with the glyph positions of
    // the regular one, which piles its cascading letters onto one another; Urdu is
    // drawn in the regular face, whatever weight the style asks for.
    if (!families.isEmpty() && families.first() == kNotoNastaliqUrdu)
        font.setStyleName(QStringLiteral("Regular"));
    else
        font.setStyleName(QString());
}

QFont FontProvider::font(const QString &fontFamily, qreal pointSize)
{
    QFont font;
    setFamilies(font, resolveFamilies(fontFamily));
    font.setStyleHint(QFont::Serif);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

int FontProvider::addFontFolder(const QString &folder)
{
    QMutexLocker lock(&cacheMutex());
    const int added = registerFolder(folder);
    if (added > 0)
        resolvedCache().clear();
    return added;
}
