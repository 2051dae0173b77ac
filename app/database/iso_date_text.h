#pragma once

#include <QStringView>

#include <optional>

// The date texts of server rows: ISO 8601, a date (yyyy-MM-dd, or yyyyMMdd),
// optionally followed by T or a blank and a time of day (HH, HH:mm, HH:mm:ss with
// an optional fraction), optionally followed by Z or a numeric offset (±HH, ±HHmm,
// ±HH:mm). Without a zone the text is local time. Dates that do not exist
// (2023-02-30, 25:00) do not parse.
class IsoDateText
{
public:
    // Milliseconds since 1970 UTC, or absent when the text does not parse.
    static std::optional<qint64> toMSecsSinceEpoch(QStringView text);
    // The stored form: whole seconds, truncated towards zero.
    static std::optional<qint64> toStoredSeconds(QStringView text);
};
