// Server rows written in bulk: the statement, the date keys, the checks on names
// and values, and that a failed call leaves the table as it was. Runs in a zone
// with daylight saving, so local date texts do not read as UTC.

#include "common/coro_test.h"
#include "database_fixture.h"

#include "database/bulk_insert_statement.h"
#include "database/connection/database_connection.h"
#include "database/iso_date_text.h"
#include "enums/errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Lets ServerRow, and lists of it, travel in QVariant and in QTest data columns.
Q_DECLARE_METATYPE(ServerRow)

namespace {

// The section table's column names, passed to BulkInsertStatement::build as the columns that table
// knows.
QSet<QString> sectionColumns(const AppDatabase &db)
{
    QSet<QString> names;
    for (const TableColumn &c : db.section().columnList())
        names.insert(c.name());
    return names;
}

// Awaits each slice in turn on the same transaction, so a slice that throws stops the later ones
// and the exception leaves the transaction body.
QCoro::Task<void> insertSlices(AppDatabase *db, QString table, QList<QList<ServerRow>> slices,
                               DatabaseTransaction *tx)
{
    for (const QList<ServerRow> &slice : slices)
        co_await db->customBulkInsert(table, slice, tx);
}

// The sync's way: every slice of a page inside the table's one transaction.
QCoro::Task<void> insertInTransaction(AppDatabase *db, QString table, QList<QList<ServerRow>> slices)
{
    // The body holds copies of db, table and slices, and transaction decides when it runs and what
    // happens to its writes when it throws; failedSliceRollsBackTheTransaction checks that
    // outcome.
    std::function<QCoro::Task<void>(DatabaseTransaction &)> body = [db, table, slices](DatabaseTransaction &tx) {
        return insertSlices(db, table, slices, &tx);
    };
    co_await db->transaction(std::move(body));
}

} // namespace

class TestBulkInsert : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dateTexts_data();
    void dateTexts();
    void rememberedDayOffsetsMatchTheFullConversion();
    void statementCarriesOneGroupPerRow();
    void rowsAreStoredWithParsedDates();
    void dateKeysAreRecognisedByTheirOwnKey();
    void booleansAndJsonValues();
    void existingKeyReplacesTheWholeRow();
    void rowsInAnotherKeyOrderBindByName();
    void hostileNamesAreRejected_data();
    void hostileNamesAreRejected();
    void mismatchedRowsAreRejected_data();
    void mismatchedRowsAreRejected();
    void unbindableValuesAreRejected_data();
    void unbindableValuesAreRejected();
    void failedSliceRollsBackTheTransaction();
    void rowOfManyKeysKeepsItsOrderAndReplaces();

private:
    qint64 sectionCount();

    std::unique_ptr<DatabaseFixture> _files;
    std::unique_ptr<AppDatabase> _db;
};

void TestBulkInsert::init()
{
    _files = std::make_unique<DatabaseFixture>();
    QVERIFY(_files->isValid());
    _db = _files->open();
}

void TestBulkInsert::cleanup()
{
    _db.reset();
    _files.reset();
}

// Counts section rows through the app's own connection.
qint64 TestBulkInsert::sectionCount()
{
    return runTask(_db->customSelect(QStringLiteral("SELECT COUNT(*) FROM section"))).row(0).at(0).toLongLong();
}

