#pragma once

#include "tools/coptic_date.h"

#include <QDate>

#include <unicode/uversion.h>

#include <memory>
#include <mutex>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

// The Coptic calendar system, backed by ICU's. Converts Gregorian days to Coptic ones
// and back, and does day arithmetic on Coptic dates.
class CopticCalendar final
{
public:
    // Throws UnsupportedError when the ICU in use has no Coptic calendar.
    CopticCalendar();
    ~CopticCalendar();
    CopticCalendar(const CopticCalendar &) = delete;
    CopticCalendar &operator=(const CopticCalendar &) = delete;

    // The same day; throws ArgumentError for an invalid date.
    CopticDate fromGregorian(const QDate &date) const;
    // Throws RangeError for a month or day the year does not have.
    CopticDate date(int year, int month, int day) const;
    CopticDate addDays(const CopticDate &date, qint64 days) const;
    // Days from `from` to `to`: positive when `to` is later.
    static qint64 daysBetween(const CopticDate &from, const CopticDate &to);

private:
    // ICU calendars are not thread-safe and setters change them, even for a lookup.
    mutable std::mutex _mutex;
    std::unique_ptr<icu::Calendar> _calendar;
};
