/*
 * Converts between Gregorian days and Coptic dates through one ICU calendar that is set to the
 * Coptic system in UTC, and counts days between dates. Every conversion goes through Julian day
 * numbers. A Gregorian day becomes the instant at noon UTC of that day, and ICU reads the Coptic
 * fields off it. A Coptic year, month and day go the other way into an instant, which is floored
 * back to a Julian day. The ICU calendar is mutable and shared by all calls on an instance, so
 * each lookup clears it under the mutex, while day arithmetic and differences use only the stored
 * Julian day.
 */
#include "tools/coptic_calendar.h"

#include "enums/errors.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstring>

namespace {

// UDate counts milliseconds from the start of this Julian day, so the difference from it times
// kMsPerDay is the instant at that day's start.
constexpr qint64 kJulianDayOfEpoch = 2440588; // 1970-01-01
constexpr double kMsPerDay = 86400000.0;

// Noon UTC keeps a day's instant well inside the day whatever rounding ICU does.
UDate noonOf(qint64 julianDay)
{
    // For example, Julian day 2440589 gives 86400000 + 43200000 = 129600000 ms.
    return double(julianDay - kJulianDayOfEpoch) * kMsPerDay + kMsPerDay / 2;
}

qint64 julianDayOf(UDate instant)
{
    // Floor rather than truncation, so instants before the epoch land on the right day: -43200000
    // gives floor(-0.5) = -1, which is Julian day 2440587.
    return qint64(std::floor(instant / kMsPerDay)) + kJulianDayOfEpoch;
}

QString icuError(UErrorCode status)
{
    return QString::fromLatin1(u_errorName(status));
}

} // namespace

CopticCalendar::CopticCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    // A fixed zone: Coptic days are calendar days, never shifted by the local offset.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone(icu::UnicodeString(u"Etc/UTC")),
        icu::Locale("en@calendar=coptic"), status));
    // Both are checked, since the status and the returned pointer can each signal that no calendar
    // was made.
    if (U_FAILURE(status) || !calendar)
        throw UnsupportedError(QStringLiteral("the Coptic calendar is not available (%1)")
                                   .arg(icuError(status)));
    // ICU answers a locale it lacks data for with the Gregorian calendar, silently.
    if (std::strcmp(calendar->getType(), "coptic") != 0)
        throw UnsupportedError(QStringLiteral("the Coptic calendar is not available (got %1)")
                                   .arg(QString::fromLatin1(calendar->getType())));
    // Out-of-range fields then make getTime fail instead of being normalised, which date() depends
    // on.
    calendar->setLenient(false);
    // The member is set only after every check has passed, so a throwing constructor leaves
    // nothing half-built.
    _calendar = std::move(calendar);
}

CopticCalendar::~CopticCalendar() = default;

CopticDate CopticCalendar::fromGregorian(const QDate &date) const
{
    if (!date.isValid())
        throw ArgumentError(QStringLiteral("not a valid date"), QStringLiteral("date"));
    const qint64 julianDay = date.toJulianDay();

    std::lock_guard lock(_mutex);
    UErrorCode status = U_ZERO_ERROR;
    // Drops fields left from an earlier call, since the same calendar serves every lookup.
    _calendar->clear();
    _calendar->setTime(noonOf(julianDay), status);
    // The extended year is one running number that is not split by era.
    const int year = _calendar->get(UCAL_EXTENDED_YEAR, status);
    // ICU months start at 0, so adding 1 gives 1 to 13.
    const int month = _calendar->get(UCAL_MONTH, status) + 1;
    const int day = _calendar->get(UCAL_DATE, status);
    // ICU getters leave a failure in status, so one check after all three covers them.
    if (U_FAILURE(status))
        throw ArgumentError(QStringLiteral("no Coptic date for %1 (%2)")
                                .arg(date.toString(Qt::ISODate), icuError(status)),
                            QStringLiteral("date"));
    return CopticDate(year, month, day, julianDay);
}

CopticDate CopticCalendar::date(int year, int month, int day) const
{
    // These are only the outer bounds. The real length of month 13 is left to the non-lenient ICU
    // calendar.
    if (month < 1 || month > 13)
        throw RangeError::value(month, 1, 13, QStringLiteral("month"));
    if (day < 1 || day > 30)
        throw RangeError::value(day, 1, 30, QStringLiteral("day"));

    std::lock_guard lock(_mutex);
    UErrorCode status = U_ZERO_ERROR;
    _calendar->clear();
    _calendar->set(UCAL_EXTENDED_YEAR, year);
    _calendar->set(UCAL_MONTH, month - 1);
    _calendar->set(UCAL_DATE, day);
    // Noon, as in noonOf, so flooring the instant in julianDayOf lands on this day.
    _calendar->set(UCAL_HOUR_OF_DAY, 12);
    const UDate instant = _calendar->getTime(status);
    // Not lenient: the fifth or sixth day of the closing month fails here when the year
    // does not have it, instead of rolling into the next year.
    if (U_FAILURE(status))
        throw RangeError(QStringLiteral("no Coptic date %1-%2-%3 (%4)")
                             .arg(year)
                             .arg(month)
                             .arg(day)
                             .arg(icuError(status)));
    return CopticDate(year, month, day, julianDayOf(instant));
}

CopticDate CopticCalendar::addDays(const CopticDate &date, qint64 days) const
{
    if (!date.isValid())
        throw ArgumentError(QStringLiteral("no date to add days to"), QStringLiteral("date"));
    // Goes through the Gregorian day so that the result's year, month and day come from ICU, not
    // from arithmetic on them.
    return fromGregorian(QDate::fromJulianDay(date.julianDay() + days));
}

qint64 CopticCalendar::daysBetween(const CopticDate &from, const CopticDate &to)
{
    if (!from.isValid() || !to.isValid())
        throw ArgumentError(QStringLiteral("no date to count days from"));
    // For example, from Julian day 2460000 to 2459990 gives -10.
    return to.julianDay() - from.julianDay();
}