// Texts without an offset are read in the test's local zone. 2024-03-10 12:30 gives 1710070200,
// which is 11:30 UTC, one hour ahead in winter. 2024-07-01 08:00 gives 1719813600, which is 06:00
// UTC, two hours ahead in summer and the same as the Z row. With +05:30, 08:00 is 02:30 UTC,
// giving 1719801000.
void TestBulkInsert::dateTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("seconds");  // null: does not parse

    const QVariant none;
    QTest::newRow("local, blank separator (winter)") << "2024-03-10 12:30:00" << QVariant(qint64(1710070200));
    QTest::newRow("local, T, fraction dropped (summer)") << "2024-07-01T08:00:00.999" << QVariant(qint64(1719813600));
    QTest::newRow("date only is local midnight") << "2024-07-01" << QVariant(qint64(1719784800));
    QTest::newRow("minutes without seconds") << "2024-07-01 08:00" << QVariant(qint64(1719813600));
    QTest::newRow("Z") << "2024-07-01T06:00:00Z" << QVariant(qint64(1719813600));
    QTest::newRow("numeric offset") << "2024-07-01T08:00:00+05:30" << QVariant(qint64(1719801000));
    QTest::newRow("compact offset") << "2024-07-01T08:00:00+0530" << QVariant(qint64(1719801000));
    QTest::newRow("compact date and time") << "20240701T080000" << QVariant(qint64(1719813600));
    // Local 23:59:59.5 in winter is -3600.5 seconds; the fraction is cut towards zero, giving
    // -3600 rather than -3601.
    QTest::newRow("before 1970 truncates towards zero") << "1969-12-31 23:59:59.500" << QVariant(qint64(-3600));
    QTest::newRow("not a date") << "yesterday" << none;
    QTest::newRow("empty") << "" << none;
    // 2023 is not a leap year, so February 29 is refused rather than moved to March 1.
    QTest::newRow("no such day") << "2023-02-29 10:00:00" << none;
    QTest::newRow("hour 25") << "2024-01-01 25:00:00" << none;
    QTest::newRow("trailing text") << "2024-01-01 10:00:00 tomorrow" << none;
    QTest::newRow("slashes") << "2024/01/01" << none;
    QTest::newRow("offset hour 24") << "2024-01-01T10:00:00+24:00" << none;
}

void TestBulkInsert::dateTexts()
{
    QFETCH(QString, text);
    QFETCH(QVariant, seconds);
    const std::optional<qint64> parsed = IsoDateText::toStoredSeconds(text);
    // On failure the message shows the value that should not have parsed.
    if (seconds.isNull())
        QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(0))));
    else
        QCOMPARE(parsed, std::optional<qint64>(seconds.toLongLong()));
}

// The whole year runs twice, so the instance's answers are compared with the static conversion
// both the first time each day is seen and again after.
void TestBulkInsert::rememberedDayOffsetsMatchTheFullConversion()
{
    // Every half hour of a year with two changes of offset, including the hour that
    // does not exist in spring and the one that occurs twice in autumn.
    IsoDateText parser;
    for (int round = 0; round < 2; ++round) {
        // The loop steps in UTC but formats without an offset, so the texts read as local times
        // that cover every half hour of the clock, including ones that do not exist or occur twice
        // locally.
        for (QDateTime t(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC); t.date().year() == 2024; t = t.addSecs(1800)) {
            const QString text = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QCOMPARE(parser.storedSeconds(text), IsoDateText::toStoredSeconds(text));
        }
    }
    QCOMPARE(parser.storedSeconds(u"2024-10-27 02:30:00"), IsoDateText::toStoredSeconds(u"2024-10-27 02:30:00"));
    QCOMPARE(parser.storedSeconds(u"2024-03-31 02:30:00"), IsoDateText::toStoredSeconds(u"2024-03-31 02:30:00"));
}

// Two rows of three keys give one (?, ?, ?) group each and six arguments in row order, with
// updated_at text already converted to seconds, for example 2024-03-10 12:30:00 to 1710070200.
void TestBulkInsert::statementCarriesOneGroupPerRow()
{
    const QList<ServerRow> rows = {
        {{"id", qint64(1)}, {"english", "Vespers"}, {"updated_at", "2024-03-10 12:30:00"}},
        {{"id", qint64(2)}, {"english", "Matins"}, {"updated_at", "2024-07-01 08:00:00"}},
    };
    const BulkInsertStatement insert = BulkInsertStatement::build("section", sectionColumns(*_db), rows);
    QCOMPARE(insert.sql(), QStringLiteral("INSERT OR REPLACE INTO \"section\" (\"id\", \"english\", \"updated_at\") "
                                          "VALUES (?, ?, ?), (?, ?, ?)"));
    QCOMPARE(insert.arguments(), (QVariantList{qint64(1), "Vespers", qint64(1710070200), qint64(2), "Matins",
                                               qint64(1719813600)}));
}

