#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <initializer_list>

// The locale data behind the generated messages: compact numbers, plural
// categories and skeleton dates, all from ICU for an explicit locale name
// ("en", "zh_Hans"), never from the process default locale. Dates always use
// the Gregorian calendar, also for locales whose default calendar is another
// one (Thai defaults to the Buddhist era).
class LocaleFormatting final
{
public:
    LocaleFormatting() = delete;

    // 1500 -> "1.5K" (en), "1500" (de), "١٫٥ ألف" (ar).
    static QString compactNumber(const QString &localeName, qint64 value);
    static QString decimalNumber(const QString &localeName, qint64 value);

    // The CLDR category of a count: "zero", "one", "two", "few", "many", "other".
    static QString pluralCategory(const QString &localeName, qint64 count);

    // Which of a message's plural forms a count takes: an exact "=N" form,
    // then "zero"/"one"/"two" for 0/1/2, then the locale's category, and
    // "other" when the message has no form of that category.
    static QString pluralForm(const QString &localeName, qint64 count, std::initializer_list<QStringView> forms);

    // The date in the locale's arrangement of the skeleton ("yMMMMEEEEd").
    // A QDateTime contributes the calendar date of its own time zone.
    static QString formatDate(const QString &localeName, QDate date, QStringView skeleton);
    static QString formatDate(const QString &localeName, const QDateTime &date, QStringView skeleton);
};
