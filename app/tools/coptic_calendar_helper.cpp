/*
 * Holds the process's current date and derives from it, through the Coptic calendar, what the
 * lectionary needs. init creates the CopticCalendar and, when the day-readings count query returns
 * a row, sets today's date. setDate converts the day first and then calls getDayID. getDayID
 * recomputes Easter and the lent and pentecost windows, picks the lectionary with getLectionary,
 * and finds the reading day, querying AppDatabase for the Sunday and daily lectionaries. Any
 * conversion before init throws StateError from calendar(). A generation counter stops an older
 * getDayID that finishes late from writing its reading day over a newer one.
 */
#include "tools/coptic_calendar_helper.h"

#include "database/app_database.h"
#include "enums/errors.h"
#include "platform/dependency_container.h"
#include "tools/coptic_calendar.h"

#include <cstdlib>

namespace {

AppDatabase &database()
{
    return *DependencyContainer::instance().find<AppDatabase>();
}

// Truncating division, as the Easter rule is written, with the remainder made
// non-negative.
int floorMod(int value, int divisor)
{
    // The % operator truncates toward zero, so -3 % 19 is -3; adding the divisor gives 16.
    const int remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

// Lent reading days: 1 to 56 are the days before Easter, and the days outside that run
// (Easter itself, the first day of Great Lent and the four days of Jonah's fast) are
// numbered after them.
int lentReadingDay(qint64 daysBeforeEaster)
{
    // getDayID calls this only inside the lent windows, so the only distances it receives are 0 to
    // 57 and 66 to 69; 58 to 65 never arrive.
    switch (daysBeforeEaster) {
    case 0:
        return 57;
    case 57:
        return 58;
    case 66:
        return 59;
    case 67:
        return 60;
    case 68:
        return 61;
    case 69:
        return 62;
    default:
        return int(daysBeforeEaster);
    }
}

// Narrows the stored 64-bit id to int.
std::optional<int> readingDayOf(const std::optional<qint64> &id)
{
    if (!id)
        return std::nullopt;
    return int(*id);
}

} // namespace

CopticCalendarHelper::CopticCalendarHelper() = default;
CopticCalendarHelper::~CopticCalendarHelper() = default;

CopticCalendarHelper &CopticCalendarHelper::instance()
{
    // A function-local static, built on the first call.
    static CopticCalendarHelper helper;
    return helper;
}

const CopticCalendar &CopticCalendarHelper::calendar() const
{
    if (!_copticCalendar)
        throw StateError(QStringLiteral("the Coptic calendar is used before init"));
    return *_copticCalendar;
}

QCoro::Task<void> CopticCalendarHelper::init()
{
    // A repeated init keeps the existing calendar.
    if (!_copticCalendar)
        _copticCalendar = std::make_unique<CopticCalendar>();
    const auto countQuery = database().getDayReadingsCount();
    // Any row, even a count of zero, is enough to set today's date; only a missing row skips it.
    const std::optional<qint64> count = co_await countQuery.getSingleOrNull();
    if (count)
        co_await setDate(QDateTime::currentDateTime());
}

QCoro::Task<void> CopticCalendarHelper::setDate(QDateTime date)
{
    if (!date.isValid())
        throw ArgumentError(QStringLiteral("not a valid date"), QStringLiteral("date"));
    // Only the calendar date is used; the time and zone are dropped.
    const QDate day = date.date();
    // Convert first, so that a failure leaves the previous date whole.
    const CopticDate coptic = gregorianToCoptic(day);
    _gregorianDate = day;
    _copticDate = coptic;
    co_await getDayID();
}

QCoro::Task<std::optional<int>> CopticCalendarHelper::getDayID()
{
    if (!_copticDate.isValid())
        throw StateError(QStringLiteral("no current date"));
    // Taken before the first co_await, so a later call bumps it past this run's value.
    const quint64 generation = ++_generation;
    const CopticCalendar &coptic = calendar();
    // A copy, so a setDate made while this run is suspended does not change the date it works on.
    const CopticDate date = _copticDate;

    // For example, month 3 day 5 gives 65, and month 13 day 5 gives 365.
    _dayId = (date.month() - 1) * 30 + date.day();
    // Easter of the Gregorian year of the current date. The windows below are offsets from it:
    // early lent is -69 to -66, lent is -57 to 0, and pentecost runs to +49.
    _resurrectionSunday = getOrthodoxResurrectionSunday();
    _earlyLentStart = coptic.addDays(_resurrectionSunday, -69);
    _earlyLentEnd = coptic.addDays(_resurrectionSunday, -66);
    _lentStart = coptic.addDays(_resurrectionSunday, -57);
    _pentecostEnd = coptic.addDays(_resurrectionSunday, 49);
    // Koiak 29 (month 4) of the current Coptic year.
    _feastOfNativity = coptic.date(date.year(), 4, 29);
    _lectionary = getLectionary();

    // Positive before Easter and negative after it, which is why the branches below take the
    // absolute value.
    const qint64 daysToEaster = CopticCalendar::daysBetween(date, _resurrectionSunday);
    std::optional<int> readingDay = _dayId;
    // getLectionary always returns a value, so this dereference has an engaged optional.
    switch (*_lectionary) {
    case Lectionary::pentecost:
        // For example, 10 days after Easter, daysToEaster is -10 and the reading day is 10.
        readingDay = int(std::llabs(daysToEaster));
        break;
    case Lectionary::lent:
        readingDay = lentReadingDay(std::llabs(daysToEaster));
        break;
    default:
        break;
    }
    // Readers that look while a lookup below is under way see the new date with the
    // day number as its reading day.
    _readingDayId = readingDay;

    if (*_lectionary == Lectionary::sunday) {
        // The day before Koiak 29 is Koiak 28, and dayOfWeek gives 7 for Sunday.
        const bool koiak28IsSunday = coptic.addDays(_feastOfNativity, -1).dayOfWeek() == 7;
        const SundayWeek week = sundayWeek(date, koiak28IsSunday);
        const auto query = database().getSundayReadingsByMonth(week.month, week.week);
        const auto row = co_await query.getSingleOrNull();
        // Without a row that has an id, the reading day stays the day number.
        if (row && row->id())
            readingDay = readingDayOf(row->id());
    } else if (*_lectionary == Lectionary::daily) {
        const auto query = database().getDayReadingsByMonth(date.month(), date.day());
        const auto row = co_await query.getSingleOrNull();
        if (row && row->id())
            readingDay = co_await calcDayId(*row);
    }

    // A newer call has bumped _generation, so only the latest run writes.
    if (generation == _generation)
        _readingDayId = readingDay;
    co_return readingDay;
}

QCoro::Task<std::optional<int>> CopticCalendarHelper::calcDayId(GetDayReadingsByMonthResult row)
{
    // A fromMonth of 0 marks a row that is its own reading day.
    if (row.fromMonth() && *row.fromMonth() == 0)
        co_return readingDayOf(row.id());
    // One level only: the day redirected to is taken as it stands.
    const auto query = database().getDayReadingsByMonth(row.fromMonth(), row.fromDay());
    const auto target = co_await query.getSingleOrNull();
    // A redirect to a missing row gives no reading day at all, not the day number.
    if (!target)
        co_return std::nullopt;
    co_return readingDayOf(target->id());
}

Lectionary CopticCalendarHelper::getLectionary() const
{
    if (!_copticDate.isValid() || !_resurrectionSunday.isValid())
        return Lectionary::undefined;
    // Checked first because the early-lent days lie outside the lent-to-pentecost window and would
    // otherwise count as Sunday or daily.
    if (isDateInRange(_earlyLentStart, _earlyLentEnd))
        return Lectionary::lent;
    if (!isDateInRange(_lentStart, _pentecostEnd))
        return isSunday() ? Lectionary::sunday : Lectionary::daily;
    // Easter day itself counts as lent; pentecost starts the day after.
    if (isDateInRange(_lentStart, _resurrectionSunday))
        return Lectionary::lent;
    return Lectionary::pentecost;
}

bool CopticCalendarHelper::isSunday() const
{
    return _gregorianDate.isValid() && _gregorianDate.dayOfWeek() == 7;
}

bool CopticCalendarHelper::isDateInRange(const CopticDate &start, const CopticDate &end) const
{
    return _copticDate.isValid() && start <= _copticDate && _copticDate <= end;
}

bool CopticCalendarHelper::isDateInRange(const QDate &start, const QDate &end) const
{
    // Both ends go through the Coptic calendar, so the comparison is by Julian day.
    return isDateInRange(gregorianToCoptic(start), gregorianToCoptic(end));
}

QDate CopticCalendarHelper::orthodoxEaster(int year)
{
    // Worked for 2024: g = 10, i = 25, j = 0, l = 25, month = 4, day = 22, giving Julian April 22.
    const int g = floorMod(year, 19);
    const int i = floorMod(19 * g + 15, 30);
    const int j = floorMod(year + year / 4 + i, 7);
    const int l = i - j;
    const int month = 3 + (l + 40) / 44;
    const int day = l + 28 - 31 * (month / 4);
    // (month, day) is the Julian-calendar date; the Gregorian one is that many days on.
    const int offset = year >= 1582 ? year / 100 - year / 400 - 2 : 0;
    return QDate(year, month, day).addDays(offset);
}

CopticDate CopticCalendarHelper::getOrthodoxResurrectionSunday() const
{
    if (!_gregorianDate.isValid())
        throw StateError(QStringLiteral("no current date"));
    return gregorianToCoptic(orthodoxEaster(_gregorianDate.year()));
}

CopticDate CopticCalendarHelper::gregorianToCoptic(const QDate &date) const
{
    return calendar().fromGregorian(date);
}

QDateTime CopticCalendarHelper::getGregorianDateTime() const
{
    // The start of the day in local time; an unset date gives an invalid QDateTime.
    return _gregorianDate.isValid() ? _gregorianDate.startOfDay() : QDateTime();
}

CopticCalendarHelper::SundayWeek CopticCalendarHelper::sundayWeek(const CopticDate &date,
                                                                  bool koiak28IsSunday)
{
    // The week is the day divided by 7, rounded up: day 7 is week 1, day 8 is week 2, and day 29
    // is week 5.
    SundayWeek result{date.month(), date.day() / 7 + (date.day() % 7 != 0 ? 1 : 0)};
    if (koiak28IsSunday) {
        // The Sundays of the Nativity fast move one week on, the last of Hatour
        // becoming the first of Koiak.
        if (result.month == 3 && result.week == 5)
            result = {4, 1};
        else if (result.month == 4)
            ++result.week;
    }
    return result;
}