void TestBulkInsert::rowsAreStoredWithParsedDates()
{
    // A date text that does not parse is stored as NULL, and an integer under a date key is stored
    // as given.
    runTask(_db->customBulkInsert("section", {
        {{"id", 1}, {"english", "Vespers"}, {"updated_at", "2024-03-10 12:30:00"}},
        {{"id", 2}, {"english", "Matins"}, {"updated_at", "not a date"}},
        {{"id", 3}, {"english", "Prime"}, {"updated_at", qint64(1234)}},
    }));
    RawDatabase raw(_files->path());
    QCOMPARE(raw.rows("SELECT id, english, updated_at FROM section ORDER BY id"),
             (QList<QVariantList>{{qint64(1), "Vespers", qint64(1710070200)},
                                  {qint64(2), "Matins", QVariant()},
                                  {qint64(3), "Prime", qint64(1234)}}));
    // The watermark reads the stored seconds back as a date-time.
    QCOMPARE(runTask(_db->getMaxUpdatedAtForTable("updated_at", "section")),
             std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1710070200)));
}

void TestBulkInsert::dateKeysAreRecognisedByTheirOwnKey()
{
    // The same text under a language key stays text.
    runTask(_db->customBulkInsert("section", {{{"id", 1}, {"english", "2024-03-10 12:30:00"},
                                               {"updated_at", "2024-03-10 12:30:00"}}}));
    RawDatabase raw(_files->path());
    QCOMPARE(raw.rows("SELECT english, updated_at FROM section"),
             (QList<QVariantList>{{"2024-03-10 12:30:00", qint64(1710070200)}}));
}

