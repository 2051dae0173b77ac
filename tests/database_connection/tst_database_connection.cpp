#include "common/coro_test.h"
#include "database/connection/database_connection.h"
#include "database/connection/database_error.h"
#include "database/connection/migration_strategy.h"
#include "database/connection/sql_executor.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Records, in order, which hooks the connection calls, and creates the table t that the other
// tests write to.
class RecordingStrategy : public MigrationStrategy
{
public:
    int schemaVersion() const override { return 3; }
    void onCreate(SqlExecutor &db) override
    {
        calls << "create";
        db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    }
    // Only records; a new file, and a reopen at the same version 3, never call it in these tests.
    void onUpgrade(SqlExecutor &db, int from, int to) override { calls << QString("upgrade %1 %2").arg(from).arg(to); }
    void beforeOpen(SqlExecutor &db) override
    {
        calls << "beforeOpen";
        db.execute("PRAGMA foreign_keys = ON");
    }
    // Shared through a shared_ptr across connections in one test, so it is cleared between phases.
    QStringList calls;
};

QCoro::Task<QList<qint64>> interleaved(DatabaseConnection *db)
{
    // Three callers issue statements without waiting for each other; a fourth
    // opens a transaction in the middle. Every statement must see the ones issued
    // before it and none issued after.
    std::vector<QCoro::Task<qint64>> pending;
    // Each call starts its work when made and is only awaited below, since QCoro tasks start
    // eagerly.
    pending.push_back(db->execute("INSERT INTO t (id, v) VALUES (1, 'a')"));
    // The body's two inserts run as one unit, between the insert issued before it and the update
    // issued after it.
    auto tx = db->transaction([](DatabaseTransaction &t) -> QCoro::Task<void> {
        co_await t.execute("INSERT INTO t (id, v) VALUES (2, 'b')");
        co_await t.execute("INSERT INTO t (id, v) VALUES (3, 'c')");
    });
    // Issued after the transaction, so it must change ids 1 to 3.
    pending.push_back(db->execute("UPDATE t SET v = v || '!'"));
    // Issued after the update, so all three rows already end in '!'.
    auto count = db->select("SELECT COUNT(*) AS n FROM t WHERE v LIKE '%!'");
    QList<qint64> results;
    // Awaiting in issue order collects each statement's count of changed rows.
    for (auto &task : pending)
        results << co_await std::move(task);
    // The transaction has no value; awaiting it passes on any error.
    co_await std::move(tx);
    const ResultSet rs = co_await std::move(count);
    results << rs.row(0).value("n").toLongLong();
    co_return results;
}

}

class TestDatabaseConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWithStrategyOnFirstStatement();
    void statementsRunInIssueOrder();
    void failedTransactionRollsBackAndPassesErrorOn();
    void valuesBindAndReadBack();
    void unbindableValueFails();
    void fallsBackToSecondLibraryName();
    void openFailureFailsEveryStatement();
};

void TestDatabaseConnection::opensWithStrategyOnFirstStatement()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("app.db");
    auto strategy = std::make_shared<RecordingStrategy>();
    {
        // Nothing on disk before the first statement. A connection's end waits for
        // its worker to finish what it was given, so one that ran no statement has
        // had every chance to open the file.
        auto unused = DatabaseConnection::forFile(path);
        // Setting a strategy alone opens nothing.
        unused->setMigrationStrategy(strategy);
    }
    QVERIFY(!QFile::exists(path));
    QVERIFY(strategy->calls.isEmpty());
    {
        auto db = DatabaseConnection::forFile(path);
        db->setMigrationStrategy(strategy);
        // The first statement on a fresh path creates the file: onCreate, then beforeOpen, and the
        // insert relies on t from onCreate.
        runTask(db->execute("INSERT INTO t (v) VALUES ('x')"));
        QCOMPARE(strategy->calls, QStringList({"create", "beforeOpen"}));
        // The connection stored schemaVersion() in the file.
        const ResultSet rs = runTask(db->select("PRAGMA user_version"));
        QCOMPARE(rs.row(0).at(0).toInt(), 3);
        const ResultSet fk = runTask(db->select("PRAGMA foreign_keys"));
        QCOMPARE(fk.row(0).at(0).toInt(), 1);
    }
    strategy->calls.clear();
    // An existing file at version 3 gets neither create nor upgrade, only beforeOpen.
    auto again = DatabaseConnection::forFile(path);
    again->setMigrationStrategy(strategy);
    runTask(again->select("SELECT 1"));
    QCOMPARE(strategy->calls, QStringList({"beforeOpen"}));
}

