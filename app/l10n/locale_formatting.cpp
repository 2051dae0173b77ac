/*
 * Formats numbers, picks plural forms and lays out dates through ICU, for a locale given by name.
 * The public LocaleFormatting methods go through IcuCache, a process-wide store guarded by a
 * mutex. It builds each locale's number formatter, plural rules and skeleton-to-pattern result on
 * first use, then hands out copies or pointers. An ICU failure falls back to something printable:
 * plain digits, the "other" category, or an ISO date. Qt and ICU strings pass between each other
 * as UTF-16 code units through toIcu and fromIcu, with no transcoding.
 */
#include "l10n/locale_formatting.h"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

icu::UnicodeString toIcu(QStringView s)
{
    // Both sides hold UTF-16 code units, so the pointer is reinterpreted and the length is taken
    // from the view; no terminator is needed.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()));
}

QString fromIcu(const icu::UnicodeString &s)
{
    // Copies length() code units from ICU's buffer into a new QString, so the result does not
    // depend on the ICU string staying alive.
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

icu::Locale icuLocale(const QString &localeName)
{
    // The name reaches ICU as Latin-1 bytes, so locale names are expected to be plain ASCII.
    return icu::Locale(localeName.toLatin1().constData());
}

icu::Locale gregorianLocale(const QString &localeName)
{
    icu::Locale locale = icuLocale(localeName);
    UErrorCode status = U_ZERO_ERROR;
    // The calendar=gregorian keyword makes the pattern generator and the date format use Gregorian
    // fields even where the locale's default calendar is another one.
    locale.setKeywordValue("calendar", "gregorian", status);
    return locale;
}

// Formatters and rules are immutable once built and cost far more to build
// than to use, so each locale gets one for the life of the process.
class IcuCache
{
public:
    static IcuCache &instance()
    {
        // A function-local static, built on the first call; the language makes that first
        // initialisation thread-safe.
        static IcuCache cache;
        return cache;
    }

    icu::number::LocalizedNumberFormatter numberFormatter(const QString &localeName, bool compact)
    {
        // One mutex serialises every lookup and every first build, so two threads asking for the
        // same new locale build it only once.
        std::lock_guard lock(_mutex);
        // Compact and plain formatters live in separate maps keyed by the same locale name.
        auto &slot = compact ? _compact : _decimal;
        auto it = slot.find(localeName);
        if (it == slot.end()) {
            auto formatter = icu::number::NumberFormatter::withLocale(icuLocale(localeName));
            if (compact)
                it = slot.emplace(localeName, formatter.notation(icu::number::Notation::compactShort())).first;
            else
                it = slot.emplace(localeName, formatter).first;
        }
        // Returned by value, so the caller formats with its own copy outside the lock.
        return it->second;
    }

    const icu::PluralRules *pluralRules(const QString &localeName)
    {
        std::lock_guard lock(_mutex);
        auto it = _plurals.find(localeName);
        if (it == _plurals.end()) {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icuLocale(localeName), status));
            // A failed build is cached as null too, so a locale without rules is not retried on
            // each call; pluralCategory turns null into "other".
            if (U_FAILURE(status))
                rules.reset();
            it = _plurals.emplace(localeName, std::move(rules)).first;
        }
        // The pointer stays valid for the whole process: entries are never erased, and std::map
        // nodes do not move.
        return it->second.get();
    }

    std::optional<icu::UnicodeString> datePattern(const QString &localeName, QStringView skeleton)
    {
        std::lock_guard lock(_mutex);
        // The key holds both the locale and the skeleton, because the best pattern depends on
        // both.
        const auto key = std::make_pair(localeName, skeleton.toString());
        auto it = _patterns.find(key);
        if (it == _patterns.end()) {
            UErrorCode status = U_ZERO_ERROR;
            // A generator is built for every uncached key, even for a known locale with a new
            // skeleton; only the resulting pattern is kept.
            std::unique_ptr<icu::DateTimePatternGenerator> generator(
                icu::DateTimePatternGenerator::createInstance(gregorianLocale(localeName), status));
            std::optional<icu::UnicodeString> pattern;
            if (U_SUCCESS(status)) {
                icu::UnicodeString best = generator->getBestPattern(toIcu(skeleton), status);
                if (U_SUCCESS(status))
                    pattern = best;
            }
            // A failure is stored as an empty optional, so formatDate falls back to the ISO form
            // without asking ICU again.
            it = _patterns.emplace(key, pattern).first;
        }
        return it->second;
    }

