/*
 * Produces a book line's displayed text and verse prefix in a chosen language, and the line's JSON
 * form. getLocalizedResponse maps a language key to a Response column through a fixed table.
 * localizedText then returns that column as it is, or for a "-t" key passes it through the
 * matching transliterated language of the reader's controller. verseText writes the chapter and
 * verse through numberText: Coptic numerals for "coptic", otherwise the locale's decimal digits.
 * The shorter constructors chain down to the one that takes an explicit controller.
 */
#include "models/book_line.h"

#include "controllers/book_reader_controller.h"
#include "enums/errors.h"
#include "l10n/locale_formatting.h"
#include "models/language.h"
#include "tools/coptic_numeral.h"

#include <QJsonValue>

namespace {

// Which response column a language key reads; null for a key outside the table.
const std::optional<QString> *textFor(const Response &response, const QString &key)
{
    using Column = const std::optional<QString> &(Response::*)() const;
    // Transliterated keys share the column of their source script: "arabic-t" reads the arabic
    // column, which localizedText converts later.
    static const QHash<QString, Column> columns = {
        {QStringLiteral("arabic"), &Response::arabic},
        {QStringLiteral("arabic-t"), &Response::arabic},
        {QStringLiteral("coptic"), &Response::coptic},
        {QStringLiteral("coptic-t"), &Response::coptic},
        {QStringLiteral("english"), &Response::english},
        {QStringLiteral("dutch"), &Response::dutch},
        {QStringLiteral("french"), &Response::french},
        {QStringLiteral("german"), &Response::german},
        {QStringLiteral("indonesian"), &Response::indonesian},
        {QStringLiteral("italian"), &Response::italian},
        {QStringLiteral("portuguese"), &Response::portuguese},
        {QStringLiteral("spanish"), &Response::spanish},
        {QStringLiteral("thai"), &Response::thai},
        {QStringLiteral("turkish"), &Response::turkish},
        {QStringLiteral("urdu"), &Response::urdu},
        {QStringLiteral("simplifiedChinese"), &Response::simplifiedChinese},
        {QStringLiteral("traditionalChinese"), &Response::traditionalChinese},
    };
    const auto it = columns.constFind(key);
    // Returns the address of the optional inside response, so the pointer is valid only as long as
    // that Response exists.
    return it == columns.cend() ? nullptr : &(response.*(it.value()))();
}

bool isKnownKey(const QString &key)
{
    // A default Response only drives the table lookup; the returned address is compared with null
    // and never read.
    static const Response probe;
    return textFor(probe, key) != nullptr;
}

QString numberText(const QString &langKey, qint64 value)
{
    if (langKey == QLatin1String("coptic"))
        return BookLine::copticNumber(value);
    // Every other key goes through Language::toLocale and ICU's decimal formatter, so the digits
    // are that locale's own, as ICU formats them.
    return LocaleFormatting::decimalNumber(Language::toLocale(langKey), value);
}

QJsonValue orNull(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

}

QString BookLine::copticNumber(qint64 value)
{
    try {
        return CopticNumeral::format(value);
    } catch (const RangeError &) {
        // A value that CopticNumeral refuses with RangeError is written in English digits instead.
        return LocaleFormatting::decimalNumber(QStringLiteral("en"), value);
    }
}

BookLine::BookLine(SharedRecord<Response> response, std::optional<Role> role)
    : BookLine(std::move(response), role, Named())
{
}

BookLine::BookLine(SharedRecord<Response> response, std::optional<Role> role, Named named)
    : BookLine(std::move(response), role, std::move(named), BookReaderController::registered())
{
}

BookLine::BookLine(SharedRecord<Response> response, std::optional<Role> role, Named named,
                   QPointer<BookReaderController> controller)
    : lineId(named.lineId)
    , role(role)
    , season(named.season)
    , section(std::move(named.section))
    , response(std::move(response))
    , chapter(named.chapter)
    , verse(named.verse)
    , citationRange(std::move(named.citationRange))
    , bookReaderController(std::move(controller))
{
}

std::optional<QString> BookLine::getLocalizedResponse(const QString &langKey) const
{
    // The key is checked before the response, so an unknown key gives this text even for a line
    // without a response.
    if (!isKnownKey(langKey))
        return QStringLiteral("language not supported");
    if (!response)
        return std::nullopt;
    return localizedText(*textFor(*response, langKey), langKey, bookReaderController.data(), citationRange);
}

std::optional<QString> BookLine::localizedText(const std::optional<QString> &text, const QString &langKey,
                                               const BookReaderController *controller,
                                               const std::optional<QString> &citationRange)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Only keys ending in "-t" need the controller; every other key returns the column text
    // unchanged.
    if (!langKey.endsWith(QLatin1String("-t")))
        return *text;
    // With no controller, because none was registered or it has been destroyed and the QPointer is
    // null, a "-t" text is absent.
    if (!controller)
        return std::nullopt;
    // The first transliterated language with a matching key decides; when none matches, the result
    // is absent.
    for (const TransliteratedLanguage &language : controller->transliteratedLanguages()) {
        if (language.langKey() != langKey)
            continue;
        if (citationRange) {
            // The text is the name, a blank and the range; the range holds no blank.
            const qsizetype blank = text->lastIndexOf(QLatin1Char(' '));
            if (blank >= 0)
                return language.transliterate(text->left(blank)) + QLatin1Char(' ') + *citationRange;
        }
        return language.transliterate(*text);
    }
    return std::nullopt;
}

std::optional<QString> BookLine::getVerseString(const QString &langKey) const
{
    return verseText(chapter, verse, langKey);
}

std::optional<QString> BookLine::verseText(std::optional<qint64> chapter, std::optional<qint64> verse,
                                           const QString &langKey)
{
    // Verse 0 counts as no verse, so such a line gets no prefix.
    if (!verse || *verse == 0)
        return std::nullopt;
    const QString verseText = numberText(langKey, *verse);
    // A verse without a chapter (a one-chapter book) is numbered by its verse alone.
    if (!chapter)
        return verseText + QLatin1Char(' ');
    const QString chapterText = numberText(langKey, *chapter);
    // Arabic puts the verse first: chapter 3, verse 16 gives "16:3 " in Arabic and "3:16 "
    // elsewhere, each in that language's digits.
    if (langKey == QLatin1String("arabic"))
        return verseText + QLatin1Char(':') + chapterText + QLatin1Char(' ');
    return chapterText + QLatin1Char(':') + verseText + QLatin1Char(' ');
}

QJsonObject BookLine::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("line_id"), orNull(lineId));
    // The role is written as its stored enum index.
    json.insert(QStringLiteral("role"), role ? QJsonValue(enumIndex(*role)) : QJsonValue(QJsonValue::Null));
    // A season is written as an empty object that only marks its presence; the season's contents
    // are not serialised.
    json.insert(QStringLiteral("season"), season ? QJsonValue(QJsonObject()) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("section"), section ? QJsonValue(section->toJson()) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("response"), response ? QJsonValue(response->toJson()) : QJsonValue(QJsonValue::Null));
    // updated_at is always written as null, whatever updatedAt holds.
    json.insert(QStringLiteral("updated_at"), QJsonValue(QJsonValue::Null));
    return json;
}
