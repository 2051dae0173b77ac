// The sync controller against the real sample content server over loopback TLS,
// with a real database file: first downloads, whole books in several pages,
// incremental and resumed downloads, the pending-update count, every failure path,
// the published sequence of the observable fields and the queue's edge cases.

#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "database/book_contents_queries.h"
#include "database/connection/database_connection.h"
#include "enums/errors.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "services/session_manager.h"
#include "tools/coptic_calendar_helper.h"

#include "common/coro_test.h"
#include "sync_test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <memory>

// Makes SampleServer::Fault known to Qt's meta-type system; initTestCase also registers it at run
// time.
Q_DECLARE_METATYPE(SampleServer::Fault)

namespace {

// Runs a task in the background and keeps its outcome for later checks.
struct Pending
{
    // The task is wrapped by voidCatcher, which records completion and any exception in outcome.
    // Because outcome is declared before running, it already exists when its address is taken
    // here.
    explicit Pending(QCoro::Task<void> task)
        : running(coro_test::voidCatcher(std::move(task), &outcome))
    {
    }
    // Spins the event loop until the task has finished or ms milliseconds have passed. It returns
    // false on timeout.
    bool wait(int ms = 20000) { return QTest::qWaitFor([this] { return outcome.done; }, ms); }
    // A task that has not finished counts as not succeeded, so callers check wait() first.
    bool succeeded() const { return outcome.done && !outcome.error; }
    // Rethrows the stored exception only to read its what() text. When nothing was thrown, the
    // result is an empty string.
    QString error() const
    {
        try {
            if (outcome.error)
                std::rethrow_exception(outcome.error);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // Declared before running: members are initialised in declaration order, and running's
    // initialiser uses the address of outcome.
    coro_test::Outcome<bool> outcome;
    QCoro::Task<void> running;
};

// Every published change of the observable fields, in order.
class Published : public QObject
{
public:
    // Each connected signal appends one token holding the value read at the moment of emission.
    // The order of the log is therefore the order of the signals. Progress is printed with three
    // decimals, so 1/3 appears as "progress=0.333".
    explicit Published(SyncController *c)
    {
        connect(c, &SyncController::isSyncingChanged, this, [this, c] { log << QStringLiteral("syncing=%1").arg(c->isSyncing()); });
        connect(c, &SyncController::currentSyncStatusChanged, this, [this, c] {
            // The status name is looked up in EnumTraits<SyncStatus>::names using the enum's
            // integer value.
            log << QStringLiteral("status=") + QString::fromLatin1(EnumTraits<SyncStatus>::names[int(c->currentSyncStatus())].data());
        });
        connect(c, &SyncController::syncProgressChanged, this, [this, c] { log << QStringLiteral("progress=%1").arg(c->syncProgress(), 0, 'f', 3); });
        connect(c, &SyncController::updateCountChanged, this, [this, c] { log << QStringLiteral("updates=%1").arg(c->updateCount()); });
        connect(c, &SyncController::syncRequestChanged, this, [this] { log << QStringLiteral("request"); });
        connect(c, &SyncController::updated, this, [this] { log << QStringLiteral("updated"); });
    }
    QStringList log;
};

// Builds a fault that hits one numbered page. Its kind is "data", in contrast to the "count" kind
// that pendingUpdateCount uses against the count request.
SampleServer::Fault faultOnPage(const QString &name, int page)
{
    SampleServer::Fault fault;
    fault.fault = name;
    fault.page = page;
    fault.kind = QStringLiteral("data");
    return fault;
}

// This test's own downloadUntilKilled in a process of its own, killed once the
// first page of its download is stored: true when it ended so.
bool downloadKilledAfterItsFirstPage()
{
    // Starts this same test binary again, asking it to run only the downloadUntilKilled slot.
    QProcess killed;
    // The environment is copied from this process at call time, so the child sees the same
    // VMK_DOCUMENTS_DIR and writes to the same database file and stores.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VMK_TEST_KILL_AFTER_FIRST_PAGE"), QStringLiteral("1"));
    killed.setProcessEnvironment(environment);
    killed.setProcessChannelMode(QProcess::ForwardedChannels);
    killed.start(QCoreApplication::applicationFilePath(), {QStringLiteral("downloadUntilKilled")});
    // A process ended by SIGKILL has CrashExit status. A normal exit, a test failure, or a run
    // longer than 60 s all give false.
    return killed.waitForFinished(60000) && killed.exitStatus() == QProcess::CrashExit;
}

} // namespace

// Each test builds its own SyncTestEnvironment, which holds a sample server, a database and the
// controller. No state is shared between tests apart from the singletons the tests reset
// explicitly.
class TestSyncController : public QObject
{
    Q_OBJECT

private:
    // The catalogue, then the sample's lectionary tables, as the home screen
    // starts them on an empty database.
    void downloadCatalogue(SyncController &controller)
    {
        // getBookSync builds the catalogue request and syncBooks queues it. runTask returns when
        // that job ends, and idle() then waits for the queue's final steps as well.
        runTask(controller.syncBooks(runTask(controller.getBookSync())));
        QVERIFY(idle(controller));
    }

    // The catalogue, the lectionary tables and one book, all stored: nothing waits.
    void storeBook(SyncController &controller, const QString &book)
    {
        // Each step waits for the queue to go idle before the next starts, so their final steps
        // never overlap.
        downloadCatalogue(controller);
        runTask(controller.downloadInternalTables());
        QVERIFY(idle(controller));
        runTask(controller.downloadBooks({book}));
        QVERIFY(idle(controller));
    }

    // Every row of a table with its update time, as the server holds it and as the
    // app stored it (read back as the local time the server's text names).
    static QString serverRowsOf(const QString &table, const QString &key)
    {
        // The server keeps updated_at as text, so its rows come back as key|time text.
        return QStringLiteral("SELECT %1, updated_at FROM %2 ORDER BY %1").arg(key, table);
    }
    static QString storedRowsOf(const QString &table, const QString &key)
    {
        // The app stores updated_at as epoch seconds. Converting them back to local time text
        // makes rows comparable with serverRowsOf: a server time of "2024-10-01 09:30:00" is
        // stored as the seconds of that local time and reads back as the same text.
        return QStringLiteral("SELECT %1, datetime(updated_at, 'unixepoch', 'localtime') FROM %2 ORDER BY %1")
            .arg(key, table);
    }
    // What an empty database waits for: the catalogue and the three lectionary tables.
    static qint64 firstDownloadRows(SyncTestEnvironment &env)
    {
        // Four row counts added up in one query on the server's database; value(0) is that single
        // result.
        return env
            .serverRows("SELECT (SELECT COUNT(*) FROM book) + (SELECT COUNT(*) FROM internal_days)"
                        " + (SELECT COUNT(*) FROM internal_readings) + (SELECT COUNT(*) FROM internal_sundays)")
            .value(0)
            .toLongLong();
    }

    // A caller resumes when its job has ended; the queue's final steps (prunes, the
    // update count) may still be running then.
    static bool idle(SyncController &controller)
    {
        // Waits up to 20 s. The result is false if isSyncing is still true by then, and callers
        // wrap it in QVERIFY.
        return QTest::qWaitFor([&] { return !controller.isSyncing(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Registers the type that Q_DECLARE_METATYPE declared, so Qt can use Fault at run time.
        qRegisterMetaType<SampleServer::Fault>();
    }

    // ---------------------------------------------------------------- first downloads

    void firstSyncOfCatalogueAndLectionary()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        // The calendar helper is initialised first because the lectionary download sets its date
        // again when it finishes, as checked below.
        runTask(CopticCalendarHelper::instance().init());
        SyncController &controller = env.controller();

        downloadCatalogue(controller);
        QCOMPARE(env.rows("SELECT id, \"table\", lines FROM book ORDER BY id"),
                 env.serverRows("SELECT id, \"table\", lines FROM book ORDER BY id"));
        // The stored time is the epoch seconds of the server's text read as local time.
        QCOMPARE(env.scalar("SELECT updated_at FROM book WHERE id = 3").toLongLong(),
                 QDateTime(QDate(2024, 10, 1), QTime(9, 30)).toSecsSinceEpoch());

        // The calendar's date is set again afterwards; move it away first to see it.
        runTask(CopticCalendarHelper::instance().setDate(QDateTime(QDate(2020, 1, 1), QTime(12, 0))));
        runTask(controller.downloadInternalTables());
        QVERIFY(idle(controller));
        // The lectionary download moves the calendar back to today, away from the 2020 date set
        // just above.
        QVERIFY(QTest::qWaitFor([] { return CopticCalendarHelper::instance().gregorianDate() == QDate::currentDate(); }));
        // Each of the three lectionary tables holds exactly as many rows as the server, and none
        // of them is empty.
        for (const QString table : {"internal_days", "internal_readings", "internal_sundays"}) {
            QCOMPARE(env.count(table), env.serverRows("SELECT COUNT(*) FROM " + table).value(0).toLongLong());
            QVERIFY(env.count(table) > 0);
        }
        QCOMPARE(env.rows("SELECT _id, MonthID, Day, FromMonth, FromDay FROM internal_days ORDER BY _id"),
                 env.serverRows("SELECT _id, MonthID, Day, FromMonth, FromDay FROM internal_days ORDER BY _id"));
        // Columns that are never asked for stay empty.
        QCOMPARE(env.count("internal_days", "DayName IS NOT NULL"), 0);

        // One "Download complete" snackbar is shown per job: the catalogue job and the lectionary
        // job.
        QCOMPARE(env.snackbarTitles(), (QStringList{"Download complete", "Download complete"}));
        QVERIFY(!controller.isSyncing());
        // Once the queue is empty, the status rests at done and progress returns to 0.
        QCOMPARE(controller.currentSyncStatus(), SyncStatus::done);
        QCOMPARE(controller.syncProgress(), 0.0);
        QVERIFY(env.diagnosticsStartingWith("An error").isEmpty());
    }

    // The prunes walk every stored line and text: a run that stored nothing of the
    // books (the lectionary alone) leaves them out, and the next run that stores a
    // book's rows prunes what no line names.
    void prunesFollowTheRowsOfBooks()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        runTask(CopticCalendarHelper::instance().init());
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        // A section that no stored line names. It shows whether a prune has run.
        runTask(env.database().customStatement("INSERT INTO section (id, english) VALUES (987654, 'no line names it')"));

        runTask(controller.downloadInternalTables());
        QVERIFY(idle(controller));
        QVERIFY(env.count("internal_days") > 0);
        // The lectionary-only run stored no book rows, so the orphan section survives it.
        QCOMPARE(env.count("section", "id = 987654"), 1);

        runTask(controller.downloadBooks({"liturgy"}));
        QVERIFY(idle(controller));
        QVERIFY(env.count("book_contents") > 0);
        // Storing the liturgy's lines triggers the prune, which removes the section that no line
        // names.
        QCOMPARE(env.count("section", "id = 987654"), 0);
        QVERIFY2(env.diagnosticsStartingWith("An error").isEmpty(),
                 qPrintable(env.diagnosticsStartingWith("An error").join('\n')));
    }

    // Two update checks asked for at once with nothing stored between them (the
    // home screen's refresh and the end of a queue that stored nothing) walk the
    // stored books and ask the server once; a later one asks again.
    void updateChecksAtOnceShareOne()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        runTask(controller.downloadBooks({"liturgy"}));
        QVERIFY(idle(controller));
        QVERIFY(env.server().touch("liturgy", {5}));
        // Counts only the requests of kind "count", which are the update checks sent to the
        // server.
        const auto countRequests = [&] {
            int count = 0;
            for (const QJsonObject &request : env.server().receivedRequests())
                count += request.value("kind").toString() == QStringLiteral("count") ? 1 : 0;
            return count;
        };
        env.server().clearReceivedRequests();

        // Both checks are created before either is run to its end, so the second begins while the
        // first is still waiting. Only one count request goes to the server.
        QCoro::Task<void> refresh = controller.checkForSyncUpdate();
        QCoro::Task<void> queueEnd = controller.checkForSyncUpdate();
        runTask(std::move(refresh));
        runTask(std::move(queueEnd));
        QCOMPARE(countRequests(), 1);
        const qint64 updates = controller.updateCount();
        QVERIFY(updates > 0);

        // A check started after both had ended asks the server again. Nothing was stored in
        // between, so the count is unchanged.
        runTask(controller.checkForSyncUpdate());
        QCOMPARE(countRequests(), 2);
        QCOMPARE(controller.updateCount(), updates);
    }