private:
    std::mutex _mutex;
    std::map<QString, icu::number::LocalizedNumberFormatter> _compact;
    std::map<QString, icu::number::LocalizedNumberFormatter> _decimal;
    std::map<QString, std::unique_ptr<icu::PluralRules>> _plurals;
    std::map<std::pair<QString, QString>, std::optional<icu::UnicodeString>> _patterns;
};

QString formatNumber(const QString &localeName, qint64 value, bool compact)
{
    const auto formatter = IcuCache::instance().numberFormatter(localeName, compact);
    UErrorCode status = U_ZERO_ERROR;
    // formatInt and toString share one status. Any failure gives ASCII digits from
    // QString::number, so 1500 becomes "1500".
    const icu::UnicodeString text = formatter.formatInt(value, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return fromIcu(text);
}

} // namespace

QString LocaleFormatting::compactNumber(const QString &localeName, qint64 value)
{
    return formatNumber(localeName, value, true);
}

QString LocaleFormatting::decimalNumber(const QString &localeName, qint64 value)
{
    return formatNumber(localeName, value, false);
}

QString LocaleFormatting::pluralCategory(const QString &localeName, qint64 count)
{
    const icu::PluralRules *rules = IcuCache::instance().pluralRules(localeName);
    if (!rules)
        return QStringLiteral("other");
    // select takes a double, so counts whose magnitude exceeds 2^53 are rounded before the rules
    // see them.
    return fromIcu(rules->select(static_cast<double>(count)));
}

QString LocaleFormatting::pluralForm(const QString &localeName, qint64 count, std::initializer_list<QStringView> forms)
{
    auto has = [&forms](QStringView form) {
        for (QStringView f : forms) {
            if (f == form)
                return true;
        }
        return false;
    };
    // An exact form wins first: count 3 with the forms {"=3", "few", "other"} gives "=3" without
    // consulting the locale.
    const QString exact = u'=' + QString::number(count);
    if (has(exact))
        return exact;
    // Next, the literal forms for 0, 1 and 2 apply even where the locale's category differs. For
    // example, 0 in English, whose category is "other", picks "zero" when the message has that
    // form.
    static constexpr std::pair<qint64, QStringView> direct[] = {{0, u"zero"}, {1, u"one"}, {2, u"two"}};
    for (const auto &[number, form] : direct) {
        if (count == number && has(form))
            return form.toString();
    }
    const QString category = pluralCategory(localeName, count);
    // When the message lacks the locale's category, "other" is used. For example, Arabic puts 3 in
    // "few", but a message with only {"one", "other"} gets "other".
    return has(category) ? category : QStringLiteral("other");
}

QString LocaleFormatting::formatDate(const QString &localeName, QDate date, QStringView skeleton)
{
    // An invalid date gives an empty string, not the ISO fallback.
    if (!date.isValid())
        return {};
    const auto pattern = IcuCache::instance().datePattern(localeName, skeleton);
    // The fallback is the ISO yyyy-MM-dd form, used when no pattern or format can be built.
    const QString fallback = date.toString(Qt::ISODate);
    if (!pattern)
        return fallback;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = gregorianLocale(localeName);
    // The date is a calendar day, not an instant: lay it out in GMT so that no
    // local offset can move it to a neighbouring day, and keep the Gregorian
    // rules before 1582 as well (the default calendar switches to Julian).
    auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), locale, status);
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    // clear() resets every field, so only the era, year, month and day set below decide the
    // instant.
    calendar->clear();
    // Qt counts 1 BC as year -1; ICU wants the era and a positive year.
    calendar->set(UCAL_ERA, date.year() < 0 ? icu::GregorianCalendar::BC : icu::GregorianCalendar::AD);
    // QDate has no year 0, so Qt's -1 becomes BC 1 and -44 becomes BC 44.
    calendar->set(UCAL_YEAR, date.year() < 0 ? -date.year() : date.year());
    // ICU months start at zero, so Qt's month 3 becomes 2.
    calendar->set(UCAL_MONTH, date.month() - 1);
    calendar->set(UCAL_DATE, date.day());
    // A failure here stays in status, and the SimpleDateFormat constructor then fails as well, so
    // the single check below covers both steps.
    const UDate instant = calendar->getTime(status);
    icu::SimpleDateFormat format(*pattern, locale, status);
    if (U_FAILURE(status))
        return fallback;
    // The format takes ownership of the calendar, which is in GMT and Gregorian throughout, so the
    // instant is read back with the same zone and rules it was built with.
    format.adoptCalendar(calendar.release());
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.format(instant, text, position);
    return fromIcu(text);
}

QString LocaleFormatting::formatDate(const QString &localeName, const QDateTime &date, QStringView skeleton)
{
    // Only the calendar date in the QDateTime's own zone is used; the time of day is dropped.
    return formatDate(localeName, date.date(), skeleton);
}
