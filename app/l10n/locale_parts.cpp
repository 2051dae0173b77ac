#include "l10n/locale_parts.h"

#include <QLocale>

#include <unicode/locid.h>

namespace {

bool isAlpha(QStringView s)
{
    for (QChar c : s) {
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z'))
            return false;
    }
    return true;
}

bool isDigits(QStringView s)
{
    for (QChar c : s) {
        if (!(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// ICU knows the deprecated ISO 639 codes and their replacements ("in" ->
// "id", "iw" -> "he", "ji" -> "yi", "mo" -> "ro"); anything it does not
// recognise is kept, lower-cased, so that an unsupported language still shows
// up in the error as the caller spelled it.
QString canonicalLanguage(QStringView language)
{
    const QString lower = language.toString().toLower();
    if (lower.isEmpty() || !isAlpha(lower))
        return lower;
    const icu::Locale canonical = icu::Locale::createCanonical(lower.toLatin1().constData());
    const QString result = QString::fromLatin1(canonical.getLanguage());
    return result.isEmpty() ? lower : result;
}

} // namespace

LocaleParts LocaleParts::fromQLocale(const QLocale &locale)
{
    LocaleParts parts;
    if (locale.language() != QLocale::AnyLanguage)
        parts.language = canonicalLanguage(QLocale::languageToCode(locale.language()));
    // The script is left out: Qt fills in the likely one for every locale ("zh"
    // and "zh_TW" come back as Simplified and Traditional), so a QLocale cannot
    // tell a chosen script from a guessed one. The name form carries a script.
    if (locale.territory() != QLocale::AnyTerritory)
        parts.territory = QLocale::territoryToCode(locale.territory());
    return parts;
}

LocaleParts LocaleParts::fromName(QStringView name)
{
    LocaleParts parts;
    QString normalized = name.toString();
    normalized.replace(u'-', u'_');
    // "en_US.UTF-8" and "de_DE@euro" come from the environment; the part after
    // the dot or the at sign never selects a text variant.
    for (QChar stop : {u'.', u'@'}) {
        const qsizetype at = normalized.indexOf(stop);
        if (at >= 0)
            normalized.truncate(at);
    }
    const QStringList subtags = normalized.split(u'_');
    if (subtags.isEmpty())
        return parts;
    parts.language = canonicalLanguage(subtags.first());
    qsizetype i = 1;
    if (i < subtags.size() && subtags.at(i).size() == 4 && isAlpha(subtags.at(i)))
        parts.script = subtags.at(i++);
    if (i < subtags.size()) {
        const QString &tag = subtags.at(i);
        if ((tag.size() == 2 && isAlpha(tag)) || (tag.size() == 3 && isDigits(tag))) {
            parts.territory = tag;
            ++i;
        }
    }
    parts.rest = subtags.mid(i).join(u'_');
    return parts;
}

QString LocaleParts::name() const
{
    QString result = language;
    if (!script.isEmpty())
        result += u'_' + script;
    if (!territory.isEmpty())
        result += u'_' + territory;
    return result;
}