void TestDatabaseConnection::statementsRunInIssueOrder()
{
    QTemporaryDir dir;
    auto db = DatabaseConnection::forFile(dir.filePath("app.db"));
    db->setMigrationStrategy(std::make_shared<RecordingStrategy>());
    // runTask finishes the coroutine before returning, so db outlives every statement it issues.
    const QList<qint64> results = runTask(interleaved(db.get()));
    // The insert changed 1 row; the update, issued after the transaction, saw all 3.
    QCOMPARE(results, QList<qint64>({1, 3, 3}));
}

void TestDatabaseConnection::failedTransactionRollsBackAndPassesErrorOn()
{
    QTemporaryDir dir;
    auto db = DatabaseConnection::forFile(dir.filePath("app.db"));
    db->setMigrationStrategy(std::make_shared<RecordingStrategy>());
    // The row that must survive the failed transaction.
    runTask(db->execute("INSERT INTO t (id, v) VALUES (1, 'kept')"));
    QString message;
    try {
        runTask(db->transaction([](DatabaseTransaction &t) -> QCoro::Task<void> {
            // This delete succeeds inside the transaction and is undone when the next statement
            // fails.
            co_await t.execute("DELETE FROM t");
            co_await t.execute("DELETE FROM no_such_table");
        }));
    } catch (const DatabaseError &e) {
        // The DatabaseError carries SQLite's own message.
        message = e.message();
    }
    QVERIFY2(message.contains("no such table"), qPrintable(message));
    const ResultSet rs = runTask(db->select("SELECT v FROM t"));
    // The rollback brought the row back.
    QCOMPARE(rs.size(), 1);
    QCOMPARE(rs.row(0).value("v").toString(), QString("kept"));
    // The connection is usable again after the rollback.
    QCOMPARE(runTask(db->execute("UPDATE t SET v = 'ok'")), qint64(1));
}

void TestDatabaseConnection::valuesBindAndReadBack()
{
    QTemporaryDir dir;
    auto db = DatabaseConnection::forFile(dir.filePath("app.db"));
    // Positional binds of an integer beyond 32 bits, a double, non-Latin text, a null and a bool.
    const ResultSet rs = runTask(db->select("SELECT ?1 AS i, ?2 AS r, ?3 AS s, ?4 AS n, ?5 AS b",
                                            {qint64(1) << 40, 2.5, QString("\u2c80\u0627"), QVariant(), true}));
    const auto row = rs.row(0);
    QCOMPARE(row.value("i").toLongLong(), qint64(1) << 40);
    QCOMPARE(row.value("r").toDouble(), 2.5);
    QCOMPARE(row.value("s").toString(), QString("\u2c80\u0627"));
    QVERIFY(row.value("n").isNull());
    // The bool comes back as the integer 1.
    QCOMPARE(row.value("b").toLongLong(), qint64(1));
    // An unknown column reads as null and contains() is false; neither is an error.
    QVERIFY(row.value("missing").isNull());
    QVERIFY(!row.contains("missing"));
}

void TestDatabaseConnection::unbindableValueFails()
{
    QTemporaryDir dir;
    auto db = DatabaseConnection::forFile(dir.filePath("app.db"));
    // A list or a map cannot be bound, so the statement fails with DatabaseError.
    VMK_EXPECT_THROW(runTask(db->select("SELECT ?1", {QVariantList{1, 2}})), DatabaseError);
    VMK_EXPECT_THROW(runTask(db->select("SELECT ?1", {QVariantMap{{"a", 1}}})), DatabaseError);
    // A failed bind leaves the connection usable.
    QCOMPARE(runTask(db->select("SELECT 1")).size(), 1);
}

void TestDatabaseConnection::fallsBackToSecondLibraryName()
{
    QTemporaryDir dir;
    // Names are tried in order until one loads; libraryName reports the one in use.
    auto db = DatabaseConnection::forFile(dir.filePath("app.db"), {"libno-such-sqlite.so", "libsqlite3.so.0"});
    // Loading happens at the first statement.
    runTask(db->select("SELECT 1"));
    QCOMPARE(db->libraryName(), QString("libsqlite3.so.0"));
}

void TestDatabaseConnection::openFailureFailsEveryStatement()
{
    QTemporaryDir dir;
    // When no name loads, select and execute both fail.
    auto db = DatabaseConnection::forFile(dir.filePath("app.db"), {"libno-such-sqlite.so", "libnor-this.so"});
    VMK_EXPECT_THROW(runTask(db->select("SELECT 1")), DatabaseError);
    VMK_EXPECT_THROW(runTask(db->execute("SELECT 1")), DatabaseError);
    // A path whose folders do not exist fails too; no parent directories are made.
    auto unopenable = DatabaseConnection::forFile(dir.filePath("missing-folder/x/app.db"));
    VMK_EXPECT_THROW(runTask(unopenable->select("SELECT 1")), DatabaseError);
}

QTEST_GUILESS_MAIN(TestDatabaseConnection)
#include "tst_database_connection.moc"
