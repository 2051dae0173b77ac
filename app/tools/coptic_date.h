#pragma once

#include <QDate>
#include <QString>

#include <compare>

// A day in the Coptic (Alexandrian) calendar: months 1 to 13 (the thirteenth has five or
// six days), days 1 to 30. It also keeps the Julian day number of the same day, so dates
// compare, subtract and step by days without another trip through the calendar. Only
// CopticCalendar makes valid ones.
class CopticDate final
{
public:
    CopticDate() = default; // no date

    bool isValid() const { return _month > 0; }
    int year() const { return _year; }
    int month() const { return _month; }
    int day() const { return _day; }
    qint64 julianDay() const { return _julianDay; }

    QDate toGregorian() const { return isValid() ? QDate::fromJulianDay(_julianDay) : QDate(); }
    // ISO 8601: Monday 1 to Sunday 7.
    int dayOfWeek() const { return toGregorian().dayOfWeek(); }

    // "1741-08-12"
    QString toString() const
    {
        if (!isValid())
            return QStringLiteral("(no date)");
        return QStringLiteral("%1-%2-%3")
            .arg(_year, 4, 10, QLatin1Char('0'))
            .arg(_month, 2, 10, QLatin1Char('0'))
            .arg(_day, 2, 10, QLatin1Char('0'));
    }

    bool operator==(const CopticDate &other) const
    {
        return isValid() == other.isValid() && (!isValid() || _julianDay == other._julianDay);
    }
    std::strong_ordering operator<=>(const CopticDate &other) const
    {
        if (isValid() != other.isValid())
            return isValid() ? std::strong_ordering::greater : std::strong_ordering::less;
        return _julianDay <=> other._julianDay;
    }

private:
    friend class CopticCalendar;
    CopticDate(int year, int month, int day, qint64 julianDay)
        : _year(year), _month(month), _day(day), _julianDay(julianDay)
    {
    }

    int _year = 0;
    int _month = 0;
    int _day = 0;
    qint64 _julianDay = 0;
};
