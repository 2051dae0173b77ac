#include "database/iso_date_text.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// A small cursor over the text; every reader leaves the position unchanged on failure.
struct Cursor
{
    QStringView text;
    qsizetype pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    QChar peek() const { return atEnd() ? QChar() : text.at(pos); }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++pos;
        return true;
    }
    bool digits(int count, int *value)
    {
        if (pos + count > text.size())
            return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = text.at(pos + i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        *value = v;
        pos += count;
        return true;
    }
    bool isDigit() const { return !atEnd() && peek() >= QLatin1Char('0') && peek() <= QLatin1Char('9'); }
};

qint64 offsetMSecsAt(qint64 instant)
{
    return qint64(QDateTime::fromMSecsSinceEpoch(instant).offsetFromUtc()) * 1000;
}

// A local wall-clock time that the clocks skip (the hour a change to daylight
// saving jumps over) names the first instant after the gap, where the clocks
// land, as the platform's and ICU's calendars settle such times. The wall clock
// is given as milliseconds from 1970-01-01 00:00 of that wall clock. Absent when
// no gap explains why the time does not exist.
std::optional<qint64> firstInstantAfterGap(qint64 wallClock)
{
    constexpr qint64 day = 86400000;
    const qint64 before = offsetMSecsAt(wallClock - day);
    const qint64 after = offsetMSecsAt(wallClock + day);
    if (after <= before)
        return std::nullopt;
    // The change lies between the two readings of the wall clock: read with the
    // later offset it comes before the change, with the earlier one after it.
    qint64 low = wallClock - after;
    qint64 high = wallClock - before;
    if (offsetMSecsAt(low) != before || offsetMSecsAt(high) != after)
        return std::nullopt;
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        if (offsetMSecsAt(middle) == before)
            low = middle;
        else
            high = middle;
    }
    return high;
}

} // namespace

std::optional<qint64> IsoDateText::toMSecsSinceEpoch(QStringView text)
{
    return parse(text, nullptr);
}

std::optional<qint64> IsoDateText::parse(QStringView text, QHash<qint64, int> *dayOffsets)
{
    Cursor c{text.trimmed()};
    int year = 0, month = 0, day = 0;
    int sign = 1;
    if (c.take(QLatin1Char('-')))
        sign = -1;
    else
        c.take(QLatin1Char('+'));
    if (!c.digits(4, &year))
        return std::nullopt;
    year *= sign;
    const bool separated = c.take(QLatin1Char('-'));
    if (!c.digits(2, &month))
        return std::nullopt;
    if (separated && !c.take(QLatin1Char('-')))
        return std::nullopt;
    if (!c.digits(2, &day))
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, msec = 0;
    if (c.peek() == QLatin1Char('T') || c.peek() == QLatin1Char('t') || c.peek() == QLatin1Char(' ')) {
        ++c.pos;
        if (!c.digits(2, &hour))
            return std::nullopt;
        const bool colons = c.take(QLatin1Char(':'));
        if (colons || c.isDigit()) {
            if (!c.digits(2, &minute))
                return std::nullopt;
            if ((colons && c.take(QLatin1Char(':'))) || (!colons && c.isDigit())) {
                if (!c.digits(2, &second))
                    return std::nullopt;
                if (c.take(QLatin1Char('.')) || c.take(QLatin1Char(','))) {
                    if (!c.isDigit())
                        return std::nullopt;
                    int scale = 100;
                    while (c.isDigit()) {
                        msec += scale * (c.peek().unicode() - '0');
                        scale /= 10;
                        ++c.pos;
                    }
                }
            }
        }
    }

    bool zoned = false;
    int offsetSeconds = 0;
    c.take(QLatin1Char(' '));
    if (c.take(QLatin1Char('Z')) || c.take(QLatin1Char('z'))) {
        zoned = true;
    } else if (c.peek() == QLatin1Char('+') || c.peek() == QLatin1Char('-')) {
        const int offsetSign = c.peek() == QLatin1Char('-') ? -1 : 1;
        ++c.pos;
        int offsetHours = 0, offsetMinutes = 0;
        if (!c.digits(2, &offsetHours))
            return std::nullopt;
        const bool colon = c.take(QLatin1Char(':'));
        if (colon || c.isDigit()) {
            if (!c.digits(2, &offsetMinutes))
                return std::nullopt;
        }
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        zoned = true;
        offsetSeconds = offsetSign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    if (!c.atEnd())
        return std::nullopt;

    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second, msec);
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    const qint64 wallClock = days * 86400000 + time.msecsSinceStartOfDay();
    if (zoned)
        return wallClock - qint64(offsetSeconds) * 1000;
    if (dayOffsets) {
        if (const auto it = dayOffsets->constFind(days); it != dayOffsets->constEnd())
            return wallClock - qint64(it.value()) * 1000;
    }
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid())
        return firstInstantAfterGap(wallClock);
    if (dayOffsets) {
        // A day that starts late (its midnight is skipped) or ends early changes
        // offset, even when its first and last instants share one.
        const QDateTime first = date.startOfDay();
        const QDateTime last = date.endOfDay();
        if (first.time() == QTime(0, 0) && last.time() == QTime(23, 59, 59, 999)
            && first.offsetFromUtc() == last.offsetFromUtc()
            && first.offsetFromUtc() == local.offsetFromUtc())
            dayOffsets->insert(days, local.offsetFromUtc());
    }
    return local.toMSecsSinceEpoch();
}

std::optional<qint64> IsoDateText::storedSeconds(QStringView text)
{
    const std::optional<qint64> msecs = parse(text, &_dayOffsets);
    if (!msecs)
        return std::nullopt;
    return *msecs / 1000;
}

std::optional<qint64> IsoDateText::toStoredSeconds(QStringView text)
{
    const std::optional<qint64> msecs = toMSecsSinceEpoch(text);
    if (!msecs)
        return std::nullopt;
    return *msecs / 1000;
}
