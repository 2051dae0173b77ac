// The banner's date picker in zones where some days have no local midnight
// (Cairo's clocks skip from 00:00 to 01:00 on the last Friday of April): picking
// such a day still moves the calendar to it.

#include "home_fixture.h"

#include "tools/coptic_calendar_helper.h"
#include "ui/home/date_picker_dialog.h"
#include "ui/home/season_widget.h"

#include <QCalendarWidget>
#include <QTest>
#include <QToolButton>

#include <ctime>

class TestDatePickerTimeZones : public QObject
{
    Q_OBJECT
private:
    HomeEnvironment _env;
    // TZ as it was before the test, restored in cleanup; _hadZone tells an empty value apart from
    // an unset variable.
    QByteArray _previousZone;
    bool _hadZone = false;

private Q_SLOTS:
    void init()
    {
        _hadZone = qEnvironmentVariableIsSet("TZ");
        _previousZone = qgetenv("TZ");
        _env.setUp();
    }
    void cleanup()
    {
        _env.tearDown();
        if (_hadZone)
            qputenv("TZ", _previousZone);
        else
            qunsetenv("TZ");
        // tzset makes the C library read TZ again, so the restored zone applies to the local times
        // of the tests that follow.
        tzset();
    }

    void dayWithoutLocalMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        // Each row pairs a zone with a day on which its local clocks jump forward.
        QTest::newRow("Cairo 2024") << QByteArray("Africa/Cairo") << QDate(2024, 4, 26);
        QTest::newRow("Cairo 2029") << QByteArray("Africa/Cairo") << QDate(2029, 4, 27);
        QTest::newRow("New York, the day the clocks spring forward") << QByteArray("America/New_York") << QDate(2024, 3, 10);
    }
    void dayWithoutLocalMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        qputenv("TZ", zone);
        // Applied before the calendar and the banner are built, so every local time they create
        // uses the row's zone.
        tzset();

        CopticCalendarHelper &calendar = CopticCalendarHelper::instance();
        runTask(calendar.init());
        // The picker starts from a fixed mid-January noon, an ordinary day away from any change of
        // clocks.
        runTask(calendar.setDate(QDateTime(QDate(2024, 1, 15), QTime(12, 0))));
        SeasonWidget banner;
        banner.show();
        // The date picker is read from the banner only after its calendar button has been clicked.
        banner.calendarButton()->click();
        DatePickerDialog *picker = banner.datePicker();
        QVERIFY(picker);
        picker->calendar()->setSelectedDate(day);
        picker->accept();
        // QTRY because the accepted date may reach the helper only after further event processing.
        QTRY_COMPARE(calendar.gregorianDate(), day);
        // The full date-time is checked as well as the date: it must be valid and fall on the
        // picked day.
        QVERIFY(calendar.getGregorianDateTime().isValid());
        QCOMPARE(calendar.getGregorianDateTime().date(), day);
        // Puts the shared singleton back on the present day so later rows do not start on the
        // picked day.
        runTask(calendar.setDate(QDateTime::currentDateTime()));
    }
};

QTEST_MAIN(TestDatePickerTimeZones)
#include "tst_date_picker_time_zones.moc"