// JSON true and false are stored as 1 and 0 and JSON null as NULL. 2.5 stays a double, while 0
// under price is stored as an integer. The column named table is a keyword and still accepted.
void TestBulkInsert::booleansAndJsonValues()
{
    const QJsonDocument json = QJsonDocument::fromJson(
        R"({"id": 29, "table": "psalmody", "lines": 120, "price": 2.5, "released": true,
            "english": null, "updated_at": "2024-07-01T06:00:00Z"})");
    runTask(_db->customBulkInsert("book", {ServerRow::fromJson(json.object()),
                                           ServerRow::fromJson(QJsonDocument::fromJson(
                                               R"({"id": 30, "table": "kiahk", "lines": 1, "price": 0,
                                                   "released": false, "english": "Kiahk", "updated_at": null})").object())}));
    RawDatabase raw(_files->path());
    QCOMPARE(raw.rows("SELECT id, \"table\", lines, price, released, english, updated_at FROM book ORDER BY id"),
             (QList<QVariantList>{{qint64(29), "psalmody", qint64(120), 2.5, qint64(1), QVariant(), qint64(1719813600)},
                                  {qint64(30), "kiahk", qint64(1), qint64(0), qint64(0), "Kiahk", QVariant()}}));
}

void TestBulkInsert::existingKeyReplacesTheWholeRow()
{
    // INSERT OR REPLACE removes the whole earlier row with the same book and line, so the second
    // call keeps response 11 and drops subsection 4 and role 3.
    runTask(_db->customBulkInsert("book_contents", {{{"book_id", 1}, {"line_id", 1}, {"response_id", 10},
                                                     {"subsection", 4}, {"role", 3}}}));
    runTask(_db->customBulkInsert("book_contents", {{{"book_id", 1}, {"line_id", 1}, {"response_id", 11}}}));
    runTask(_db->customBulkInsert("book_contents", {{{"book_id", 1}, {"line_id", 2}, {"subsection", QVariant()}}}));
    RawDatabase raw(_files->path());
    // Columns the new row lacks take their defaults: 0 for subsection, NULL elsewhere.
    QCOMPARE(raw.rows("SELECT line_id, response_id, subsection, role FROM book_contents ORDER BY line_id"),
             (QList<QVariantList>{{qint64(1), qint64(11), qint64(0), QVariant()},
                                  {qint64(2), QVariant(), QVariant(), QVariant()}}));
}

// Keys bind to columns by name, so a row whose keys come in another order still puts each value in
// its own column.
void TestBulkInsert::rowsInAnotherKeyOrderBindByName()
{
    runTask(_db->customBulkInsert("section", {{{"id", 1}, {"english", "Vespers"}, {"arabic", "عشية"}},
                                              {{"arabic", "باكر"}, {"id", 2}, {"english", "Matins"}}}));
    RawDatabase raw(_files->path());
    QCOMPARE(raw.rows("SELECT id, english, arabic FROM section ORDER BY id"),
             (QList<QVariantList>{{qint64(1), "Vespers", "عشية"}, {qint64(2), "Matins", "باكر"}}));
}

// Every case must be refused before any SQL runs. The table must be one of the schema's exact
// names, and each key must be a plain column name of that table.
void TestBulkInsert::hostileNamesAreRejected_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");

    QTest::newRow("table with a quote and a statement") << "section\"; DROP TABLE book; --" << "id";
    QTest::newRow("table with a semicolon") << "section; DELETE FROM book" << "id";
    QTest::newRow("SQLite's own table") << "sqlite_master" << "name";
    QTest::newRow("table of an older version") << "books" << "id";
    QTest::newRow("table in another case") << "SECTION" << "id";
    QTest::newRow("column with a quote") << "section" << "english\" TEXT); DROP TABLE book; --";
    QTest::newRow("column with a semicolon") << "section" << "id; DELETE FROM book";
    QTest::newRow("SQL keyword") << "section" << "SELECT";
    QTest::newRow("rowid") << "section" << "rowid";
    QTest::newRow("column of another table") << "section" << "line_id";
    QTest::newRow("qualified column") << "section" << "book.id";
    QTest::newRow("empty column") << "section" << "";
}

void TestBulkInsert::hostileNamesAreRejected()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    runTask(_db->customBulkInsert("section", {{{"id", 1}, {"english", "Vespers"}}}));
    runTask(_db->customBulkInsert("book", {{{"id", 1}, {"table", "psalmody"}}}));
    // Both rows have the same keys, so a refusal can come only from the names, not from a mismatch
    // between rows.
    const QList<ServerRow> rows = {{{"id", 2}, {column, "x"}}, {{"id", 3}, {column, "y"}}};
    VMK_EXPECT_THROW(runTask(_db->customBulkInsert(table, rows)), ArgumentError);
    QCOMPARE(sectionCount(), 1);
    RawDatabase raw(_files->path());
    QCOMPARE(raw.tables().size(), 9);
    // The existing rows of section and book and all nine tables must be untouched after the
    // refusal.
    QCOMPARE(raw.scalar("SELECT COUNT(*) FROM book").toLongLong(), 1);
}

// Each later row must carry exactly the first row's keys, all of them columns of the table; a
// first row with no keys is refused as well.
void TestBulkInsert::mismatchedRowsAreRejected_data()
{
    QTest::addColumn<QList<ServerRow>>("rows");
    const ServerRow first{{"id", 1}, {"english", "Vespers"}};
    QTest::newRow("later row with an extra key") << QList<ServerRow>{first, {{"id", 2}, {"english", "M"}, {"arabic", "x"}}};
    QTest::newRow("later row lacking a key") << QList<ServerRow>{first, {{"id", 2}}};
    QTest::newRow("later row with another key") << QList<ServerRow>{first, {{"id", 2}, {"coptic", "x"}}};
    QTest::newRow("later row with a key outside the table") << QList<ServerRow>{first, {{"id", 2}, {"bogus", "x"}}};
    QTest::newRow("first row without keys") << QList<ServerRow>{ServerRow(), first};
}

void TestBulkInsert::mismatchedRowsAreRejected()
{
    QFETCH(QList<ServerRow>, rows);
    VMK_EXPECT_THROW(runTask(_db->customBulkInsert("section", rows)), ArgumentError);
    // A refusal writes nothing, not even the valid first row.
    QCOMPARE(sectionCount(), 0);
}

