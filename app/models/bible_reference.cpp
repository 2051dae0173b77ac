/*
 * Reads a Bible verse range from a JSON object whose five fields are decimal strings. fromJson
 * asks readField for each key. readField treats an absent or null value as 0, refuses a value that
 * is not a string with a message naming the JSON kind it found, and passes text to parseDecimal.
 * parseDecimal accepts an optional sign followed by ASCII digits within int range. Every refusal
 * throws FormatError naming the key.
 */
#include "models/bible_reference.h"

#include "enums/errors.h"

#include <QJsonObject>
#include <QJsonValue>

#include <limits>

namespace {

QString kindOf(const QJsonValue &value)
{
    // Undefined and Null both end in "nothing", although readField has already returned 0 for
    // those.
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("a map");
    default:
        return QStringLiteral("nothing");
    }
}

// Optional sign and ASCII digits, with surrounding white space tolerated. Locale digits,
// hexadecimal and fractions are refused: the server writes plain decimal text.
int parseDecimal(const QString &key, const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-'))) {
        negative = trimmed[i] == QLatin1Char('-');
        ++i;
    }
    // An empty text or a lone sign, such as "" or "-", is refused.
    if (i == trimmed.size())
        throw FormatError(QStringLiteral("\"%1\" is not a decimal integer").arg(key), text);
    qint64 value = 0;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c < u'0' || c > u'9')
            throw FormatError(QStringLiteral("\"%1\" is not a decimal integer").arg(key), text);
        value = value * 10 + (c - u'0');
        // The running value may reach INT_MAX + 1 so that "-2147483648" parses. Anything larger
        // stops at once, before a long run of digits could overflow the 64-bit value.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            throw FormatError(QStringLiteral("\"%1\" is out of range").arg(key), text);
    }
    if (negative)
        value = -value;
    // Checked again after the sign: "2147483648" passes the loop but is too large as a positive
    // value, while "-2147483648" gives INT_MIN.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw FormatError(QStringLiteral("\"%1\" is out of range").arg(key), text);
    return int(value);
}

int readField(const QJsonObject &map, const QString &key)
{
    const QJsonValue entry = map.value(key);
    // A missing or null value gives 0, the same value as the fields' defaults.
    if (entry.isUndefined() || entry.isNull())
        return 0;
    if (!entry.isString())
        throw FormatError(
            QStringLiteral("\"%1\" must be a text of decimal digits, found %2").arg(key, kindOf(entry)));
    return parseDecimal(key, entry.toString());
}

} // namespace

BibleReference BibleReference::fromJson(const QJsonObject &map)
{
    BibleReference reference;
    reference.bibleBookId = readField(map, QStringLiteral("bible_book_id"));
    reference.startChapter = readField(map, QStringLiteral("start_chapter"));
    reference.endChapter = readField(map, QStringLiteral("end_chapter"));
    reference.startVerse = readField(map, QStringLiteral("start_verse"));
    reference.endVerse = readField(map, QStringLiteral("end_verse"));
    return reference;
}
