/*
 * Tests the Coptic calendar and its process-wide helper, each test function running against its
 * own database file that is registered in the dependency container and read by the helper.
 * Coroutines are driven to completion with runTask, and setDate is the step that moves the helper
 * to a date and runs its database lookup. Tests that insert rows into internal_days or
 * internal_sundays do so before setDate, because the lookup reads them during that call.
 * Table-driven cases pair Gregorian dates with expected Coptic dates, Easter dates, lectionaries
 * and reading day ids. Two tests start setDate without waiting for it, to check what readers see
 * while the lookup is pending and that a late lookup leaves a newer date alone.
 */
#include "tools/coptic_calendar_helper.h"

#include "common/coro_test.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "database/connection/sql_executor.h"
#include "enums/errors.h"
#include "platform/dependency_container.h"
#include "tools/coptic_calendar.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Marks a row whose expected reading day is the helper's own dayId; it is negative so it cannot
// match a real id.
constexpr int kSameAsDayId = -1;
// Marks a row where readingDayId() is expected to be empty.
constexpr int kAbsent = -2;

QString isoDate(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

} // namespace

class TestCopticCalendar : public QObject
{
    Q_OBJECT

private:
    // Owned by the test: it is created in init() and deleted in cleanup(), and it holds the
    // database file for one test function.
    QTemporaryDir *_dir = nullptr;
    // Not owned: the dependency container owns the AppDatabase, so the pointer is nulled once
    // cleanup() clears the container.
    AppDatabase *_database = nullptr;

    // Both accessors reach the same helper instance, so its state carries from one test function
    // to the next until init() initialises it again.
    CopticCalendarHelper &helper() { return CopticCalendarHelper::instance(); }
    const CopticCalendar &calendar() { return *helper().copticCalendar(); }

    void execute(const QString &sql, const QVariantList &args = {})
    {
        // A failing statement rethrows out of runTask, which ends the test function with that
        // exception.
        runTask(_database->connection().execute(sql, args));
    }