    void wholeBookInSeveralPages()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        // Pages of 7 rows split the liturgy's lines, sections and texts over more than three
        // pages.
        env.server().setPageSize(7);
        env.server().clearReceivedRequests();

        runTask(controller.downloadBooks({"liturgy"}));
        QVERIFY(idle(controller));
        // Book id 2 is the liturgy. Lines are stored in book_contents, keyed by book.
        QCOMPARE(env.rows("SELECT line_id, response_id, role, section, subsection FROM book_contents WHERE book_id = 2 ORDER BY line_id"),
                 env.serverRows("SELECT line_id, response_id, role, section, subsection FROM liturgy ORDER BY line_id"));
        // Only the sections and texts that the liturgy's lines name are fetched, never the whole
        // tables.
        QCOMPARE(env.rows("SELECT id, english FROM section ORDER BY id"),
                 env.serverRows("SELECT id, english FROM section WHERE id IN (SELECT section FROM liturgy) ORDER BY id"));
        QCOMPARE(env.rows("SELECT response_id, english, coptic FROM responses ORDER BY response_id"),
                 env.serverRows("SELECT response_id, english, coptic FROM responses WHERE response_id IN (SELECT response_id FROM liturgy) ORDER BY response_id"));

        const QList<QJsonObject> pages = env.dataRequests();
        QVERIFY(pages.size() > 3);
        // Pages are asked for one by one, in order from 1, and each request carries the same total
        // number of pages.
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(pages.at(i).value("page").toInt(), i + 1);
            QCOMPARE(pages.at(i).value("pages").toInt(), pages.size());
        }
        QCOMPARE(env.snackbarTitles().last(), QStringLiteral("Download complete"));
    }

