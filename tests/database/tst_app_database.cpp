// Opening a new file, the row test of a table and the clearing of every table.

#include "common/coro_test.h"
#include "common/diagnostic_categories.h"
#include "database_fixture.h"

#include "database/connection/database_error.h"
#include "enums/errors.h"
#include "platform/diagnostics.h"

#include <QTest>

// init gives each test a new fixture and AppDatabase, and collects every diagnostic line into
// _diagnostics so a test can compare what was logged.
class TestAppDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newFileGetsEveryTableOfVersion9();
    void isTablePresentCountsRows();
    void isTablePresentRejectsNamesOutsideTheSchema();
    void clearDatabaseEmptiesEveryTable();
    void failedClearLeavesEveryRow();

private:
    void fillEveryTable();

    std::unique_ptr<DatabaseFixture> _files;
    std::unique_ptr<AppDatabase> _db;
    QStringList _diagnostics;
};

void TestAppDatabase::init()
{
    _files = std::make_unique<DatabaseFixture>();
    QVERIFY(_files->isValid());
    _db = _files->open();
    _diagnostics.clear();
    // isTablePresent logs its table lines under this category; the tests expect them in
    // _diagnostics.
    enableDiagnostics({"vmk.database"});
    setDiagnosticSink([this](const QString &line) { _diagnostics << line; });
}

void TestAppDatabase::cleanup()
{
    // The sink captures this, so it is cleared before the test object's state goes away.
    setDiagnosticSink({});
    // The AppDatabase is released before the fixture, so its connection closes before the
    // temporary folder is removed.
    _db.reset();
    _files.reset();
}

// Inserts one row per table, setting only the table's first column to 1. The remaining columns
// take their defaults, so this succeeds only while every schema allows that.
void TestAppDatabase::fillEveryTable()
{
    for (const TableInfo *table : _db->allTables()) {
        const QString key = table->columnList().first().name();
        runTask(_db->connection().execute(QStringLiteral("INSERT INTO %1 (\"%2\") VALUES (1)").arg(table->escapedName(), key)));
    }
}

void TestAppDatabase::newFileGetsEveryTableOfVersion9()
{
    // Opening the AppDatabase has not created the file yet; the first statement does.
    QVERIFY(!QFile::exists(_files->path()));
    // isTablePresent answers whether a table has rows, not whether it exists, and logs the count
    // it found.
    QCOMPARE(runTask(_db->isTablePresent(QStringLiteral("internal_days"))), false);
    QCOMPARE(_diagnostics, QStringList{QStringLiteral("table: internal_days -> 0")});

    const ResultSet keys = runTask(_db->connection().select(QStringLiteral("PRAGMA foreign_keys")));
    // Foreign key enforcement is on for the app's connection.
    QCOMPARE(keys.row(0).at(0).toLongLong(), 1);

    RawDatabase raw(_files->path());
    // A new file gets schema version 9, and each table's columns appear in the order its TableInfo
    // lists them.
    QCOMPARE(raw.userVersion(), 9);
    QStringList expected;
    for (const TableInfo *table : _db->allTables()) {
        expected << table->sqlName();
        QStringList columns;
        for (const TableColumn &c : table->columnList())
            columns << c.name();
        QCOMPARE(raw.columns(table->sqlName()), columns);
    }
    expected.sort();
    QCOMPARE(raw.tables(), expected);
    // The table constraint of the lines and the default of their subsection.
    raw.exec(QStringLiteral("INSERT INTO book_contents (book_id, line_id) VALUES (1, 1)"));
    raw.exec(QStringLiteral("INSERT INTO book_contents (book_id, line_id, subsection) VALUES (1, 2, NULL)"));
    // A repeated book and line pair is refused, so those two columns form a unique key.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, raw.exec(QStringLiteral("INSERT INTO book_contents (book_id, line_id) VALUES (1, 1)")));
    // An omitted subsection takes the default 0, while an explicit NULL is stored as NULL.
    QCOMPARE(raw.rows(QStringLiteral("SELECT subsection FROM book_contents ORDER BY line_id")),
             (QList<QVariantList>{{qint64(0)}, {QVariant()}}));
}

void TestAppDatabase::isTablePresentCountsRows()
{
    runTask(_db->connection().execute(QStringLiteral("INSERT INTO internal_sundays (_id, Month, Week) VALUES (1, 3, 2)")));
    QCOMPARE(runTask(_db->isTablePresent(QStringLiteral("internal_sundays"))), true);
    QCOMPARE(runTask(_db->isTablePresent(QStringLiteral("internal_readings"))), false);
    QCOMPARE(_diagnostics, (QStringList{QStringLiteral("table: internal_sundays -> 1"),
                                        QStringLiteral("table: internal_readings -> 0")}));
}

void TestAppDatabase::isTablePresentRejectsNamesOutsideTheSchema()
{
    // Only exact schema table names are accepted. An unknown name, one carrying a second
    // statement, SQLite's own table and a different case all raise StateError with No element, and
    // nothing is logged.
    for (const QString &name : {QStringLiteral("bible"), QStringLiteral("book; DROP TABLE book"),
                                QStringLiteral("sqlite_master"), QStringLiteral("BOOK")}) {
        try {
            runTask(_db->isTablePresent(name));
            QFAIL(qPrintable(QStringLiteral("no error for ") + name));
        } catch (const StateError &e) {
            QCOMPARE(e.message(), QStringLiteral("No element"));
        }
    }
    QVERIFY(_diagnostics.isEmpty());
    // No statement ran, so the file was never even opened.
    QVERIFY(!QFile::exists(_files->path()));
}

void TestAppDatabase::clearDatabaseEmptiesEveryTable()
{
    fillEveryTable();
    runTask(_db->clearDatabase());
    for (const TableInfo *table : _db->allTables())
        QCOMPARE(runTask(_db->isTablePresent(table->sqlName())), false);
    const ResultSet keys = runTask(_db->connection().select(QStringLiteral("PRAGMA foreign_keys")));
    QCOMPARE(keys.row(0).at(0).toLongLong(), 1);
    // Releases the app's connection before the file is opened directly.
    _db.reset();
    RawDatabase raw(_files->path());
    QCOMPARE(raw.userVersion(), 9);
    // Clearing deletes rows only; the version and all nine tables remain.
    QCOMPARE(raw.tables().size(), 9);
}

void TestAppDatabase::failedClearLeavesEveryRow()
{
    fillEveryTable();
    // book_contents is emptied last, after every other table.
    runTask(_db->connection().execute(QStringLiteral(
        "CREATE TRIGGER keep_lines BEFORE DELETE ON book_contents BEGIN SELECT RAISE(ABORT, 'lines are kept'); END")));
    // The trigger's abort reaches the caller as a DatabaseError carrying the trigger's message.
    try {
        runTask(_db->clearDatabase());
        QFAIL("the clearing succeeded");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("lines are kept")), qPrintable(e.message()));
    }
    // Every table still has its row, so the clearing is all or nothing: the deletes that ran
    // before book_contents were undone as well.
    for (const TableInfo *table : _db->allTables())
        QVERIFY2(runTask(_db->isTablePresent(table->sqlName())), qPrintable(table->sqlName()));
    // Foreign keys are on after the failed clearing, as after a successful one.
    const ResultSet keys = runTask(_db->connection().select(QStringLiteral("PRAGMA foreign_keys")));
    QCOMPARE(keys.row(0).at(0).toLongLong(), 1);
}

QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_app_database.moc"
