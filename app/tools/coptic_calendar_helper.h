#pragma once

#include "enums/lectionary.h"
#include "tools/coptic_date.h"

#include <QDate>
#include <QDateTime>

#include <qcorotask.h>

#include <memory>
#include <optional>

class CopticCalendar;
class GetDayReadingsByMonthResult;

// The app's current date and what the lectionary needs of it: the same day in the
// Coptic calendar, the Orthodox Easter of the year with the windows of lent and
// pentecost around it, the kind of lectionary in force, the day number of the Coptic
// year and the reading day under which the lectionary tables file the date's readings.
//
// One instance for the process, used on the UI thread. The reading-day lookups go to
// the AppDatabase registered in the dependency container.
class CopticCalendarHelper final
{
public:
    static CopticCalendarHelper &instance();

    // Sets up the Coptic calendar, then, once the daily lectionary table answers its
    // count, sets today's date. The first statement of a run reaches the database here.
    [[nodiscard]] QCoro::Task<void> init();
    // Makes the calendar date of `date` the current date and recomputes everything.
    [[nodiscard]] QCoro::Task<void> setDate(QDateTime date);
    // Recomputes the day number, the Easter dates, the lectionary and the reading day
    // of the current date; returns the reading day.
    [[nodiscard]] QCoro::Task<std::optional<int>> getDayID();
    // The reading day of a daily row, following its redirect one level.
    [[nodiscard]] QCoro::Task<std::optional<int>> calcDayId(GetDayReadingsByMonthResult row);

    // The lectionary kind of the current date from the stored windows; undefined while
    // no date is set.
    Lectionary getLectionary() const;
    bool isSunday() const;
    // start <= current Coptic date <= end.
    bool isDateInRange(const CopticDate &start, const CopticDate &end) const;
    bool isDateInRange(const QDate &start, const QDate &end) const;
    // The Orthodox Easter Sunday of the Gregorian year of the current date.
    CopticDate getOrthodoxResurrectionSunday() const;
    CopticDate gregorianToCoptic(const QDate &date) const;
    // The current date as a local date-time at the start of that day.
    QDateTime getGregorianDateTime() const;

    // The fields; empty (invalid, absent) until the first setDate.
    const CopticCalendar *copticCalendar() const { return _copticCalendar.get(); }
    QDate gregorianDate() const { return _gregorianDate; }
    CopticDate copticDate() const { return _copticDate; }
    CopticDate feastOfNativity() const { return _feastOfNativity; }
    CopticDate lentStart() const { return _lentStart; }
    CopticDate resurrectionSunday() const { return _resurrectionSunday; }
    CopticDate pentecostEnd() const { return _pentecostEnd; }
    CopticDate earlyLentStart() const { return _earlyLentStart; }
    CopticDate earlyLentEnd() const { return _earlyLentEnd; }
    std::optional<Lectionary> lectionary() const { return _lectionary; }
    std::optional<int> dayId() const { return _dayId; }
    std::optional<int> readingDayId() const { return _readingDayId; }

    // Orthodox Easter of a Gregorian year, as a Gregorian date.
    static QDate orthodoxEaster(int year);
    // The week of a Sunday within its Coptic month as the Sunday lectionary numbers it,
    // with the shift of the weeks around the Nativity fast when Koiak 28 is a Sunday.
    struct SundayWeek
    {
        int month = 0;
        int week = 0;
        bool operator==(const SundayWeek &) const = default;
    };
    static SundayWeek sundayWeek(const CopticDate &date, bool koiak28IsSunday);

    ~CopticCalendarHelper();

private:
    CopticCalendarHelper();
    CopticCalendarHelper(const CopticCalendarHelper &) = delete;
    CopticCalendarHelper &operator=(const CopticCalendarHelper &) = delete;

    const CopticCalendar &calendar() const;

    std::unique_ptr<CopticCalendar> _copticCalendar;
    QDate _gregorianDate;
    CopticDate _copticDate;
    CopticDate _feastOfNativity;
    CopticDate _lentStart;
    CopticDate _resurrectionSunday;
    CopticDate _pentecostEnd;
    CopticDate _earlyLentStart;
    CopticDate _earlyLentEnd;
    std::optional<Lectionary> _lectionary;
    std::optional<int> _dayId;
    std::optional<int> _readingDayId;
    // Bumped by every recomputation, so that a lookup that finishes after a newer date
    // was set does not write its reading day over the newer one.
    quint64 _generation = 0;
};