    // The redirect columns are QVariant so that a test can store SQL NULL. dailyLookups shows (0,
    // 0) reading as the row's own _id and NULL giving no reading day.
    void insertDay(qint64 id, int month, int day, QVariant fromMonth, QVariant fromDay)
    {
        execute(QStringLiteral("INSERT INTO internal_days (_id, MonthID, Day, FromMonth, FromDay) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {id, month, day, fromMonth, fromDay});
    }

    // The helper is set to the start of the day and the lookup is awaited, so any lookup error is
    // rethrown here.
    void setDate(const QDate &date) { runTask(helper().setDate(date.startOfDay())); }

private slots:
    // Test mode points QStandardPaths at test locations, which keeps the user's own folders
    // untouched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every test gets its own database file, registered the way start-up registers it,
    // and the calendar initialised over it.
    void init()
    {
        // Each test function gets a new temporary folder, so rows written by one test never reach
        // the next.
        _dir = new QTemporaryDir;
        QVERIFY(_dir->isValid());
        DependencyContainer::instance().clear();
        _database = DependencyContainer::instance().put(std::make_unique<AppDatabase>(
            DatabaseConnection::forFile(_dir->filePath(QStringLiteral("app.db")))));
        // This runs after the database is registered because init() reads from it, as
        // initPassesDatabaseFailuresOn shows.
        runTask(helper().init());
    }

    void cleanup()
    {
        // The container is cleared before the folder is deleted, which destroys the AppDatabase
        // while its file still exists.
        DependencyContainer::instance().clear();
        _database = nullptr;
        delete _dir;
        _dir = nullptr;
    }

    void initSetsToday()
    {
        // Bracketed by the clock, so a run across midnight still knows which day is today.
        const QDate before = QDate::currentDate();
        // init() sets the helper to the current date, with its Coptic date, a lectionary and a
        // reading day all set, and the date-time at the start of that day.
        runTask(helper().init());
        const QDate after = QDate::currentDate();
        const QDate today = helper().gregorianDate();
        QVERIFY2(today == before || today == after, qPrintable(today.toString(Qt::ISODate)));
        QCOMPARE(helper().copticDate(), calendar().fromGregorian(today));
        QVERIFY(helper().lectionary().has_value());
        QVERIFY(helper().readingDayId().has_value());
        QCOMPARE(helper().getGregorianDateTime(), today.startOfDay());
    }

    void initPassesDatabaseFailuresOn()
    {
        // With the table gone, init's lookup fails and the exception reaches the caller instead of
        // being swallowed.
        execute(QStringLiteral("DROP TABLE internal_days"));
        VMK_EXPECT_THROW(runTask(helper().init()), std::exception);
    }

    void conversions_data()
    {
        QTest::addColumn<QDate>("gregorian");
        QTest::addColumn<QString>("coptic");
        // Each row pairs a Gregorian date with its Coptic year-month-day text, and the rows sit on
        // month and year edges. For example, 11 Sep 2023 is day 6 of month 13 of 1739, and the
        // next day is Tout 1 of 1740.
        QTest::newRow("Easter 2025") << QDate(2025, 4, 20) << "1741-08-12";
        QTest::newRow("Hatour 30 of 1740") << QDate(2023, 12, 10) << "1740-03-30";
        QTest::newRow("sixth day of the short month") << QDate(2023, 9, 11) << "1739-13-06";
        QTest::newRow("Tout 1 after a leap year") << QDate(2023, 9, 12) << "1740-01-01";
        QTest::newRow("Koiak 28 of 1740") << QDate(2024, 1, 7) << "1740-04-28";
        QTest::newRow("Tout 1 of 1741") << QDate(2024, 9, 11) << "1741-01-01";
    }

    void conversions()
    {
        QFETCH(QDate, gregorian);
        const CopticDate coptic = helper().gregorianToCoptic(gregorian);
        QTEST(coptic.toString(), "coptic");
        // Besides the text, each row checks the round trip through date() and toGregorian(). It
        // also checks that addDays and daysBetween agree over 400 days in both directions, which
        // is more than 366 and so always crosses a year boundary.
        QCOMPARE(calendar().date(coptic.year(), coptic.month(), coptic.day()), coptic);
        QCOMPARE(coptic.toGregorian(), gregorian);
        QCOMPARE(CopticCalendar::daysBetween(coptic, calendar().addDays(coptic, 400)), 400);
        QCOMPARE(calendar().addDays(coptic, -400).toGregorian(), gregorian.addDays(-400));
    }

    void daysTheCalendarLacks()
    {
        // 1739 is a leap year of the Coptic calendar, 1740 is not.
        VMK_EXPECT_THROW(calendar().date(1740, 13, 6), RangeError);
        // Day 7 of month 13 is out of range even in leap 1739.
        VMK_EXPECT_THROW(calendar().date(1739, 13, 7), RangeError);
        // Month 0 is outside every year.
        VMK_EXPECT_THROW(calendar().date(1740, 0, 1), RangeError);
        // Months before month 13 have 30 days, so day 31 is out of range.
        VMK_EXPECT_THROW(calendar().date(1740, 2, 31), RangeError);
        // An invalid QDate raises ArgumentError rather than RangeError.
        VMK_EXPECT_THROW(calendar().fromGregorian(QDate()), ArgumentError);
    }

    void orthodoxEaster_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("easter");
        // These are the expected Gregorian dates of Orthodox Easter. Where a row name gives the
        // Julian date, it is 13 days earlier: 20 Apr 2025 minus 13 days is 7 Apr.
        QTest::newRow("2024") << 2024 << QDate(2024, 5, 5);
        QTest::newRow("2025 (Julian 7 April)") << 2025 << QDate(2025, 4, 20);
        QTest::newRow("2026 (Julian 30 March)") << 2026 << QDate(2026, 4, 12);
        QTest::newRow("2023") << 2023 << QDate(2023, 4, 16);
        QTest::newRow("2027") << 2027 << QDate(2027, 5, 2);
        QTest::newRow("1900") << 1900 << QDate(1900, 4, 22);
    }

    void orthodoxEaster()
    {
        QFETCH(int, year);
        QFETCH(QDate, easter);
        QCOMPARE(CopticCalendarHelper::orthodoxEaster(year), easter);
        // The date is set to 1 November, after Easter, yet the helper's accessors still report
        // that Gregorian year's Easter, not the next one's.
        setDate(QDate(year, 11, 1));
        QCOMPARE(isoDate(helper().getOrthodoxResurrectionSunday().toGregorian()), isoDate(easter));
        QCOMPARE(isoDate(helper().resurrectionSunday().toGregorian()), isoDate(easter));
        // Qt numbers weekdays from Monday as 1, so 7 is Sunday.
        QCOMPARE(helper().resurrectionSunday().dayOfWeek(), 7);
    }

    void windowsOf2025()
    {
        setDate(QDate(2025, 3, 1));
        // With Easter on 20 Apr 2025, 10 Feb is Easter minus 69 days, 13 Feb is minus 66 and 22
        // Feb is minus 57. pentecostEnd is Easter plus 49, which is 8 Jun.
        QCOMPARE(isoDate(helper().earlyLentStart().toGregorian()), QStringLiteral("2025-02-10"));
        QCOMPARE(isoDate(helper().earlyLentEnd().toGregorian()), QStringLiteral("2025-02-13"));
        QCOMPARE(isoDate(helper().lentStart().toGregorian()), QStringLiteral("2025-02-22"));
        QCOMPARE(isoDate(helper().pentecostEnd().toGregorian()), QStringLiteral("2025-06-08"));
        // The Nativity falls on Koiak 29 of Coptic 1741, which is 7 Jan 2025.
        QCOMPARE(helper().feastOfNativity().toString(), QStringLiteral("1741-04-29"));
        QCOMPARE(isoDate(helper().feastOfNativity().toGregorian()), QStringLiteral("2025-01-07"));
    }

    // With the lectionary tables empty: the daily and Sunday days read as their day
    // number, lent and pentecost follow their own numbering.
    void lectionaryOf2025_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<Lectionary>("lectionary");
        QTest::addColumn<int>("readingDay");
        // Lent days 10 to 13 Feb count down from 62 to 59, 22 Feb is 58, Easter eve is 1 and
        // Easter itself is 57. Pentecost counts days after Easter, so 27 Apr (Easter + 7) is 7.
        // The days between 13 and 22 Feb fall back to daily or Sunday.
        QTest::newRow("10 Feb, Easter - 69") << QDate(2025, 2, 10) << Lectionary::lent << 62;
        QTest::newRow("11 Feb") << QDate(2025, 2, 11) << Lectionary::lent << 61;
        QTest::newRow("12 Feb") << QDate(2025, 2, 12) << Lectionary::lent << 60;
        QTest::newRow("13 Feb, Easter - 66") << QDate(2025, 2, 13) << Lectionary::lent << 59;
        QTest::newRow("14 Feb, a Friday") << QDate(2025, 2, 14) << Lectionary::daily << kSameAsDayId;
        QTest::newRow("16 Feb, a Sunday") << QDate(2025, 2, 16) << Lectionary::sunday << kSameAsDayId;
        QTest::newRow("21 Feb, Easter - 58") << QDate(2025, 2, 21) << Lectionary::daily << kSameAsDayId;
        QTest::newRow("22 Feb, Easter - 57") << QDate(2025, 2, 22) << Lectionary::lent << 58;
        QTest::newRow("23 Feb, a Sunday in lent") << QDate(2025, 2, 23) << Lectionary::lent << 56;
        QTest::newRow("19 Apr, Easter - 1") << QDate(2025, 4, 19) << Lectionary::lent << 1;
        QTest::newRow("20 Apr, Easter") << QDate(2025, 4, 20) << Lectionary::lent << 57;
        QTest::newRow("21 Apr, Easter + 1") << QDate(2025, 4, 21) << Lectionary::pentecost << 1;
        QTest::newRow("27 Apr, a Sunday of pentecost") << QDate(2025, 4, 27) << Lectionary::pentecost << 7;
        QTest::newRow("8 Jun, Easter + 49") << QDate(2025, 6, 8) << Lectionary::pentecost << 49;
        QTest::newRow("9 Jun, a Monday") << QDate(2025, 6, 9) << Lectionary::daily << kSameAsDayId;
    }