    void bibleLinesKeepChapterAndVerse()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        runTask(controller.downloadBooks({"bible"}));
        QVERIFY(idle(controller));
        // Book id 18 is the Bible, whose lines carry chapter and verse.
        QCOMPARE(env.rows("SELECT line_id, chapter, verse FROM book_contents WHERE book_id = 18 ORDER BY line_id"),
                 env.serverRows("SELECT line_id, chapter, verse FROM bible ORDER BY line_id"));
        QVERIFY(env.count("book_contents", "chapter IS NOT NULL") > 0);
    }

    // ---------------------------------------------------------------- later downloads

    void incrementalSyncSendsOnlyChangedRows()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        runTask(controller.downloadBooks({"liturgy"}));
        QVERIFY(idle(controller));
        runTask(controller.downloadInternalTables());
        QVERIFY(idle(controller));
        // With the catalogue, one book and the lectionary stored, the update check finds nothing
        // waiting.
        QCOMPARE(controller.updateCount(), 0);

        // The smallest section and text that a stored line names, so the touched rows belong to
        // what the book uses.
        const qint64 section = env.scalar("SELECT MIN(section) FROM book_contents").toLongLong();
        const qint64 text = env.scalar("SELECT MIN(response_id) FROM book_contents").toLongLong();
        QVERIFY(env.server().touch("section", {section}));
        QVERIFY(env.server().touch("responses", {text}));
        QVERIFY(env.server().touch("liturgy", {5}));
        runTask(controller.checkForSyncUpdate());
        // One touched section, one text and one line gives a count of 3.
        QCOMPARE(controller.updateCount(), 3);
        // The first object of the rebuilt full request is the catalogue.
        QCOMPARE(controller.syncRequest().first().object(), QStringLiteral("book"));

        env.server().clearReceivedRequests();
        // Without an argument, syncBooks downloads the full request from the last update check,
        // here the three changed rows.
        runTask(controller.syncBooks());
        QVERIFY(idle(controller));
        const QList<QJsonObject> data = env.dataRequests();
        // The three changed rows fit into one data request, which reports 3 rows.
        QCOMPARE(data.size(), 1);
        QCOMPARE(data.first().value("rows").toInt(), 3);
        // The stored time of the touched section equals the server's new text converted to local
        // epoch seconds, so the stored value holds the new time.
        QCOMPARE(env.rows(QStringLiteral("SELECT updated_at FROM section WHERE id = %1").arg(section)),
                 QStringList{QString::number(QDateTime::fromString(
                     env.serverRows(QStringLiteral("SELECT updated_at FROM section WHERE id = %1").arg(section)).value(0),
                     "yyyy-MM-dd HH:mm:ss").toSecsSinceEpoch())});
        // The final steps counted again: nothing is waiting any more.
        QCOMPARE(controller.updateCount(), 0);
    }

    void cutOffDownloadResumesAfterItsLastLine()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        env.server().setPageSize(10);
        QVERIFY(env.server().setFault(faultOnPage("drop", 3)));

        runTask(controller.downloadBooks({"liturgy"}));
        QVERIFY(idle(controller));
        QCOMPARE(env.count("book_contents"), 20);
        // The drop shows up as exactly one sync error and one download error, and the user sees an
        // error snackbar.
        QCOMPARE(env.diagnosticsStartingWith("An error occurred requesting sync: ").size(), 1);
        QCOMPARE(env.diagnosticsStartingWith("An error occurred downloading books ").size(), 1);
        QCOMPARE(env.snackbarTitles().last(), QStringLiteral("Error Downloading Book"));

        QVERIFY(env.server().clearFault());
        env.server().clearReceivedRequests();
        // With the second argument true, the next request asks only for lines after the last
        // stored one.
        runTask(controller.downloadBooks({"liturgy"}, true));
        QVERIFY(idle(controller));
        const QJsonArray sent = env.dataRequests().first().value("sync").toObject().value("request").toArray();
        QCOMPARE(sent.first().toObject().value("object").toString(), QStringLiteral("liturgy"));
        // The first object is filtered on line_id > 20, just past the 20 lines stored before the
        // drop.
        QCOMPARE(sent.first().toObject().value("filter").toArray(),
                 QJsonDocument::fromJson(R"([{"logic":null,"filter":[{"field":"line_id","operator":">","value":20}]}])").array());
        QCOMPARE(env.rows("SELECT line_id FROM book_contents ORDER BY line_id"),
                 env.serverRows("SELECT line_id FROM liturgy ORDER BY line_id"));
    }

    // The server pages rows in key order (lines, then sections, then texts), so a
    // download cut off among the sections or texts stores the first of them only.
    void cutOffAmongSectionsOrTextsIsCompletedByTheNextDownload_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("book");
        QTest::addColumn<qint64>("bookId");
        // Tables cut are listed as the server names them. The liturgy is book 2 and the synthetic
        // book is 90.
        QTest::addColumn<int>("pageSize"); // 0: the 4000 rows the app asks for
        QTest::newRow("connection dropped on a texts page") << QStringLiteral("responses") << QStringLiteral("liturgy") << qint64(2) << 4;
        QTest::newRow("connection dropped on a sections page") << QStringLiteral("section") << QStringLiteral("liturgy") << qint64(2) << 4;
        QTest::newRow("20,000 lines, dropped on a texts page") << QStringLiteral("responses") << QStringLiteral("synthetic_book") << qint64(90) << 0;
    }

    void cutOffAmongSectionsOrTextsIsCompletedByTheNextDownload()
    {
        QFETCH(QString, table);
        QFETCH(QString, book);
        QFETCH(qint64, bookId);
        QFETCH(int, pageSize);
        // Texts are keyed by response_id and named on a line by response_id. Sections are keyed by
        // id and named on a line by section.
        const bool texts = table == QStringLiteral("responses");
        const QString key = texts ? QStringLiteral("response_id") : QStringLiteral("id");
        const QString lineColumn = texts ? QStringLiteral("response_id") : QStringLiteral("section");
        // Selects the rows of the cut table that the book's lines name, with their server update
        // times.
        const QString usedByBook = QStringLiteral("SELECT %1, english, updated_at FROM %2 WHERE %1 IN (SELECT %3 FROM %4) ORDER BY %1")
                                       .arg(key, table, lineColumn, book);

        SampleServer::Options options;
        // A page size of 0 selects the large sample book of 20,000 lines.
        options.bigBook = pageSize == 0;
        SyncTestEnvironment env(options);
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        runTask(controller.downloadInternalTables());
        QVERIFY(idle(controller));

        const qint64 lines = env.serverRows("SELECT COUNT(*) FROM " + book).value(0).toLongLong();
        const qint64 sections = env.serverRows("SELECT COUNT(*) FROM section WHERE id IN (SELECT section FROM " + book + ")").value(0).toLongLong();
        const qint64 responses = env.serverRows("SELECT COUNT(*) FROM responses WHERE response_id IN (SELECT response_id FROM " + book + ")").value(0).toLongLong();
        const qint64 used = texts ? responses : sections;
        // The page after the one that holds the first row of that table: some of
        // the table's rows are stored by then, the rest never arrive.
        const int rowsPerPage = pageSize > 0 ? pageSize : 4000;
        const qint64 firstRow = texts ? lines + sections : lines;
        const int cutPage = int(firstRow / rowsPerPage) + 2;
        // The dropped page must start before the cut table's last row; otherwise every row of the
        // table would already have arrived.
        QVERIFY((cutPage - 1) * rowsPerPage < firstRow + used);
        QVERIFY(env.server().setPageSize(pageSize));
        QVERIFY(env.server().setFault(faultOnPage("drop", cutPage)));

        runTask(controller.downloadBooks({book}));
        QVERIFY(idle(controller));
        QCOMPARE(env.diagnosticsStartingWith("An error occurred requesting sync: ").size(), 1);
        // Every line precedes the cut, so all of the book's lines are stored.
        QCOMPARE(env.count("book_contents"), lines);
        QVERIFY(env.count(table) > 0);
        // Only part of the table arrived: more than none, fewer than the book names.
        QVERIFY(env.count(table) < used);

        const std::optional<BookData> row = runTask(env.database().getBookFromId(bookId));
        QVERIFY(row);
        // All lines are present, yet the book does not count as stored while some of its texts or
        // sections are missing.
        QVERIFY2(!runTask(isBookPresent(env.database(), UIBook::fromBook(*row))),
                 "lines whose texts or sections are missing do not make a stored book");
        // The final steps counted what is left: every section and text of the book,
        // since its stored ones no longer tell what is missing.
        QCOMPARE(controller.updateCount(), sections + responses);

        QVERIFY(env.server().clearFault());
        env.server().clearReceivedRequests();
        runTask(controller.downloadBooks({book}));
        QVERIFY(idle(controller));
        const QJsonArray sent = env.dataRequests().first().value("sync").toObject().value("request").toArray();
        // The next download sends three objects: the lines, the book's sections and the book's
        // texts.
        QCOMPARE(sent.size(), 3);
        // Builds the filter expected for a whole fetch: rows whose field is IN the given column of
        // the book's table, with no time condition.
        const auto onlyIn = [&book](const QString &field, const QString &column) {
            return QJsonArray{QJsonObject{{"logic", QJsonValue::Null},
                                          {"filter", QJsonArray{QJsonObject{{"field", field},
                                                                            {"operator", "IN"},
                                                                            {"value", QJsonValue::Null},
                                                                            {"table", book},
                                                                            {"column", column}}}}}};
        };
        QCOMPARE(sent.at(1).toObject().value("filter").toArray(), onlyIn("id", "section"));
        QCOMPARE(sent.at(2).toObject().value("filter").toArray(), onlyIn("response_id", "response_id"));

        const QString updatedAsStored = QStringLiteral("SELECT %1, english, datetime(updated_at, 'unixepoch', 'localtime') FROM %2 ORDER BY %1")
                                            .arg(key, table);
        // Every row of the cut table that the book uses now carries the server's time, read back
        // as local time.
        QCOMPARE(env.rows(updatedAsStored), env.serverRows(usedByBook));
        QCOMPARE(env.rows("SELECT response_id, english, coptic FROM responses ORDER BY response_id"),
                 env.serverRows("SELECT response_id, english, coptic FROM responses WHERE response_id IN (SELECT response_id FROM " + book + ") ORDER BY response_id"));
        QCOMPARE(env.rows("SELECT id, english FROM section ORDER BY id"),
                 env.serverRows("SELECT id, english FROM section WHERE id IN (SELECT section FROM " + book + ") ORDER BY id"));
        QCOMPARE(env.rows("SELECT line_id, response_id, section FROM book_contents ORDER BY line_id"),
                 env.serverRows("SELECT line_id, response_id, section FROM " + book + " ORDER BY line_id"));
        // With its sections and texts complete, the book counts as stored and nothing is waiting.
        QVERIFY(runTask(isBookPresent(env.database(), UIBook::fromBook(*row))));
        QCOMPARE(controller.updateCount(), 0);

        // Complete again, the book asks only for what changed after its watermarks.
        const QList<SyncRequest> sectionsAgain = runTask(controller.getSectionSyncForBooks({book}));
        const QList<SyncRequest> textsAgain = runTask(controller.getResponsesSyncForBooks({book}));
        // Both requests now have an AND filter whose last condition is on updated_at, the time
        // after which changes are asked for.
        for (const QList<SyncRequest> &request : {sectionsAgain, textsAgain}) {
            const QJsonArray filter = QJsonDocument::fromJson(request.first().toJson()).object().value("filter").toArray();
            QCOMPARE(filter.first().toObject().value("logic").toString(), QStringLiteral("AND"));
            QCOMPARE(filter.first().toObject().value("filter").toArray().last().toObject().value("field").toString(),
                     QStringLiteral("updated_at"));
        }
    }

    // The server pages rows in key order, not by time: an update cut off after some
    // pages may have stored the newest row while older changed ones never came.
    void interruptedUpdateIsCompletedByTheNextDownload_data()
    {
        QTest::addColumn<QString>("table");      // as the server names it
        QTest::addColumn<QString>("key");
        // A query with a %1 placeholder for the time column. Some rows add their own WHERE, which
        // the test extends with AND.
        QTest::addColumn<QString>("stored");     // the same rows in the app's database
        QTest::addColumn<QString>("book");       // the stored book
        QTest::addColumn<int>("pageSize");       // 0: the 4000 rows the app asks for
        QTest::addColumn<int>("cutPage");
        // Each row gives a page size and the page to drop, so the drop lands part-way through the
        // touched rows.
        QTest::newRow("a book's texts") << "responses" << "response_id" << "SELECT response_id, %1 FROM responses"
                                        << "liturgy" << 4 << 3;
        QTest::newRow("a book's sections") << "section" << "id" << "SELECT id, %1 FROM section" << "liturgy" << 2 << 2;
        QTest::newRow("a book's lines") << "liturgy" << "line_id"
                                        << "SELECT line_id, %1 FROM book_contents WHERE book_id = 2" << "liturgy" << 10 << 3;
        QTest::newRow("the catalogue") << "book" << "id" << "SELECT id, %1 FROM book" << "liturgy" << 2 << 2;
        QTest::newRow("a lectionary table") << "internal_sundays" << "_id" << "SELECT _id, %1 FROM internal_sundays"
                                            << "liturgy" << 10 << 3;
        QTest::newRow("20,000 lines, all their texts") << "responses" << "response_id"
                                                       << "SELECT response_id, %1 FROM responses" << "synthetic_book" << 0 << 3;
    }

    void interruptedUpdateIsCompletedByTheNextDownload()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, book);
        QFETCH(int, pageSize);
        QFETCH(int, cutPage);
        SampleServer::Options options;
        // Only the synthetic book needs the large sample.
        options.bigBook = book == QStringLiteral("synthetic_book");
        SyncTestEnvironment env(options);
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        storeBook(controller, book);
        QCOMPARE(controller.updateCount(), 0);

        // Every row changes; the first few once more, so the newest come first.
        const QString used = table == QStringLiteral("responses") ? QStringLiteral(" WHERE response_id IN (SELECT response_id FROM %1)").arg(book)
            : table == QStringLiteral("section")                  ? QStringLiteral(" WHERE id IN (SELECT section FROM %1)").arg(book)
                                                                  : QString();
        QList<qint64> ids;
        for (const QString &id : env.serverRows(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %1").arg(key, table, used)))
            ids.append(id.toLongLong());
        QVERIFY(ids.size() > 3);
        // The first three ids are touched a second time, so they hold the newest times even though
        // they come first in key order.
        QVERIFY(env.server().touch(table, ids));
        QVERIFY(env.server().touch(table, ids.mid(0, 3)));
        runTask(controller.checkForSyncUpdate());
        // Each touched row is counted once, although three of them were touched twice.
        QCOMPARE(controller.updateCount(), ids.size());

        // The sync button's download is cut off after some pages.
        QVERIFY(env.server().setPageSize(pageSize));
        QVERIFY(env.server().setFault(faultOnPage("drop", cutPage)));
        env.server().clearReceivedRequests();
        // The job is expected to fail, so it is held in a Pending that records the exception
        // instead of passing it to runTask.
        Pending cut(controller.syncBooks());
        QVERIFY(cut.wait(60000));
        QVERIFY(!cut.succeeded());
        QVERIFY(idle(controller));
        // The page that failed was asked for once, not sent again behind the app's back.
        QList<int> pagesAsked;
        for (const QJsonObject &request : env.dataRequests())
            pagesAsked.append(request.value("page").toInt());
        QList<int> eachOnce;
        for (int page = 1; page <= cutPage; ++page)
            eachOnce.append(page);
        QCOMPARE(pagesAsked, eachOnce);
        QStringList idTexts;
        for (const qint64 id : std::as_const(ids))
            idTexts.append(QString::number(id));
        // The same ORDER BY on the touched keys lets stored and server rows line up by index.
        const QString touched = QStringLiteral(" %1 IN (%2) ORDER BY %1").arg(key, idTexts.join(QLatin1Char(',')));
        const QString serverTimes = QStringLiteral("SELECT %1, updated_at FROM %2 WHERE").arg(key, table) + touched;
        // stored.arg fills in the time column. The touched condition is joined with AND when the
        // query already has a WHERE, and with WHERE otherwise.
        const QString storedTimes = stored.arg(QStringLiteral("datetime(updated_at, 'unixepoch', 'localtime')"))
            + (stored.contains(QStringLiteral("WHERE")) ? QStringLiteral(" AND") : QStringLiteral(" WHERE")) + touched;
        const QStringList newest = env.serverRows(serverTimes);
        const QStringList partly = env.rows(storedTimes);
        // Counts the touched rows whose stored time already equals the server's newest time.
        qsizetype arrived = 0;
        for (qsizetype i = 0; i < newest.size() && i < partly.size(); ++i)
            arrived += newest.at(i) == partly.at(i);
        // The cut must leave some touched rows updated and some not, or the test would not
        // exercise a partial update.
        QVERIFY2(arrived > 0 && arrived < ids.size(), qPrintable(QString::number(arrived)));
        // What never came is still waiting, and the count says so.
        QCOMPARE(controller.updateCount(), ids.size());

        QVERIFY(env.server().clearFault());
        QVERIFY(env.server().setPageSize(0));
        runTask(controller.syncBooks());
        QVERIFY(idle(controller));
        // A complete download with no fault brings every touched row up to the server's time.
        QCOMPARE(env.rows(storedTimes), newest);
        QCOMPARE(controller.updateCount(), 0);
        // Finished, the scope starts from its newest row again.
        env.server().clearReceivedRequests();
        runTask(controller.syncBooks());
        QVERIFY(idle(controller));
        // A data request with 0 pages means the next request, starting from the newest stored
        // time, finds nothing to send.
        QCOMPARE(env.dataRequests().first().value("pages").toInt(), 0);
    }

    // The home screen's refresh rebuilds the full request from what is stored while
    // the sync button's download pages through the request it started with; a book
    // resuming after its last stored line asks from further on once a page is stored.
    void requestRebuiltBetweenPagesSkipsNoRow_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<qint64>("bookId");
        QTest::addColumn<int>("pageSize"); // 0: the 4000 rows the app asks for
        QTest::addColumn<int>("delayMs");
        // The delay keeps page 2 on its way for as long as the refresh needs to rebuild the
        // request.
        QTest::newRow("a book of 50 lines, pages of 10") << QStringLiteral("liturgy") << qint64(2) << 10 << 1500;
        QTest::newRow("20,000 lines, pages of 4000") << QStringLiteral("synthetic_book") << qint64(90) << 0 << 2000;
    }

    void requestRebuiltBetweenPagesSkipsNoRow()
    {
        QFETCH(QString, book);
        QFETCH(qint64, bookId);
        QFETCH(int, pageSize);
        QFETCH(int, delayMs);
        SampleServer::Options options;
        options.bigBook = book == QStringLiteral("synthetic_book");
        SyncTestEnvironment env(options);
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        runTask(controller.downloadInternalTables());
        QVERIFY(idle(controller));

        // The book's first download is cut off on its second page.
        const int rowsPerPage = pageSize > 0 ? pageSize : 4000;
        QVERIFY(env.server().setPageSize(pageSize));
        QVERIFY(env.server().setFault(faultOnPage("drop", 2)));
        runTask(controller.downloadBooks({book}));
        QVERIFY(idle(controller));
        QCOMPARE(env.count("book_contents"), rowsPerPage);
        const qint64 lines = env.serverRows("SELECT COUNT(*) FROM " + book).value(0).toLongLong();
        // More than four pages of lines in all, so the rest takes more than three pages and the
        // resumed job spans several pages.
        QVERIFY2(lines > 4 * rowsPerPage, "the rest of the lines takes more than three pages");

        // The sync button's download; its second page is slow to come, and the
        // refresh runs once its first page is stored.
        SampleServer::Fault slow = faultOnPage("delay", 2);
        slow.delayMs = delayMs;
        QVERIFY(env.server().setFault(slow));
        env.server().clearReceivedRequests();
        std::unique_ptr<Pending> refresh;
        double progressAtRebuild = -1;
        double firstProgress = -1;
        // On the first positive progress, after page 1 is stored, the refresh starts exactly once;
        // refresh stays set afterwards.
        connect(&controller, &SyncController::syncProgressChanged, &controller, [&] {
            if (!refresh && controller.syncProgress() > 0) {
                firstProgress = controller.syncProgress();
                refresh = std::make_unique<Pending>(controller.checkForSyncUpdate());
            }
        });
        // Records the progress at the first request change after the refresh started.
        connect(&controller, &SyncController::syncRequestChanged, &controller, [&] {
            if (refresh && progressAtRebuild < 0)
                progressAtRebuild = controller.syncProgress();
        });
        Pending job(controller.syncBooks());
        QVERIFY(job.wait(120000));
        QVERIFY2(job.succeeded(), qPrintable(job.error()));
        QVERIFY(refresh && refresh->wait());
        QVERIFY(idle(controller));
        // The progress is unchanged between the first stored page and the rebuild, so the request
        // was rebuilt before page 2 arrived.
        QVERIFY2(progressAtRebuild == firstProgress, "the request was rebuilt while the second page was on its way");
        const QList<QJsonObject> pages = env.dataRequests();

        // One clean sync after it.
        QVERIFY(env.server().clearFault());
        QVERIFY(env.server().setPageSize(0));
        runTask(controller.syncBooks());
        QVERIFY(idle(controller));
        // A later fault-free sync completes the lines, sections and texts, so no row was skipped
        // between pages.
        QCOMPARE(env.rows("SELECT line_id, response_id, role, section, subsection FROM book_contents ORDER BY line_id"),
                 env.serverRows("SELECT line_id, response_id, role, section, subsection FROM " + book + " ORDER BY line_id"));
        QCOMPARE(env.rows(storedRowsOf("section", "id")),
                 env.serverRows("SELECT id, updated_at FROM section WHERE id IN (SELECT section FROM " + book + ") ORDER BY id"));
        QCOMPARE(env.rows(storedRowsOf("responses", "response_id")),
                 env.serverRows("SELECT response_id, updated_at FROM responses WHERE response_id IN (SELECT response_id FROM "
                                + book + ") ORDER BY response_id"));
        const std::optional<BookData> row = runTask(env.database().getBookFromId(bookId));
        QVERIFY(row);
        QVERIFY(runTask(isBookPresent(env.database(), UIBook::fromBook(*row))));
        QCOMPARE(controller.updateCount(), 0);
        // Every page of the job asked for the request it started with.
        QVERIFY(pages.size() > 3);
        for (const QJsonObject &page : pages)
            QCOMPARE(page.value("sync").toObject().value("request"), pages.first().value("sync").toObject().value("request"));
    }

    // A table downloaded whole into an empty one and cut off: the rows it stored say
    // nothing of those it never sent, which may be older than the newest stored (or,
    // as in the sample, of the same time), so only the whole table again completes it.
    void cutFirstDownloadIsCompletedByTheNextDownload_data()
    {
        QTest::addColumn<bool>("lectionary"); // else the catalogue
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("pageSize");    // 0: the 4000 rows the app asks for
        // The readings fill the first page and part of the second, then the days and
        // the Sundays.
        QTest::newRow("the lectionary, dropped on page 2") << true << "drop" << 0;
        QTest::newRow("the lectionary, closed before page 2") << true << "close" << 0;
        QTest::newRow("the catalogue, dropped on page 2") << false << "drop" << 2;
    }

    void cutFirstDownloadIsCompletedByTheNextDownload()
    {
        QFETCH(bool, lectionary);
        QFETCH(QString, fault);
        QFETCH(int, pageSize);
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        // The first table listed is the one the cut lands in: the readings come first in the
        // lectionary.
        const QList<QPair<QString, QString>> tables = lectionary
            ? QList<QPair<QString, QString>>{{"internal_readings", "id"}, {"internal_days", "_id"}, {"internal_sundays", "_id"}}
            : QList<QPair<QString, QString>>{{"book", "id"}};
        QVERIFY(env.server().setPageSize(pageSize));
        QVERIFY(env.server().setFault(faultOnPage(fault, 2)));

        // As the home screen starts them on an empty database.
        if (lectionary) {
            // downloadInternalTables reports its failure and returns normally. syncBooks fails its
            // task instead, so that case is awaited through Pending.
            runTask(controller.downloadInternalTables());
        } else {
            Pending cut(controller.syncBooks(runTask(controller.getBookSync())));
            QVERIFY(cut.wait());
            QVERIFY(!cut.succeeded());
        }
        QVERIFY(idle(controller));
        QCOMPARE(env.diagnosticsStartingWith("An error occurred requesting sync: ").size(), 1);
        const QString first = tables.first().first;
        const qint64 onServer = env.serverRows("SELECT COUNT(*) FROM " + first).value(0).toLongLong();
        // The cut table holds some, but not all, of the server's rows.
        QVERIFY2(env.count(first) > 0 && env.count(first) < onServer, qPrintable(QString::number(env.count(first))));
        // Every row not received still waits, and the count says so.
        QCOMPARE(controller.updateCount(), firstDownloadRows(env));

        // The sync button, without the fault.
        QVERIFY(env.server().clearFault());
        QVERIFY(env.server().setPageSize(0));
        runTask(controller.syncBooks());
        QVERIFY(idle(controller));
        for (const auto &[table, key] : tables)
            QCOMPARE(env.rows(storedRowsOf(table, key)), env.serverRows(serverRowsOf(table, key)));
        QCOMPARE(controller.updateCount(), 0);
        // Finished, the table starts from its newest row again.
        const QJsonArray asked = QJsonDocument::fromJson(SyncRequest::toJson(controller.syncRequest())).array();
        for (const QJsonValue &request : asked) {
            // Once complete, the cut table's request carries a filter again, asking only for rows
            // newer than the stored ones.
            if (request.toObject().value("object").toString() == first)
                QVERIFY2(request.toObject().contains("filter"), qPrintable(first));
        }
    }

    // Run by killedBetweenTwoPagesIsCompletedAfterARestart in a process of its own:
    // starts the pending update and kills itself once the first page is stored.
    void downloadUntilKilled()
    {
        // Skips unless downloadKilledAfterItsFirstPage started this process with the variable set.
        if (!qEnvironmentVariableIsSet("VMK_TEST_KILL_AFTER_FIRST_PAGE"))
            QSKIP("runs only as the process that the restart test kills");
        auto &container = DependencyContainer::instance();
        // The child opens the database file in the documents folder it inherited, which is the one
        // the parent's test environment uses.
        container.put(std::make_unique<AppDatabase>(DatabaseConnection::forFile(
            QDir(qEnvironmentVariable("VMK_DOCUMENTS_DIR")).filePath(QStringLiteral("app.db")))));
        SyncController controller;
        // Kills the process as soon as progress rises above 0, after the first page is stored.
        connect(&controller, &SyncController::syncProgressChanged, &controller, [&controller] {
            if (controller.syncProgress() > 0)
                ::raise(SIGKILL);
        });
        // The update check builds the full request that the argument-less syncBooks then
        // downloads.
        runTask(controller.checkForSyncUpdate());
        QVERIFY(controller.updateCount() > 0);
        runTask(controller.syncBooks());
        // Reached only if the download ended without any positive progress.
        QFAIL("the download ended before the process was killed");
    }

    void killedBetweenTwoPagesIsCompletedAfterARestart()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        storeBook(controller, "liturgy");
        QList<qint64> ids;
        for (const QString &id : env.serverRows("SELECT DISTINCT response_id FROM liturgy WHERE response_id IS NOT NULL ORDER BY 1"))
            ids.append(id.toLongLong());
        // All of the book's texts are touched, then the first two again so they are the newest.
        QVERIFY(env.server().touch("responses", ids));
        QVERIFY(env.server().touch("responses", ids.mid(0, 2)));
        // Pages of 4 rows, so the child stores four texts before it is killed.
        QVERIFY(env.server().setPageSize(4));

        QVERIFY(downloadKilledAfterItsFirstPage());
        const QString times = QStringLiteral("SELECT response_id, %1 FROM responses ORDER BY response_id");
        const QStringList newest = env.serverRows(times.arg("updated_at"));
        QStringList used;
        // Keeps only the server rows of the touched texts, which are the ones the book uses.
        for (const QString &row : newest) {
            if (ids.contains(row.section('|', 0, 0).toLongLong()))
                used.append(row);
        }
        const QStringList partly = env.rows(times.arg("datetime(updated_at, 'unixepoch', 'localtime')"));
        QCOMPARE(partly.size(), used.size());
        // The first four stored rows, one page's worth, match the server; the rest are not the
        // same as the server's.
        QVERIFY2(partly != used && partly.mid(0, 4) == used.mid(0, 4), "the first page was stored, the rest not");

        // The restart: the stores are read again from disk.
        KeyValueStore::resetAll();
        SessionManager::resetInstance();
        runTask(controller.checkForSyncUpdate());
        // After the restart every touched text is counted again, not just those after the first
        // page.
        QCOMPARE(controller.updateCount(), ids.size());
        runTask(controller.syncBooks());
        QVERIFY(idle(controller));
        QCOMPARE(env.rows(times.arg("datetime(updated_at, 'unixepoch', 'localtime')")), used);
        QCOMPARE(controller.updateCount(), 0);
    }

    // The first start's download of the catalogue and the lectionary, killed once its
    // first page is stored: after the restart the whole tables are asked for again.
    void killedBetweenThePagesOfAFirstDownloadIsCompletedAfterARestart()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        // The rows an empty database waits for. More than 4000 means the default pages of 4000
        // need at least two.
        const qint64 waiting = firstDownloadRows(env);
        QVERIFY2(waiting > 4000, "two pages of 4000 rows");

        // The child finds the database empty, runs the first download and is killed after page 1.
        QVERIFY(downloadKilledAfterItsFirstPage());
        const qint64 readings = env.serverRows("SELECT COUNT(*) FROM internal_readings").value(0).toLongLong();
        // The readings come first, so part of them is stored and part is missing.
        QVERIFY2(env.count("internal_readings") > 0 && env.count("internal_readings") < readings,
                 "the first page was stored, the rest not");

        // The restart: the stores are read again from disk.
        KeyValueStore::resetAll();
        SessionManager::resetInstance();
        runTask(controller.checkForSyncUpdate());
        // After the restart the whole first download is waiting again.
        QCOMPARE(controller.updateCount(), waiting);
        runTask(controller.syncBooks());
        QVERIFY(idle(controller));
        for (const auto &[table, key] : QList<QPair<QString, QString>>{
                 {"book", "id"}, {"internal_readings", "id"}, {"internal_days", "_id"}, {"internal_sundays", "_id"}})
            QCOMPARE(env.rows(storedRowsOf(table, key)), env.serverRows(serverRowsOf(table, key)));
        QCOMPARE(controller.updateCount(), 0);
    }

    // Since the server holds no such row, a whole fetch of the book's sections or
    // texts leaves the line without it; the book still counts as complete.
    void lineNamingWhatTheServerLacksLeavesNoUpdatesWaiting_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("a text the server lacks") << "response_id";
        QTest::newRow("a section the server lacks") << "section";
    }

    void lineNamingWhatTheServerLacksLeavesNoUpdatesWaiting()
    {
        QFETCH(QString, column);
        const bool texts = column == QStringLiteral("response_id");
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        QVERIFY(env.serverExec(QStringLiteral("UPDATE liturgy SET %1 = 999999 WHERE line_id = 7").arg(column)));
        SyncController &controller = env.controller();
        storeBook(controller, "liturgy");

        const std::optional<BookData> liturgy = runTask(env.database().getBookFromId(2));
        QVERIFY(liturgy);
        // The book counts as stored and nothing is waiting, even though one line names a row that
        // never arrived.
        QVERIFY(runTask(isBookPresent(env.database(), UIBook::fromBook(*liturgy))));
        QCOMPARE(controller.updateCount(), 0);
        // The next sync asks for what changed after the book's watermark.
        const auto dateConditionOf = [&controller, texts] {
            const QList<SyncRequest> &request = controller.syncRequest();
            for (const SyncRequest &object : request) {
                if (object.object() == (texts ? QStringLiteral("responses") : QStringLiteral("section")))
                    return QJsonDocument::fromJson(object.toJson()).object().value("filter").toArray().first().toObject().value("logic").toString();
            }
            return QStringLiteral("no request");
        };
        // The book's sections or texts are asked for only after their stored time.
        QCOMPARE(dateConditionOf(), QStringLiteral("AND"));

        // So after a restart.
        KeyValueStore::resetAll();
        SessionManager::resetInstance();
        runTask(controller.checkForSyncUpdate());
        // The restart reads the same state from disk: still nothing waiting, still the time
        // condition.
        QCOMPARE(controller.updateCount(), 0);
        QCOMPARE(dateConditionOf(), QStringLiteral("AND"));

        // Until its lines change: another line now names another one the server lacks.
        QVERIFY(env.serverExec(QStringLiteral("UPDATE liturgy SET %1 = 999998 WHERE line_id = 8").arg(column)));
        QVERIFY(env.server().touch("liturgy", {8}));
        runTask(controller.checkForSyncUpdate());
        QCOMPARE(controller.updateCount(), 1);
        runTask(controller.syncBooks());
        QVERIFY(idle(controller));
        // Changed lines make the book fetch all of its sections or texts again, so more than one
        // row is waiting and the request has no time condition.
        QVERIFY(controller.updateCount() > 1);
        QCOMPARE(dateConditionOf(), QString());
        runTask(controller.syncBooks());
        QVERIFY(idle(controller));
        // The second sync completes the whole fetch, and the book goes back to asking only for
        // changes after its stored time.
        QCOMPARE(controller.updateCount(), 0);
        QCOMPARE(dateConditionOf(), QStringLiteral("AND"));
    }

    // One stored update time that cannot be read: its table or book is asked for as
    // if nothing of it were stored (the server's rows then replace the unreadable
    // ones), every other table as usual.
    void unreadableStoredTimeAsksForItsTableAgain_data()
    {
        QTest::addColumn<QString>("change");  // of the app's database
        QTest::addColumn<QString>("table");   // named by the diagnostic line
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("served");  // the rows then asked for, as the server holds them
        // True when opening the book itself throws FormatError on the unreadable time.
        QTest::addColumn<bool>("refused");    // by the reader (it does not read a line's own time)
        const QString texts = "SELECT response_id, updated_at FROM responses WHERE response_id IN (SELECT response_id FROM liturgy) ORDER BY 1";
        const QString sections = "SELECT id, updated_at FROM section WHERE id IN (SELECT section FROM liturgy) ORDER BY 1";
        const QString lines = "SELECT line_id, updated_at FROM liturgy ORDER BY 1";
        const QString text = "UPDATE responses SET updated_at = %1 WHERE response_id = (SELECT MIN(response_id) FROM book_contents)";
        const QString section = "UPDATE section SET updated_at = %1 WHERE id = (SELECT MIN(section) FROM book_contents)";
        const QString line = "UPDATE book_contents SET updated_at = %1 WHERE line_id = 7";
        // Each row sets one stored updated_at to a value that cannot be read as a time: an
        // out-of-range number, bytes, a float, or text.
        QTest::newRow("a text's time out of range") << text.arg("100000000000000000") << "responses" << "response_id" << texts << true;
        QTest::newRow("a text's time as bytes") << text.arg("X'0102'") << "responses" << "response_id" << texts << true;
        QTest::newRow("a section's time of 1e17") << section.arg("1e17") << "section" << "id" << sections << true;
        QTest::newRow("a section's time as a word") << section.arg("'noon'") << "section" << "id" << sections << true;
        QTest::newRow("a line's own time out of range") << line.arg("100000000000000000") << "liturgy" << "line_id" << lines << false;
        QTest::newRow("a line's own time as a word") << line.arg("'yesterday'") << "liturgy" << "line_id" << lines << false;
        QTest::newRow("a lectionary table's time as bytes")
            << "UPDATE internal_sundays SET updated_at = X'00' WHERE _id = (SELECT MIN(_id) FROM internal_sundays)"
            << "internal_sundays" << "_id" << "SELECT _id, updated_at FROM internal_sundays ORDER BY 1" << false;
    }

    void unreadableStoredTimeAsksForItsTableAgain()
    {
        QFETCH(QString, change);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, served);
        QFETCH(bool, refused);
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        storeBook(controller, "liturgy");
        QCOMPARE(controller.updateCount(), 0);
        const std::optional<BookData> liturgy = runTask(env.database().getBookFromId(2));
        QVERIFY(liturgy);
        const UIBook book = UIBook::fromBook(*liturgy);

        runTask(env.database().connection().execute(change));
        // Only the lectionary row changes a table that is not part of the book.
        const bool ofTheBook = table != QStringLiteral("internal_sundays");
        // For texts and sections, the book store refuses to open while the time cannot be read.
        if (refused)
            VMK_EXPECT_THROW(runTask(openBookStore(env.database(), book)), FormatError);
        // Another table changed on the server meanwhile, asked for as usual.
        const qint64 day = env.serverRows("SELECT MIN(_id) FROM internal_days").value(0).toLongLong();
        QVERIFY(env.server().touch("internal_days", {day}));
        runTask(controller.checkForSyncUpdate());
        const QStringList rows = env.serverRows(served);
        // The affected table is requested whole, which gives served's row count, plus the one
        // changed day.
        QCOMPARE(controller.updateCount(), rows.size() + 1);
        // The unreadable time is reported once, naming its table, and neither request builder logs
        // an error.
        const QString named = QStringLiteral("A stored update time of %1 cannot be read").arg(table);
        QCOMPARE(env.diagnosticsStartingWith(named).size(), 1);
        QVERIFY2(env.diagnosticsStartingWith("getSyncRequest Error").isEmpty(), qPrintable(env.diagnostics().join('\n')));
        QVERIFY2(env.diagnosticsStartingWith("Error in getBookContentsSyncForBooks").isEmpty(),
                 qPrintable(env.diagnostics().join('\n')));

        // One download: the server's rows replace the unreadable one.
        runTask(controller.syncBooks());
        QVERIFY(idle(controller));
        // The liturgy's own lines live in book_contents under book_id 2; other tables are read
        // under their own names.
        const QString storedRows = QStringLiteral("SELECT %1, datetime(updated_at, 'unixepoch', 'localtime') FROM %2%3 ORDER BY 1")
                                       .arg(key, ofTheBook && key == QStringLiteral("line_id") ? QStringLiteral("book_contents") : table,
                                            key == QStringLiteral("line_id") ? QStringLiteral(" WHERE book_id = 2") : QString());
        QCOMPARE(env.rows(storedRows), rows);
        QCOMPARE(env.rows(storedRowsOf("internal_days", "_id")), env.serverRows(serverRowsOf("internal_days", "_id")));
        // Once the server's rows replace the unreadable time, the book opens and counts as stored.
        if (ofTheBook) {
            const OpenedBook opened = runTask(openBookStore(env.database(), book));
            QVERIFY(opened.store);
            QVERIFY(opened.present);
        }
        QCOMPARE(controller.updateCount(), 0);
        // The times are readable again: nothing more to say.
        QCOMPARE(env.diagnosticsStartingWith(named).size(), 1);
    }

    void pendingUpdateCount()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        // The spy counts each change of the count, not each check.
        QSignalSpy counted(&controller, &SyncController::updateCountChanged);
        // An empty database is "behind" by the catalogue and the lectionary tables.
        runTask(controller.checkForSyncUpdate());
        const qint64 expected = env.serverRows("SELECT (SELECT COUNT(*) FROM book) + (SELECT COUNT(*) FROM internal_days)"
                                               " + (SELECT COUNT(*) FROM internal_readings) + (SELECT COUNT(*) FROM internal_sundays)")
                                    .value(0)
                                    .toLongLong();
        QCOMPARE(controller.updateCount(), expected);
        // A single emission, although the check moved the count from 0 to expected.
        QCOMPARE(counted.size(), 1);
        QCOMPARE(env.diagnosticsStartingWith("# of updates from sync request: "),
                 QStringList{QStringLiteral("# of updates from sync request: %1").arg(expected)});
        // An empty database asks for four objects: the catalogue and the three lectionary tables.
        QCOMPARE(controller.syncRequest().size(), 4);

        // A count answer without "total" leaves the count alone.
        SampleServer::Fault fault;
        // A 500 answer to the count request has no "total", so the count keeps its old value and
        // nothing is emitted.
        fault.fault = "status500";
        fault.kind = "count";
        QVERIFY(env.server().setFault(fault));
        runTask(controller.checkForSyncUpdate());
        QCOMPARE(controller.updateCount(), expected);
        QCOMPARE(counted.size(), 1);
    }

    void downloadOfNoBooksSendsAnEmptyBody()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        Published published(&controller);
        // An empty list of books still sends one data request, whose request array is empty.
        runTask(controller.downloadBooks({}));
        QVERIFY(idle(controller));
        const QList<QJsonObject> data = env.dataRequests();
        QCOMPARE(data.size(), 1);
        QCOMPARE(data.first().value("sync").toObject().value("request").toArray(), QJsonArray());
        // Nothing selected: no pages, which counts as done.
        QCOMPARE(data.first().value("pages").toInt(), 0);
        // A job with no pages publishes progress 1, as if finished, and ends with a success
        // snackbar.
        QVERIFY2(published.log.contains("progress=1.000"), qPrintable(published.log.join(' ')));
        QCOMPARE(env.snackbarTitles(), QStringList{"Download complete"});
    }

    // ---------------------------------------------------------------- failures

    void failedPageFailsOnlyItsJob_data()
    {
        QTest::addColumn<QString>("fault");
        // Faults covering wrong status codes, bodies that are not the expected JSON object, a
        // wrong value type, a broken gzip body and a dropped connection.
        for (const char *name : {"status500", "status201", "not_json", "json_array", "wrong_type", "bad_gzip", "drop"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void failedPageFailsOnlyItsJob()
    {
        QFETCH(QString, fault);
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        env.server().setPageSize(20); // liturgy: lines 1-20, 21-40, then the rest
        QVERIFY(env.server().setFault(faultOnPage(fault, 2)));
        env.navigation().snackbars.clear();

        // The liturgy job fails on its page 2 and keeps the 20 lines of page 1.
        Pending failing(controller.syncBooks(runTask(controller.getBookContentsSyncForBooks({"liturgy"}))));
        // The Sundays: 4 pages of 20, never a page 2 fault once the first job has failed.
        const QList<SyncRequest> sundays{runTask(controller.getInternalTablesSync()).last()};
        Pending next(controller.syncBooks(sundays, SyncStatus::downloadingReadings));
        QVERIFY(failing.wait());
        QVERIFY(!failing.succeeded());
        // The fault is cleared only after the first job has failed, so the second job's pages all
        // arrive.
        QVERIFY(env.server().clearFault());
        QVERIFY(next.wait());
        QVERIFY2(next.succeeded(), qPrintable(next.error()));
        QVERIFY(idle(controller));

        QCOMPARE(env.count("book_contents"), 20);
        QCOMPARE(env.count("internal_sundays"), env.serverRows("SELECT COUNT(*) FROM internal_sundays").value(0).toLongLong());
        // Each job ends with its own snackbar: an error for the failed one and success for the
        // next.
        QCOMPARE(env.snackbarTitles(), (QStringList{"Error Downloading Book", "Download complete"}));
        QCOMPARE(env.diagnosticsStartingWith("An error occurred requesting sync: ").size(), 1);
        QCOMPARE(controller.currentSyncStatus(), SyncStatus::done);
        QCOMPARE(controller.syncProgress(), 0.0);
        // Both jobs have left the queue; the failure of one did not block the other.
        QVERIFY(controller.syncQueue().isEmpty());
    }

    // Without its record on disk a download cut off by a crash could not be told
    // from a finished one: it does not start. A file where the documents folder
    // should be refuses the write even to a process that may write anywhere.
    void unwritableStoreFailsTheDownloadBeforeItsFirstPage()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        // A plain file is created where the documents folder should be, and the documents variable
        // is pointed at it.
        const QString blocked = QDir(env.documentsFolder()).filePath(QStringLiteral("documents"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("VMK_DOCUMENTS_DIR", blocked.toUtf8());
        // The stores are dropped so the next write goes to the blocked path.
        KeyValueStore::resetAll();
        SyncController &controller = env.controller();

        Pending refused(controller.syncBooks(runTask(controller.getBookSync())));
        QVERIFY(refused.wait());
        QVERIFY(!refused.succeeded());
        // The job fails with "could not write" before it asks for any page.
        QVERIFY2(refused.error().contains(QStringLiteral("could not write")), qPrintable(refused.error()));
        QVERIFY(idle(controller));
        QCOMPARE(env.diagnosticsStartingWith("An error occurred requesting sync: "),
                 QStringList{QStringLiteral("An error occurred requesting sync: ") + refused.error()});
        QCOMPARE(env.snackbarTitles(), QStringList{QStringLiteral("Error Downloading Book")});
        // No data request reached the server and no catalogue row was stored.
        QVERIFY(env.dataRequests().isEmpty());
        QCOMPARE(env.count("book"), 0);

        // Once the folder can be written, the same download tried again writes its
        // record (nothing new to note, so only a write of what failed) and goes on.
        QVERIFY(QFile::remove(blocked));
        // The file is replaced by a real folder at the same path.
        QVERIFY(QDir().mkpath(blocked));
        runTask(controller.syncBooks(runTask(controller.getBookSync())));
        QVERIFY(idle(controller));
        QCOMPARE(env.rows("SELECT id, \"table\", lines FROM book ORDER BY id"),
                 env.serverRows("SELECT id, \"table\", lines FROM book ORDER BY id"));
        // The record is now written as appData.json inside the folder.
        QVERIFY(QFile::exists(QDir(blocked).filePath(QStringLiteral("appData.json"))));
        // Restores the documents folder for the rest of the environment's teardown.
        qputenv("VMK_DOCUMENTS_DIR", env.documentsFolder().toUtf8());
    }

    void goneServerFailsEveryJobAndTheQueueStillEnds()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        // With the server stopped, every request fails at the connection.
        env.server().stop();
        // Both jobs are queued before either ends, and each fails on its own.
        Pending first(controller.syncBooks(runTask(controller.getBookSync())));
        Pending second(controller.syncBooks(runTask(controller.getInternalTablesSync()), SyncStatus::downloadingReadings));
        QVERIFY(first.wait());
        QVERIFY(second.wait());
        QVERIFY(!first.succeeded());
        QVERIFY(!second.succeeded());
        QVERIFY(idle(controller));
        // The queue still ends and the status rests at done.
        QCOMPARE(controller.currentSyncStatus(), SyncStatus::done);
        QCOMPARE(env.snackbarTitles(), (QStringList{"Error Downloading Book", "Error Downloading Book"}));
        // downloadBooks and the update check report and end normally.
        runTask(controller.downloadBooks({"liturgy"}));
        QVERIFY(idle(controller));
        runTask(controller.checkForSyncUpdate());
        QCOMPARE(env.diagnosticsStartingWith("An error occurred downloading books ").size(), 1);
        QCOMPARE(controller.updateCount(), 0);
    }

    // ---------------------------------------------------------------- what is published

    void publishedSequenceOfTwoJobs()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        runTask(controller.checkForSyncUpdate());
        env.server().setPageSize(17);
        // A: the catalogue again, 6 rows in one page; B: the liturgy's 50 lines in 3.
        const QList<SyncRequest> a{SyncRequest("book", runTask(controller.getBookSync()).first().fields())};
        // Job B fetches the liturgy's 50 lines in pages of 17, 17 and 16, so its progress steps
        // are 1/3, 2/3 and 1.
        const QList<SyncRequest> b = runTask(controller.getBookContentsSyncForBooks({"liturgy"}));

        Published published(&controller);
        // Both jobs are queued before either runs, each with its own status.
        Pending jobA(controller.syncBooks(a, SyncStatus::downloadingReadings));
        Pending jobB(controller.syncBooks(b, SyncStatus::downloadingBooks));
        QVERIFY(jobA.wait());
        QVERIFY(jobB.wait());
        QVERIFY(jobA.succeeded());
        QVERIFY(jobB.succeeded());
        QVERIFY(idle(controller));

        // The expected log in order: "syncing" and the request change appear once for the whole
        // queue; each page publishes its progress; each job ends by resetting progress to 0.
        const QStringList expected{
            // A starts
            "status=downloadingReadings", "syncing=1", "updated",
            // A's one page, then its end
            "progress=1.000", "progress=0.000", "updated",
            // B starts, its pages 1, 2, 3, its end
            "status=downloadingBooks", "updated",
            "progress=0.333", "progress=0.667", "updated", "progress=1.000", "updated",
            "progress=0.000", "updated",
            // the count answer
            "request", QStringLiteral("updates=%1").arg(controller.updateCount()), "updated",
            // final
            "syncing=0", "status=done", "updated"};
        QCOMPARE(published.log.join(' '), expected.join(' '));
        // The first snackbar comes from downloadCatalogue; the two after it are the jobs A and B.
        QCOMPARE(env.snackbarTitles().mid(1), (QStringList{"Download complete", "Download complete"}));
    }

    // ---------------------------------------------------------------- the queue's edges

    void jobQueuedDuringTheFinalStepsStillRuns()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        std::unique_ptr<Pending> late;
        // The full request is stored while the final steps run.
        connect(&controller, &SyncController::syncRequestChanged, &controller, [&] {
            if (!late)
                late = std::make_unique<Pending>(controller.syncBooks(
                    {SyncRequest("internal_sundays", {"_id", "Month", "Week", "updated_at"})}, SyncStatus::downloadingReadings));
        });
        runTask(controller.syncBooks(runTask(controller.getBookSync())));
        QVERIFY(idle(controller));
        // The late job ran to completion and stored the Sundays, and the queue still ended at
        // done.
        QVERIFY(late);
        QVERIFY(late->wait());
        QVERIFY2(late->succeeded(), qPrintable(late->error()));
        QVERIFY(idle(controller));
        QVERIFY(env.count("internal_sundays") > 0);
        QCOMPARE(controller.currentSyncStatus(), SyncStatus::done);
    }

    void answerWithNoPagesEndsTheJob()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        Published published(&controller);
        // Nothing changed since the catalogue's watermark.
        runTask(controller.syncBooks(runTask(controller.getBookSync())));
        QVERIFY(idle(controller));
        QCOMPARE(env.dataRequests().last().value("pages").toInt(), 0);
        // A job with no pages publishes progress 1, then 0.
        QCOMPARE(published.log.filter("progress"), (QStringList{"progress=1.000", "progress=0.000"}));
    }

    void lectionaryDownloadJoinsTheQueuedOne()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        // A lectionary job is queued; a second lectionary download started right after joins it
        // instead of adding another.
        Pending queued(controller.syncBooks(runTask(controller.getInternalTablesSync()), SyncStatus::downloadingReadings));
        Pending joined(controller.downloadInternalTables());
        // A single queued job serves both callers.
        QCOMPARE(controller.syncQueue().size(), 1);
        QVERIFY(joined.wait());
        QVERIFY(queued.succeeded());
        QVERIFY(joined.succeeded());
        QVERIFY(idle(controller));
        const QList<QJsonObject> data = env.dataRequests();
        // The number of data requests equals the reported page count, so the lectionary was
        // downloaded once, not twice.
        QCOMPARE(data.size(), data.first().value("pages").toInt());
    }

    void resetStopsTheRunningJobAndFailsTheWaitingOnes()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        // Pages of 10, with page 2 held back by 600 ms so a reset can land between pages 1 and 2.
        env.server().setPageSize(10);
        SampleServer::Fault slow = faultOnPage("delay", 2);
        slow.delayMs = 600;
        QVERIFY(env.server().setFault(slow));

        Pending running(controller.syncBooks(runTask(controller.getBookContentsSyncForBooks({"liturgy"}))));
        Pending waiting(controller.syncBooks(runTask(controller.getInternalTablesSync()), SyncStatus::downloadingReadings));
        // Page 1 is stored, page 2 is on its way.
        QVERIFY(QTest::qWaitFor([&] { return controller.syncProgress() > 0; }));
        // The reset empties the queue and returns progress and status to their idle values at
        // once, without waiting for the running job.
        controller.reset();
        QVERIFY(controller.syncQueue().isEmpty());
        QCOMPARE(controller.syncProgress(), 0.0);
        QCOMPARE(controller.currentSyncStatus(), SyncStatus::done);
        QVERIFY(running.wait());
        QVERIFY(waiting.wait());
        // Both the running job and the waiting job fail.
        QVERIFY(!running.succeeded());
        QVERIFY(!waiting.succeeded());

        // A job queued after the reset runs once the stopped one has ended.
        QVERIFY(env.server().clearFault());
        QVERIFY(env.server().setPageSize(0));
        // A job queued after the reset still runs and succeeds.
        Pending after(controller.syncBooks(runTask(controller.getInternalTablesSync()), SyncStatus::downloadingReadings));
        QVERIFY(after.wait());
        QVERIFY2(after.succeeded(), qPrintable(after.error()));
        QVERIFY(idle(controller));
        QVERIFY(idle(controller));
        // What the stopped job fetched after the reset was not kept.
        QCOMPARE(env.count("book_contents"), 10);
        QVERIFY(env.count("internal_days") > 0);
        // A reset does not show the error snackbar for the jobs it ended.
        QVERIFY(!env.snackbarTitles().contains("Error Downloading Book"));
    }

    void controllerDroppedWithItsRouteEndsItsJobs()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SampleServer::Fault slow;
        slow.fault = "delay";
        // A delay with no page set, so the answer arrives after the route is gone.
        slow.delayMs = 400;
        QVERIFY(env.server().setFault(slow));
        auto &container = DependencyContainer::instance();
        // The controller is built lazily by the container and bound to the current route "/".
        container.lazyPut<SyncController>([] { return new SyncController; });
        container.setCurrentRoute("/");
        QPointer<SyncController> controller = container.find<SyncController>();
        Pending job(controller->syncBooks(runTask(controller->getBookSync())));
        // Removing the route drops the controller while its job is still waiting for the answer.
        container.routeRemoved("/");
        container.setCurrentRoute(QString());
        QVERIFY(job.wait());
        QVERIFY(!job.succeeded());
        // The QPointer turns null once the controller is deleted.
        QVERIFY(QTest::qWaitFor([&] { return controller.isNull(); }));
        // The answer still arrives later; nothing may touch the dropped controller.
        // The client lets go of a reply once whoever awaited its answer has resumed.
        QTRY_VERIFY(QCoreApplication::instance()->findChildren<QNetworkReply *>().isEmpty());
        // The controller is no longer registered with the container.
        QVERIFY(!container.isRegistered<SyncController>());
    }

    // ---------------------------------------------------------------- storing an answer

    void answerRowsAreGroupedByTable()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        // Rows without an object, without data, or that are not objects at all are passed over.
        // The others are stored by the table they name.
        const QJsonArray rows = QJsonDocument::fromJson(R"([
            {"object": "liturgy", "data": {"line_id": 1, "section": 101, "updated_at": "2024-09-11 08:00:00"}},
            {"object": "section", "data": {"id": 101, "english": "A", "updated_at": "2024-09-11 08:00:00"}},
            {"data": {"id": 5}},
            {"object": "section"},
            42,
            {"object": "liturgy", "data": {"line_id": 2, "section": 101, "updated_at": "2024-09-11 08:00:00"}}
        ])").array();
        runTask(controller.parseAndLoadResponse(rows));
        // The liturgy's lines go to book_contents under book id 2, and the rows before and after
        // the bad entries are both kept.
        QCOMPARE(env.rows("SELECT book_id, line_id, section FROM book_contents ORDER BY line_id"),
                 (QStringList{"2|1|101", "2|2|101"}));
        QCOMPARE(env.rows("SELECT id, english FROM section"), QStringList{"101|A"});
    }

    void linesOfSeveralBooksWithOtherColumnsShareAPage()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        downloadCatalogue(controller);
        // "download all": the Bible's lines carry chapter and verse, the others do not.
        const QJsonArray rows = QJsonDocument::fromJson(R"([
            {"object": "liturgy", "data": {"line_id": 1, "section": 101, "updated_at": "2024-09-11 08:00:00"}},
            {"object": "bible", "data": {"line_id": 7, "section": 666, "chapter": 3, "verse": 16, "updated_at": "2024-09-11 08:00:00"}},
            {"object": "liturgy", "data": {"line_id": 2, "section": 101, "updated_at": "2024-09-11 08:00:00"}},
            {"object": "agpeya", "data": {"line_id": 1, "subsection": 4, "section": 5, "updated_at": "2024-09-11 08:00:00"}}
        ])").array();
        runTask(controller.parseAndLoadResponse(rows));
        // Columns a row lacks become 0 for subsection and NULL for chapter and verse. The agpeya
        // is book 1, the liturgy 2 and the Bible 18.
        QCOMPARE(env.rows("SELECT book_id, line_id, section, subsection, chapter, verse FROM book_contents ORDER BY book_id, line_id"),
                 (QStringList{"1|1|5|4|NULL|NULL", "2|1|101|0|NULL|NULL", "2|2|101|0|NULL|NULL", "18|7|666|0|3|16"}));
    }

    void rowsOfOneTableShareOneTransaction()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        QJsonArray rows;
        // 2500 section rows in one answer are all stored.
        for (int i = 1; i <= 2500; ++i)
            rows.append(QJsonObject{{"object", "section"}, {"data", QJsonObject{{"id", i}, {"english", "s"}}}});
        runTask(controller.parseAndLoadResponse(rows));
        QCOMPARE(env.count("section"), 2500);

        // A bad row in the third slice rolls back the first two of the same table,
        // but not the table stored before it.
        QJsonArray bad;
        // The subsection row comes before every section row, so its table is stored first.
        bad.append(QJsonObject{{"object", "subsection"}, {"data", QJsonObject{{"id", 1}, {"english", "x"}}}});
        for (int i = 3001; i <= 5500; ++i)
            bad.append(QJsonObject{{"object", "section"}, {"data", QJsonObject{{"id", i}, {"english", "s"}}}});
        // bad[0] is the subsection row, so index 2400 is the 2400th section row. The unknown
        // column makes the store fail.
        bad[2400] = QJsonObject{{"object", "section"}, {"data", QJsonObject{{"id", 9999}, {"no_such_column", "s"}}}};
        VMK_EXPECT_THROW(runTask(controller.parseAndLoadResponse(bad)), std::exception);
        // The subsection, stored before the failing table, is kept, and none of the new sections
        // 3001 to 5500 is.
        QCOMPARE(env.count("subsection"), 1);
        QCOMPARE(env.count("section"), 2500);
    }

    void malformedRowFailsThePageBeforeAnythingIsStored_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("object not text") << QByteArray(R"({"object": 5, "data": {"id": 1}})");
        QTest::newRow("data not an object") << QByteArray(R"({"object": "section", "data": [1]})");
        QTest::newRow("unknown table") << QByteArray(R"({"object": "no_such_table", "data": {"id": 1}})");
        // A hostile answer: far more keys than the table has columns.
        const auto wide = [](const QByteArray &object, int keys) {
            QByteArray row = "{\"object\": \"" + object + "\", \"data\": {\"id\": 1";
            for (int i = 0; i < keys; ++i)
                row += ", \"c" + QByteArray::number(i) + "\": " + QByteArray::number(i);
            return row + "}}";
        };
        QTest::newRow("20,000 keys for a section") << wide("section", 20000);
        QTest::newRow("20,000 keys for a table that is none") << wide("no_such_table", 20000);
        QTest::newRow("one key more than the section's columns") << wide("section", 18);
    }

    void malformedRowFailsThePageBeforeAnythingIsStored()
    {
        QFETCH(QByteArray, row);
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        SyncController &controller = env.controller();
        QJsonArray rows;
        // A valid texts row comes first, so the test can show whether anything was stored before
        // the failure.
        rows.append(QJsonObject{{"object", "responses"}, {"data", QJsonObject{{"response_id", 1}}}});
        rows.append(QJsonDocument::fromJson(row).object());
        // Only the unknown table fails at its own turn, after the texts row has been stored.
        const bool storesFirst = QByteArray(QTest::currentDataTag()) == "unknown table";
        VMK_EXPECT_THROW(runTask(controller.parseAndLoadResponse(rows)), std::exception);
        // For the rows with too many keys, a second attempt fails again, with FormatError.
        if (QByteArray(QTest::currentDataTag()).contains("keys"))
            VMK_EXPECT_THROW(runTask(controller.parseAndLoadResponse(rows)), FormatError);
        // A name that is no table fails only at its own table's turn.
        QCOMPARE(env.count("responses"), storesFirst ? 1 : 0);
    }

    // ---------------------------------------------------------------- end to end

    void whatTheScreensDoFillsTheDatabase()
    {
        SyncTestEnvironment env;
        QVERIFY2(env.isReady(), qPrintable(env.problem()));
        runTask(CopticCalendarHelper::instance().init());
        auto &container = DependencyContainer::instance();
        container.lazyPut<SyncController>([] { return new SyncController; });
        SyncController *controller = container.find<SyncController>();
        AppDatabase &db = env.database();

        // The home screen on an empty database.
        const std::optional<qint64> books = runTask(db.getBookCount().getSingleOrNull());
        if (!books || *books == 0)
            runTask(controller->syncBooks(runTask(controller->getBookSync())));
        QVERIFY(idle(*controller));
        bool present = true;
        // All three lectionary tables are checked, and the download is started only if any of them
        // is missing.
        for (const QString table : {"internal_days", "internal_sundays", "internal_readings"})
            present = runTask(db.isTablePresent(table)) && present;
        if (!present)
            runTask(controller->downloadInternalTables());
        QVERIFY(idle(*controller));
        // The reader opens a book that is not stored.
        runTask(controller->downloadBooks({"agpeya"}));
        QVERIFY(idle(*controller));
        // The refresh.
        runTask(controller->checkForSyncUpdate());

        // The stored catalogue, lectionary and agpeya rows match the server. The agpeya's lines
        // are stored under book id 1.
        QCOMPARE(env.rows("SELECT id, \"table\", lines, english, released FROM book ORDER BY id"),
                 env.serverRows("SELECT id, \"table\", lines, english, released FROM book ORDER BY id"));
        QCOMPARE(env.rows("SELECT id, KataType, DayID, BookID, StartChapter, StartVerse FROM internal_readings ORDER BY id"),
                 env.serverRows("SELECT id, KataType, DayID, BookID, StartChapter, StartVerse FROM internal_readings ORDER BY id"));
        QCOMPARE(env.rows("SELECT _id, Month, Week FROM internal_sundays ORDER BY _id"),
                 env.serverRows("SELECT _id, Month, Week FROM internal_sundays ORDER BY _id"));
        QCOMPARE(env.count("internal_days"), env.serverRows("SELECT COUNT(*) FROM internal_days").value(0).toLongLong());
        QCOMPARE(env.rows("SELECT book_id, line_id, response_id, role, season, section, subsection FROM book_contents ORDER BY line_id"),
                 env.serverRows("SELECT 1, line_id, response_id, role, season, section, subsection FROM agpeya ORDER BY line_id"));
        QCOMPARE(env.rows("SELECT id, english, arabic, coptic, is_collapsed FROM section ORDER BY id"),
                 env.serverRows("SELECT id, english, arabic, coptic, is_collapsed FROM section WHERE id IN (SELECT section FROM agpeya) ORDER BY id"));
        QCOMPARE(env.rows("SELECT response_id, english, arabic, coptic, bible_reference FROM responses ORDER BY response_id"),
                 env.serverRows("SELECT response_id, english, arabic, coptic, bible_reference FROM responses WHERE response_id IN (SELECT response_id FROM agpeya) ORDER BY response_id"));
        // The agpeya's lines name no subsection row, so none is fetched.
        QCOMPARE(env.count("subsection"), 0);
        // After the refresh nothing is waiting, no job is running and no error was logged.
        QCOMPARE(controller->updateCount(), 0);
        QVERIFY(!controller->isSyncing());
        QVERIFY2(env.diagnosticsStartingWith("An error").isEmpty(), qPrintable(env.diagnostics().join('\n')));
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestSyncController)
#include "tst_sync_controller.moc"