// Values that cannot be bound: containers, and an unsigned value of 2^63, one past the largest
// signed 64-bit integer.
void TestBulkInsert::unbindableValuesAreRejected_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("list") << QVariant(QVariantList{1, 2});
    QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}});
    QTest::newRow("JSON array") << QJsonDocument::fromJson("{\"v\": [1]}").object().value("v").toVariant();
    QTest::newRow("unsigned beyond 64-bit signed") << QVariant(quint64(1) << 63);
}

void TestBulkInsert::unbindableValuesAreRejected()
{
    QFETCH(QVariant, value);
    try {
        runTask(_db->customBulkInsert("section", {{{"id", 1}, {"english", "Vespers"}}, {{"id", 2}, {"english", value}}}));
        QFAIL("the rows were written");
    } catch (const ArgumentError &e) {
        // The message names the column and the row's position counted from 1, here the second row.
        QVERIFY2(e.message().contains("\"english\" in server row 2"), qPrintable(e.message()));
    }
    QCOMPARE(sectionCount(), 0);
}

void TestBulkInsert::failedSliceRollsBackTheTransaction()
{
    const QList<ServerRow> good = {{{"id", 1}, {"english", "Vespers"}}, {{"id", 2}, {"english", "Matins"}}};
    const QList<ServerRow> bad = {{{"id", 3}, {"nonsense", "x"}}};
    // The good slice is written inside the transaction before the bad one fails on a key outside
    // the table; a count of 0 shows those writes were undone too.
    VMK_EXPECT_THROW(runTask(insertInTransaction(_db.get(), "section", {good, bad})), ArgumentError);
    QCOMPARE(sectionCount(), 0);
    // The connection is free again and a good page goes in.
    runTask(insertInTransaction(_db.get(), "section", {good, {{{"id", 3}, {"english", "Terce"}}}}));
    QCOMPARE(sectionCount(), 3);
}

void TestBulkInsert::rowOfManyKeysKeepsItsOrderAndReplaces()
{
    // Past a few dozen keys a row finds its keys by hash; the answer must not change.
    QJsonObject object;
    // A QJsonObject keeps its keys sorted, so the row starts with k0 and k10 comes before k2.
    for (int i = 0; i < 20000; ++i)
        object.insert(QStringLiteral("k%1").arg(i), i);
    ServerRow row = ServerRow::fromJson(object);
    QCOMPARE(row.size(), 20000);
    QCOMPARE(row.keys().first(), QStringLiteral("k0")); // the object's own (sorted) order
    // Inserting an existing key replaces its value in place without growing the row; a new key
    // goes at the end.
    row.insert(QStringLiteral("k5"), QStringLiteral("five"));
    row.insert(QStringLiteral("book_id"), qint64(3));
    QCOMPARE(row.size(), 20001);
    QCOMPARE(row.keys().last(), QStringLiteral("book_id"));
    QCOMPARE(row.value(QStringLiteral("k5")), QVariant(QStringLiteral("five")));
    QCOMPARE(row.value(QStringLiteral("k19999")).toInt(), 19999);
    // indexOf must give the same position as the key's place in keys() once the row has this many
    // keys.
    QCOMPARE(row.indexOf(QStringLiteral("k19999")), row.keys().indexOf(QStringLiteral("k19999")));
    QVERIFY(!row.contains(QStringLiteral("k20000")));
    QVERIFY(row.value(QStringLiteral("k20000")).isNull());

    // Rows of few keys compare by content whichever way they were built.
    ServerRow small{{"id", qint64(1)}, {"english", "a"}};
    small.insert(QStringLiteral("english"), QStringLiteral("b"));
    QCOMPARE(small, (ServerRow{{"id", qint64(1)}, {"english", "b"}}));

    QJsonObject wide = object;
    // The second argument caps the key count. 20000 keys against a cap of 18 throws FormatError,
    // while 2 keys against a cap of 2 pass, so the cap is inclusive.
    VMK_EXPECT_THROW(ServerRow::fromJson(wide, 18), FormatError);
    QCOMPARE(ServerRow::fromJson(QJsonObject{{"id", 1}, {"english", "x"}}, 2).size(), 2);
}

QTEST_GUILESS_MAIN(TestBulkInsert)
#include "tst_bulk_insert.moc"