    void lectionaryOf2025()
    {
        QFETCH(QDate, date);
        QFETCH(Lectionary, lectionary);
        QFETCH(int, readingDay);
        setDate(date);
        QCOMPARE(helper().gregorianDate(), date);
        QCOMPARE(helper().lectionary(), std::optional(lectionary));
        // getLectionary() must agree with the optional lectionary() for the same date.
        QCOMPARE(helper().getLectionary(), lectionary);
        // The sentinel resolves to the helper's own dayId, because with empty tables a daily or
        // Sunday day reads as its day number.
        const int expected = readingDay == kSameAsDayId ? *helper().dayId() : readingDay;
        QCOMPARE(helper().readingDayId(), std::optional(expected));
    }

    void dayIds_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("dayId");
        // Day ids count from Tout 1 as (month - 1) * 30 + day. Koiak 29 gives 3 * 30 + 29 = 119,
        // and day 6 of month 13 gives 12 * 30 + 6 = 366.
        QTest::newRow("Tout 1") << QDate(2023, 9, 12) << 1;
        QTest::newRow("Koiak 29") << QDate(2024, 1, 8) << 119;
        QTest::newRow("sixth day of month 13") << QDate(2023, 9, 11) << 366;
        QTest::newRow("Paremhat 12") << QDate(2025, 4, 20) << 222;
    }

    void dayIds()
    {
        QFETCH(QDate, date);
        setDate(date);
        QTEST(*helper().dayId(), "dayId");
    }

    void sundayWeekRule_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("week");
        // The week is (day - 1) / 7 + 1 in integer division: day 7 gives 1, day 8 gives 2, day 28
        // gives 4, and days 29 and 30 give 5.
        QTest::newRow("day 1") << 1 << 1;
        QTest::newRow("day 7") << 7 << 1;
        QTest::newRow("day 8") << 8 << 2;
        QTest::newRow("day 28") << 28 << 4;
        QTest::newRow("day 29") << 29 << 5;
        QTest::newRow("day 30") << 30 << 5;
    }

    void sundayWeekRule()
    {
        QFETCH(int, day);
        QFETCH(int, week);
        const CopticDate date = calendar().date(1741, 5, day);
        QCOMPARE(CopticCalendarHelper::sundayWeek(date, false), (CopticCalendarHelper::SundayWeek{5, week}));
        // The Nativity shift touches only Hatour's last week and Koiak.
        QCOMPARE(CopticCalendarHelper::sundayWeek(date, true), (CopticCalendarHelper::SundayWeek{5, week}));
    }

    // internal_sundays holds one row per month and week, numbered month * 10 + week, so
    // the reading day tells which row the Sunday looked up.
    void sundayLookups_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("readingDay");
        // In these 1740 rows a Sunday late in Hatour or in Koiak is moved one week on. Hatour 30
        // reads Koiak week 1 (41), Koiak 7 reads week 2 and Koiak 28 reads week 5 (45), while
        // Hatour 23 stays Hatour week 4 (34). In 1741 the same days keep their plain week, so
        // Hatour 29 gives 35.
        QTest::newRow("1740 Hatour 30 -> Koiak week 1") << QDate(2023, 12, 10) << 41;
        QTest::newRow("1740 Koiak 7 -> Koiak week 2") << QDate(2023, 12, 17) << 42;
        QTest::newRow("1740 Koiak 28 -> Koiak week 5") << QDate(2024, 1, 7) << 45;
        QTest::newRow("1740 Hatour 23 -> Hatour week 4") << QDate(2023, 12, 3) << 34;
        QTest::newRow("1740 Tout 6 -> Tout week 1") << QDate(2023, 9, 17) << 11;
        QTest::newRow("1741 Hatour 29 stays in Hatour") << QDate(2024, 12, 8) << 35;
        QTest::newRow("1741 Koiak 6 stays week 1") << QDate(2024, 12, 15) << 41;
    }

    void sundayLookups()
    {
        QFETCH(QDate, date);
        // All 13 × 5 rows are filled before setDate, since the lookup reads the table during that
        // call.
        for (int month = 1; month <= 13; ++month) {
            for (int week = 1; week <= 5; ++week)
                execute(QStringLiteral("INSERT INTO internal_sundays (_id, Month, Week) VALUES (?, ?, ?)"),
                        {month * 10 + week, month, week});
        }
        setDate(date);
        QCOMPARE(helper().lectionary(), std::optional(Lectionary::sunday));
        QTEST(*helper().readingDayId(), "readingDay");
    }

    void dailyLookups_data()
    {
        QTest::addColumn<int>("copticDay");
        QTest::addColumn<int>("readingDay");
        // Each row names a day of Tout 1741 and relies on the rows dailyLookups inserts. Day 3
        // redirects to month 2 day 5 and reads 2005 without following that row's own redirect. Day
        // 4 redirects to 3/3, which has no row, and day 6 has NULL redirect columns; both leave no
        // reading day. Day 7 has no row, so it reads as its day number.
        QTest::newRow("own row") << 2 << 1002;
        QTest::newRow("redirect, followed one level") << 3 << 2005;
        QTest::newRow("redirect to a day without a row") << 4 << kAbsent;
        QTest::newRow("redirect without a month") << 6 << kAbsent;
        QTest::newRow("no row") << 7 << kSameAsDayId;
    }

    void dailyLookups()
    {
        QFETCH(int, copticDay);
        QFETCH(int, readingDay);
        insertDay(1002, 1, 2, 0, 0);
        insertDay(1003, 1, 3, 2, 5);
        insertDay(2005, 2, 5, 1, 1); // redirects again; not followed
        insertDay(1004, 1, 4, 3, 3);
        insertDay(1006, 1, 6, QVariant(), QVariant());

        const QDate date = calendar().date(1741, 1, copticDay).toGregorian();
        // This guards the data rows against landing on a Sunday, which would take the Sunday
        // lookup instead of the daily one.
        QVERIFY(date.dayOfWeek() != 7);
        setDate(date);
        QCOMPARE(helper().lectionary(), std::optional(Lectionary::daily));
        QCOMPARE(*helper().dayId(), copticDay);
        if (readingDay == kAbsent)
            QCOMPARE(helper().readingDayId(), std::nullopt);
        else
            QCOMPARE(helper().readingDayId(),
                     std::optional(readingDay == kSameAsDayId ? copticDay : readingDay));
    }

    void duplicateRowsFailTheLookup()
    {
        insertDay(1002, 1, 2, 0, 0);
        insertDay(1102, 1, 2, 0, 0);
        const QDate date = calendar().date(1741, 1, 2).toGregorian();
        // Two rows for Tout 2 make the daily lookup ambiguous, so setDate fails with StateError.
        VMK_EXPECT_THROW(setDate(date), StateError);
        // What was set before the lookup stays set.
        QCOMPARE(helper().gregorianDate(), date);
        QCOMPARE(helper().lectionary(), std::optional(Lectionary::daily));
    }

    void readersDuringALookupSeeTheNewDate()
    {
        insertDay(1002, 1, 2, 0, 0);
        const QDate daily = calendar().date(1741, 1, 2).toGregorian();
        // Hold the database worker, so the lookup is certainly still under way when
        // the readers look (a fast worker could otherwise finish it at once). The
        // worker is let go however the test ends (a failed comparison returns at
        // once), and the semaphore outlives the test for a worker that gets to it late.
        auto gate = std::make_shared<QSemaphore>();
        auto releaseGate = qScopeGuard([gate] { gate->release(); });
        std::function<int(SqlExecutor &)> hold = [gate](SqlExecutor &) {
            gate->acquire();
            return 0;
        };
        // This job is queued before setDate, so it sits ahead of the lookup on the database worker
        // and blocks it until the gate opens.
        QCoro::Task<int> holding = _database->connection().run<int>(std::move(hold));
        QCoro::Task<void> pending = helper().setDate(daily.startOfDay());
        // While the lookup waits, the date and lectionary are already new, and readingDayId falls
        // back to the day id.
        QCOMPARE(helper().gregorianDate(), daily);
        QCOMPARE(helper().lectionary(), std::optional(Lectionary::daily));
        const std::optional<int> during = helper().readingDayId();
        // The guard is dismissed before the manual release, so the gate is released only once.
        releaseGate.dismiss();
        gate->release();
        runTask(std::move(holding));
        // This is checked only after the worker runs again. The value 2 is Tout 2's day id, seen
        // before the lookup delivered 1002.
        QCOMPARE(during, std::optional(2));
        runTask(std::move(pending));
        QCOMPARE(helper().readingDayId(), std::optional(1002));
    }

    // A lookup for an earlier date that finishes after a later date was set must not
    // leave its reading day beside the later date's lectionary.
    void aLateLookupDoesNotOverwriteANewerDate()
    {
        insertDay(1002, 1, 2, 0, 0);
        const QDate daily = calendar().date(1741, 1, 2).toGregorian();
        QCoro::Task<void> first = helper().setDate(daily.startOfDay());
        setDate(QDate(2025, 4, 21)); // pentecost, no lookup
        // The first lookup finishes only now, after the newer date was set. Its result is dropped,
        // so pentecost's reading day 1 (Easter + 1) remains.
        runTask(std::move(first));
        QCOMPARE(helper().gregorianDate(), QDate(2025, 4, 21));
        QCOMPARE(helper().lectionary(), std::optional(Lectionary::pentecost));
        QCOMPARE(helper().readingDayId(), std::optional(1));
    }

    void rangesIncludeBothEnds()
    {
        setDate(QDate(2025, 2, 10));
        // The range test uses the helper's current date and includes both ends: 10 Feb counts
        // whether it starts or ends the range, and a reversed range holds nothing.
        QVERIFY(helper().isDateInRange(QDate(2025, 2, 10), QDate(2025, 2, 13)));
        QVERIFY(helper().isDateInRange(QDate(2025, 2, 1), QDate(2025, 2, 10)));
        QVERIFY(!helper().isDateInRange(QDate(2025, 2, 11), QDate(2025, 2, 13)));
        QVERIFY(!helper().isDateInRange(QDate(2025, 2, 13), QDate(2025, 2, 10)));
        QVERIFY(!helper().isSunday());
        setDate(QDate(2025, 2, 16));
        QVERIFY(helper().isSunday());
    }
};

// The GUI-less main provides the QCoreApplication whose event loop runTask spins.
QTEST_GUILESS_MAIN(TestCopticCalendar)
#include "tst_coptic_calendar.moc"
