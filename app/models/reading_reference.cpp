/*
 * Reads one JSON map into a ReadingReference through three local readers. Each reader treats an
 * absent or null entry as missing and throws FormatError for a wrong JSON kind. kataType and the
 * two int fields share optionalInteger; kataType is then checked against the Lectionary kinds, and
 * import_bible goes to BibleReference::fromJson.
 */
#include "models/reading_reference.h"

#include "enums/errors.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

std::optional<QString> optionalText(const QJsonObject &map, const QString &key)
{
    const QJsonValue entry = map.value(key);
    if (entry.isUndefined() || entry.isNull())
        return std::nullopt;
    if (!entry.isString())
        throw FormatError(QStringLiteral("\"%1\" must be a text").arg(key));
    return entry.toString();
}

// JSON has one kind of number; an integer is one without a fractional part that fits.
std::optional<qint64> optionalInteger(const QJsonObject &map, const QString &key)
{
    const QJsonValue entry = map.value(key);
    if (entry.isUndefined() || entry.isNull())
        return std::nullopt;
    if (!entry.isDouble())
        throw FormatError(QStringLiteral("\"%1\" must be an integer").arg(key));
    const double number = entry.toDouble();
    // Accepts 3 or -3.0; 3.5, an infinity or 3000000000 throw with the number as detail, because
    // the value must be finite and whole and its magnitude must fit in an int.
    if (!std::isfinite(number) || std::trunc(number) != number
        || std::abs(number) > double(std::numeric_limits<int>::max()))
        throw FormatError(QStringLiteral("\"%1\" must be an integer").arg(key),
                          QString::number(number));
    return qint64(number);
}

std::optional<int> optionalInt(const QJsonObject &map, const QString &key)
{
    if (const auto value = optionalInteger(map, key))
        return int(*value);
    return std::nullopt;
}

} // namespace

ReadingReference ReadingReference::fromJson(const QJsonObject &map)
{
    ReadingReference reference;
    reference.type = optionalText(map, QStringLiteral("type"));

    const QString kataType = QStringLiteral("kataType");
    if (map.contains(kataType)) {
        // A kataType that is present but null reads as index 0, the first Lectionary kind; a
        // non-number still throws FormatError inside optionalInteger.
        const qint64 index = optionalInteger(map, kataType).value_or(0);
        const auto lectionary = enumFromIndex<Lectionary>(index);
        // The error reports the allowed range as 0 to the number of Lectionary kinds minus one.
        if (!lectionary)
            throw RangeError::value(index, 0, qint64(enumCount<Lectionary>()) - 1, kataType);
        reference.lectionary = lectionary;
    }

    reference.date = optionalText(map, QStringLiteral("date"));
    reference.readingType = optionalInt(map, QStringLiteral("readingType"));
    reference.readingTime = optionalInt(map, QStringLiteral("readingTime"));

    const QString importBible = QStringLiteral("import_bible");
    if (map.contains(importBible)) {
        // Unlike the other fields, a null import_bible is not taken as missing: null is not an
        // object, so it throws.
        const QJsonValue entry = map.value(importBible);
        if (!entry.isObject())
            throw FormatError(QStringLiteral("\"import_bible\" must be a map"));
        reference.bibleReference = BibleReference::fromJson(entry.toObject());
    }
    return reference;
}
