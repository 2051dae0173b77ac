#pragma once

#include <QHash>
#include <QStringView>

#include <optional>

// The date texts of server rows: ISO 8601, a date (yyyy-MM-dd, or yyyyMMdd),
// optionally followed by T or a blank and a time of day (HH, HH:mm, HH:mm:ss with
// an optional fraction), optionally followed by Z or a numeric offset (±HH, ±HHmm,
// ±HH:mm). Without a zone the text is local time; a local time that the clocks
// skip (the hour of a change to daylight saving) names the first instant after
// the skip. Dates that do not exist (2023-02-30, 25:00) do not parse.
class IsoDateText
{
public:
    // Milliseconds since 1970 UTC, or absent when the text does not parse.
    static std::optional<qint64> toMSecsSinceEpoch(QStringView text);
    // The stored form: whole seconds, truncated towards zero.
    static std::optional<qint64> toStoredSeconds(QStringView text);

    // The same for many texts in a row (a page of server rows): the local offset of
    // each calendar day is looked up once, since asking the system for local time
    // costs more than everything else about a row. Days with a change of offset are
    // not remembered and always take the full conversion.
    std::optional<qint64> storedSeconds(QStringView text);

private:
    static std::optional<qint64> parse(QStringView text, QHash<qint64, int> *dayOffsets);

    QHash<qint64, int> _dayOffsets;
};
