/*
 * Builds Language values from a fixed table, one row per LANGUAGES value in enum order, and parses
 * them back from the forms that settings and JSON keep them in. defined copies a row's names and
 * picks a font family for the script, falling back to English for an index past the table. Each
 * fromJson overload either reduces its input to an iso name for fromIso or falls back to English.
 * A stored language is therefore rebuilt from the table, not from stored names. The picker lists
 * walk all enum values and sort them by native name.
 */
#include "models/language.h"

#include "services/font_provider.h"

#include <QHash>
#include <QJsonValue>
#include <QVariant>
#include <QVariantHash>
#include <QVariantMap>

#include <algorithm>

namespace {

// The texts point at string literals, so the rows can stay constexpr and be turned into QString
// only when a Language is built.
struct LanguageRow
{
    const char16_t *langKey;
    const char16_t *iso;
    const char16_t *langName;
    const char16_t *langNameShort;
    const char16_t *langNameVeryShort;
    const char16_t *langNameNative;
    bool isLocalized;
};

// Indexed by LANGUAGES. The native names are written as code points so that no editor
// or compiler can change their normalisation: the Coptic name carries a combining
// grave accent after its eighth letter.
constexpr LanguageRow kRows[] = {
    {u"arabic", u"ar", u"arabic", u"arabic", u"\uFEC9",
     u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", true},
    {u"arabic-t", u"ar_t", u"arabicT-transliterated", u"arabic-T", u"\uFEC9-T",
     u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u2192 English", false},
    {u"coptic", u"cop", u"coptic", u"coptic", u"CP",
     u"\u03EF\u2C99\u2C89\u2CA7\u2CA3\u2C89\u2C99\u2C9B\u0300\u2CAD\u2C8F\u2C99\u2C93", false},
    {u"coptic-t", u"cop_t", u"coptic-transliterated", u"coptic-T", u"CP-T",
     u"\u03EF\u2C99\u2C89\u2CA7\u2CA3\u2C89\u2C99\u2C9B\u0300\u2CAD\u2C8F\u2C99\u2C93"
     u" \u2192 English",
     false},
    {u"german", u"de", u"german", u"german", u"DE", u"Deutsch", true},
    {u"english", u"en", u"english", u"english", u"EN", u"English", true},
    {u"spanish", u"es", u"spanish", u"spanish", u"ES", u"Espa\u00F1ol", true},
    {u"french", u"fr", u"french", u"french", u"FR", u"Fran\u00E7ais", true},
    {u"indonesian", u"id", u"indonesian", u"indonesian", u"ID", u"Bahasa Indonesia", true},
    {u"italian", u"it", u"italian", u"italian", u"IT", u"Italiano", true},
    {u"dutch", u"nl", u"dutch", u"dutch", u"NL", u"Nederlands", true},
    {u"portuguese", u"pt", u"portuguese", u"portuguese", u"PT", u"Portugu\u00EAs", true},
    {u"thai", u"th", u"thai", u"thai", u"TH", u"\u0E44\u0E17\u0E22", true},
    {u"turkish", u"tr", u"turkish", u"turkish", u"TR", u"T\u00FCrk\u00E7e", true},
    {u"urdu", u"ur", u"urdu", u"urdu", u"UR", u"\u0627\u0631\u062F\u0648", true},
    {u"simplifiedChinese", u"zh_Hans", u"simplifiedChinese", u"simplifiedChinese", u"\u7B80",
     u"\u7B80\u4F53\u4E2D\u6587", true},
    {u"traditionalChinese", u"zh_Hant", u"traditionalChinese", u"traditionalChinese",
     u"\u7E41", u"\u7E41\u9AD4\u4E2D\u6587", true},
};
// Keeps the table and the enum the same length, so that a value's enum index selects its own row.
static_assert(std::size(kRows) == enumCount<LANGUAGES>());

// The literal ends in a null terminator, which fromUtf16 uses to find its length when no size is
// given.
QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

// The name is matched against the enum value names, such as "cop" or "zh_Hans". A name with no
// match gives English.
Language fromIso(const QString &iso)
{
    if (const auto value = enumFromName<LANGUAGES>(iso))
        return Language::defined(*value);
    return Language::defined(LANGUAGES::en);
}

// Ordered by UTF-16 code units, as the pickers list them.
void sortByNativeName(QList<Language> &languages)
{
    // This compares code units, not locale collation, so the order does not depend on the user's
    // locale. stable_sort keeps equal names in enum order.
    std::stable_sort(languages.begin(), languages.end(), [](const Language &a, const Language &b) {
        const QString left = a.langNameNative();
        const QString right = b.langNameNative();
        return std::lexicographical_compare(left.utf16(), left.utf16() + left.size(),
                                            right.utf16(), right.utf16() + right.size());
    });
}

} // namespace

Language::Language()
    : Language(defined(LANGUAGES::en))
{
}

Language Language::defined(LANGUAGES value)
{
    // An index past the table falls back to English's row instead of reading beyond it.
    auto index = static_cast<std::size_t>(enumIndex(value));
    if (index >= std::size(kRows))
        index = static_cast<std::size_t>(enumIndex(LANGUAGES::en));
    const LanguageRow &row = kRows[index];

    // Every Language starts with the Noto Serif family. Only the cases below replace it, so the
    // transliterated rows, "ar_t" and "cop_t", keep the serif font.
    Language built{Blank{}};
    built._fontFamily = FontProvider::familyName(FontProvider::Family::notoSerif);
    built._langKey = text(row.langKey);
    built._iso = text(row.iso);
    built._langName = text(row.langName);
    built._langNameShort = text(row.langNameShort);
    built._langNameVeryShort = text(row.langNameVeryShort);
    built._langNameNative = text(row.langNameNative);
    built._isLocalized = row.isLocalized;
    switch (value) {
    case LANGUAGES::ar:
        built._fontFamily = FontProvider::familyName(FontProvider::Family::notoNaskhArabic);
        break;
    case LANGUAGES::th:
        built._fontFamily = FontProvider::familyName(FontProvider::Family::notoSerifThai);
        break;
    case LANGUAGES::ur:
        built._fontFamily = FontProvider::familyName(FontProvider::Family::notoNastaliqUrdu);
        break;
    case LANGUAGES::cop:
        built._fontFamily = QStringLiteral("CSAvvaShenoudaUnicode");
        break;
    case LANGUAGES::zh_Hans:
        built._fontFamily = QStringLiteral("NotoSerifSC");
        break;
    case LANGUAGES::zh_Hant:
        built._fontFamily = QStringLiteral("NotoSerifTC");
        break;
    default:
        break;
    }
    return built;
}

Qt::LayoutDirection Language::textDirection() const
{
    static const QStringList rightToLeft = {QStringLiteral("ar"), QStringLiteral("fa"),
                                            QStringLiteral("he"), QStringLiteral("ps"),
                                            QStringLiteral("ur")};
    // Among the table's iso names only "ar" and "ur" are in this list. "ar_t" is left to right.
    return rightToLeft.contains(_iso) ? Qt::RightToLeft : Qt::LeftToRight;
}

QJsonObject Language::toJson() const
{
    // Only six fields are written, without the native name or isLocalized. Reading back uses only
    // "iso" and rebuilds the rest from the table.
    return QJsonObject{
        {QStringLiteral("langKey"), _langKey},
        {QStringLiteral("iso"), _iso},
        {QStringLiteral("langName"), _langName},
        {QStringLiteral("langNameShort"), _langNameShort},
        {QStringLiteral("langNameVeryShort"), _langNameVeryShort},
        {QStringLiteral("fontFamily"), _fontFamily},
    };
}

Language Language::fromJson(const QVariant &value)
{
    // A map or hash is read through its "iso" entry. JSON types go to their own overloads, a
    // Language is rebuilt from its iso, and any other type gives English.
    switch (value.typeId()) {
    case QMetaType::QString:
        return fromIso(value.toString());
    case QMetaType::QVariantMap: {
        // Only a real text names a language; QVariant would happily turn 5 into "5".
        const QVariant iso = value.toMap().value(QStringLiteral("iso"));
        // A non-string iso passes an empty name, so the result is whatever fromIso gives for no
        // match.
        return iso.typeId() == QMetaType::QString ? fromIso(iso.toString()) : fromIso({});
    }
    case QMetaType::QVariantHash: {
        const QVariant iso = value.toHash().value(QStringLiteral("iso"));
        return iso.typeId() == QMetaType::QString ? fromIso(iso.toString()) : fromIso({});
    }
    case QMetaType::QJsonValue:
        return fromJson(value.toJsonValue());
    case QMetaType::QJsonObject:
        return fromJson(value.toJsonObject());
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Language>())
        return fromIso(value.value<Language>().iso());
    return defined(LANGUAGES::en);
}

Language Language::fromJson(const QJsonValue &value)
{
    if (value.isString())
        return fromIso(value.toString());
    if (value.isObject())
        return fromJson(value.toObject());
    return defined(LANGUAGES::en);
}

Language Language::fromJson(const QJsonObject &value)
{
    // A missing or non-string "iso" gives English without a lookup.
    const QJsonValue iso = value.value(QStringLiteral("iso"));
    return iso.isString() ? fromIso(iso.toString()) : defined(LANGUAGES::en);
}

Language Language::fromJson(const QString &value)
{
    return fromIso(value);
}

Language Language::fromJson(const char *value)
{
    // A null pointer gives English. Otherwise the bytes are read as UTF-8.
    return value ? fromIso(QString::fromUtf8(value)) : defined(LANGUAGES::en);
}

Language Language::fromJson(const Language &value)
{
    // The language is rebuilt from its iso, so its names and font come fresh from the table.
    return fromIso(value.iso());
}

QString Language::toLocale(const QString &key)
{
    // The keys are language keys, not iso names. Arabic maps to the Egyptian locale, while
    // English, the transliterated keys such as "arabic-t" and any unknown key fall to "en".
    static const QHash<QString, QString> locales = {
        {QStringLiteral("arabic"), QStringLiteral("ar_eg")},
        {QStringLiteral("coptic"), QStringLiteral("cop")},
        {QStringLiteral("dutch"), QStringLiteral("nl")},
        {QStringLiteral("french"), QStringLiteral("fr")},
        {QStringLiteral("german"), QStringLiteral("de")},
        {QStringLiteral("indonesian"), QStringLiteral("id")},
        {QStringLiteral("italian"), QStringLiteral("it")},
        {QStringLiteral("portuguese"), QStringLiteral("pt")},
        {QStringLiteral("spanish"), QStringLiteral("es")},
        {QStringLiteral("thai"), QStringLiteral("th")},
        {QStringLiteral("turkish"), QStringLiteral("tr")},
        {QStringLiteral("urdu"), QStringLiteral("ur")},
        {QStringLiteral("simplifiedChinese"), QStringLiteral("zh_Hans")},
        {QStringLiteral("traditionalChinese"), QStringLiteral("zh_Hant")},
    };
    return locales.value(key, QStringLiteral("en"));
}

QList<Language> Language::getAvailableLanguages(const QList<Language> &selected)
{
    QList<Language> available;
    for (const LANGUAGES value : enumValues<LANGUAGES>()) {
        Language language = defined(value);
        // The list holds the languages that compare unequal to every entry of `selected`, and
        // stays in enum order until the sort below.
        if (!selected.contains(language))
            available.append(std::move(language));
    }
    sortByNativeName(available);
    return available;
}

QList<Language> Language::getLocalizedLanguages()
{
    QList<Language> localized;
    for (const LANGUAGES value : enumValues<LANGUAGES>()) {
        Language language = defined(value);
        // The table marks Coptic and both transliterated rows as not localized, so they are left
        // out.
        if (language.isLocalized())
            localized.append(std::move(language));
    }
    sortByNativeName(localized);
    return localized;
}
