// Server date texts read as local time where the local clock skips or repeats an
// hour: a time the clocks skip is still stored (the first instant after the skip),
// so its row does not count as changed at every sync. Each case sets its own zone.

#include "common/coro_test.h"
#include "database_fixture.h"

#include "database/iso_date_text.h"

#include <QDateTime>
#include <QStandardPaths>
#include <QTest>

#include <ctime>

namespace {

// Switches the process's local time zone for one test, and back.
class LocalZone
{
public:
    explicit LocalZone(const QByteArray &zone)
        : _previous(qgetenv("TZ"))
        , _hadPrevious(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (_hadPrevious)
            qputenv("TZ", _previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    QByteArray _previous;
    bool _hadPrevious;
};

qint64 utcSeconds(const char *isoUtc)
{
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate).toSecsSinceEpoch();
}

}

class TestLocalTimes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void localDateTexts_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");

        // New York springs forward from 02:00 EST to 03:00 EDT (07:00 UTC).
        QTest::newRow("New York, in the gap") << QByteArray("America/New_York") << "2024-03-10 02:30:00" << utcSeconds("2024-03-10T07:00:00Z");
        QTest::newRow("New York, the gap's start") << QByteArray("America/New_York") << "2024-03-10 02:00:00" << utcSeconds("2024-03-10T07:00:00Z");
        QTest::newRow("New York, the gap's last second") << QByteArray("America/New_York") << "2024-03-10T02:59:59.900" << utcSeconds("2024-03-10T07:00:00Z");
        QTest::newRow("New York, just before the gap") << QByteArray("America/New_York") << "2024-03-10 01:59:59" << utcSeconds("2024-03-10T06:59:59Z");
        QTest::newRow("New York, just after the gap") << QByteArray("America/New_York") << "2024-03-10 03:00:00" << utcSeconds("2024-03-10T07:00:00Z");
        QTest::newRow("New York, an offset is no local time") << QByteArray("America/New_York") << "2024-03-10 02:30:00-05:00" << utcSeconds("2024-03-10T07:30:00Z");
        // Cairo's clocks skip from 00:00 to 01:00 on the last Friday of April.
        QTest::newRow("Cairo, midnight that does not exist") << QByteArray("Africa/Cairo") << "2024-04-26 00:00:00" << utcSeconds("2024-04-25T22:00:00Z");
        QTest::newRow("Cairo, a date alone on that day") << QByteArray("Africa/Cairo") << "2024-04-26" << utcSeconds("2024-04-25T22:00:00Z");
        QTest::newRow("Cairo, in the gap") << QByteArray("Africa/Cairo") << "2023-04-28 00:45:10" << utcSeconds("2023-04-27T22:00:00Z");
        QTest::newRow("Cairo, after the gap") << QByteArray("Africa/Cairo") << "2024-04-26 01:00:00" << utcSeconds("2024-04-25T22:00:00Z");
        QTest::newRow("Cairo, the day before") << QByteArray("Africa/Cairo") << "2024-04-25 12:00:00" << utcSeconds("2024-04-25T10:00:00Z");
    }

    void localDateTexts()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const LocalZone local(zone);
        QCOMPARE(IsoDateText::toStoredSeconds(text), std::optional<qint64>(seconds));
        // A page of rows takes the same path with its day offsets remembered, the
        // day before and after the change included.
        IsoDateText page;
        const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
        for (const QDate &other : {day.addDays(-1), day, day.addDays(1)})
            page.storedSeconds(other.toString(Qt::ISODate) + QStringLiteral(" 12:00:00"));
        QCOMPARE(page.storedSeconds(text), std::optional<qint64>(seconds));
    }

    void repeatedHourKeepsOneReading()
    {
        // New York falls back from 02:00 EDT to 01:00 EST: 01:30 happens twice.
        const LocalZone local("America/New_York");
        const std::optional<qint64> stored = IsoDateText::toStoredSeconds(u"2024-11-03 01:30:00");
        QVERIFY(stored);
        QVERIFY(*stored == utcSeconds("2024-11-03T05:30:00Z") || *stored == utcSeconds("2024-11-03T06:30:00Z"));
        QCOMPARE(QDateTime::fromSecsSinceEpoch(*stored).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 QStringLiteral("2024-11-03 01:30:00"));
    }

    void rowInTheGapIsStored()
    {
        const LocalZone local("America/New_York");
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        const std::unique_ptr<AppDatabase> db = fixture.open();
        runTask(db->customBulkInsert(QStringLiteral("section"),
                                     {{{"id", qint64(1)}, {"updated_at", "2024-03-10 02:30:00"}},
                                      {{"id", qint64(2)}, {"updated_at", "2024-03-10 04:00:00"}}}));
        const ResultSet rows = runTask(db->customSelect(QStringLiteral("SELECT updated_at FROM section ORDER BY id")));
        QCOMPARE(rows.row(0).at(0).toLongLong(), utcSeconds("2024-03-10T07:00:00Z"));
        QCOMPARE(rows.row(1).at(0).toLongLong(), utcSeconds("2024-03-10T08:00:00Z"));
        // Its watermark reads back as a local time no earlier than the server's text,
        // so the row is not asked for again.
        const std::optional<QDateTime> newest =
            runTask(db->getMaxUpdatedAtForTable(QStringLiteral("updated_at"), QStringLiteral("section")));
        QVERIFY(newest);
        QCOMPARE(newest->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("2024-03-10 04:00:00"));
        runTask(db->customBulkInsert(QStringLiteral("section"), {{{"id", qint64(2)}, {"updated_at", "2024-03-10 02:10:00"}}}));
        QCOMPARE(runTask(db->getMaxUpdatedAtForTable(QStringLiteral("updated_at"), QStringLiteral("section")))
                     ->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 QStringLiteral("2024-03-10 03:00:00"));
    }
};

QTEST_GUILESS_MAIN(TestLocalTimes)
#include "tst_local_times.moc"
