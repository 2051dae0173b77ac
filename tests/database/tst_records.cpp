// Row records and table objects: mapping of result rows, stored date-times, JSON and
// text forms, equality and hash, and what the table objects say about the schema.

#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "database/connection/result_set.h"
#include "database/stored_value.h"
#include "enums/errors.h"

#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <unordered_set>

namespace {

// Stands for the reader's book type: extends the catalogue row without fields.
class DerivedBook : public BookData
{
public:
    using BookData::BookData;
    // Not part of BookData's fields, so it takes no part in the comparisons the test expects to
    // hold.
    int shownPosition = 3;
};

// Values in each row are matched to the columns by position.
ResultSet resultOf(const QStringList &columns, const QList<QVariantList> &rows)
{
    ResultSet set(columns);
    for (const QVariantList &row : rows)
        set.appendRow(row);
    return set;
}

// Collects the SQL names of a table's columns in the order of columnList, so the order here
// matches the schema.
QStringList sqlNames(const TableInfo &table)
{
    QStringList names;
    for (const TableColumn &c : table.columnList())
        names << c.name();
    return names;
}

} // namespace

// One database object serves all tests, made once in initTestCase; only table objects and mapping
// are used, so no query touches its file.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void allNullRowMapsToEmptyRecord();
    void storedSecondsReadBackAsLocalTime();
    void fractionsOfASecondAreDropped();
    void prefixedMappingReadsOnlyPrefixedKeys();
    void mapAllMatchesRowByRowMapping();
    void storedValuesOfAnotherTypeAreConverted_data();
    void storedValuesOfAnotherTypeAreConverted();
    void textInADateTimeColumnFailsTheRead();

    void jsonFormUsesSqlNamesAndMilliseconds();
    void textForm();
    void equalityAndHash();
    void derivedRecordComparesEqualFromTheBaseSide();

    void tableObjectsDescribeTheSchema();
    void aliasesRenameTheTableInQueries();
    void createStatements();
    void tableOrder();

private:
    // Outlives every test, so the path given to the connection stays valid for the whole test
    // case.
    QTemporaryDir _dir;
    std::unique_ptr<AppDatabase> _db;
};

void TestRecords::initTestCase()
{
    QVERIFY(_dir.isValid());
    // The file is never opened: no statement runs in this test.
    _db = std::make_unique<AppDatabase>(DatabaseConnection::forFile(_dir.filePath(QStringLiteral("app.db"))));
}

void TestRecords::allNullRowMapsToEmptyRecord()
{
    const BookContents &bc = _db->bookContents();
    // One null for each column of the table, matched by sqlNames below.
    QList<QVariant> nulls(bc.columnList().size());
    const ResultSet rows = resultOf(sqlNames(bc), {nulls});
    const BookContent record = bc.map(rows.row(0));
    QCOMPARE(record, BookContent());
    // An all-null row must hash like a default record as well as compare equal to it.
    QCOMPARE(qHash(record), qHash(BookContent()));
    QVERIFY(!record.bookId() && !record.updatedAt() && !record.subsection());

    // A key the row lacks is absent, too.
    const ResultSet partial = resultOf({QStringLiteral("line_id")}, {{qint64(5)}});
    // Columns the row lacks read as absent, so only lineId is set.
    QCOMPARE(bc.map(partial.row(0)), BookContent({.lineId = 5}));
}

void TestRecords::storedSecondsReadBackAsLocalTime()
{
    // 86400 seconds are 1970-01-02 00:00 UTC.
    const ResultSet rows = resultOf({QStringLiteral("id"), QStringLiteral("updated_at")}, {{qint64(1), qint64(86400)}});
    const SectionData section = _db->section().map(rows.row(0));
    QVERIFY(section.updatedAt());
    // The value comes back in local time; QDateTime equality compares instants, so it still equals
    // the UTC midnight.
    QCOMPARE(section.updatedAt()->timeSpec(), Qt::LocalTime);
    QCOMPARE(*section.updatedAt(), QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC));
    // The test runs in a zone east of UTC: the local wall clock is not midnight.
    QCOMPARE(section.updatedAt()->time(), QTime(5, 30));
}

void TestRecords::fractionsOfASecondAreDropped()
{
    // Carries 750 ms beyond noon.
    const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0, 0, 750), Qt::LocalTime);
    const qint64 stored = StoredValue::toStoredSeconds(noon);
    // The stored seconds times 1000 give exactly noon, so the 750 ms are dropped rather than
    // rounded up.
    QCOMPARE(stored * 1000, QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0), Qt::LocalTime).toMSecsSinceEpoch());
    // Reading the seconds back gives a whole second with no milliseconds.
    QCOMPARE(StoredValue::toDateTime(stored)->time(), QTime(12, 0, 0, 0));
    // Truncation goes towards zero, also before 1970.
    QCOMPARE(StoredValue::toStoredSeconds(QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)), qint64(-1));
}

void TestRecords::prefixedMappingReadsOnlyPrefixedKeys()
{
    // The row carries both an unprefixed id and english and the same names under "s.".
    const ResultSet rows = resultOf({QStringLiteral("id"), QStringLiteral("english"), QStringLiteral("s.id"),
                                     QStringLiteral("s.english"), QStringLiteral("s.is_collapsed")},
                                    {{qint64(99), QStringLiteral("line"), qint64(7), QStringLiteral("Vespers"), qint64(1)}});
    // With the prefix "s" only the "s." keys are read, so id is 7, not 99.
    const SectionData section = _db->section().map(rows.row(0), QStringLiteral("s"));
    QCOMPARE(section, SectionData({.id = 7, .english = QStringLiteral("Vespers"), .isCollapsed = 1}));
    // Without a prefix the plain id 99 is read and the "s." keys are ignored.
    QCOMPARE(_db->section().map(rows.row(0)).id(), std::optional<qint64>(99));
}

void TestRecords::mapAllMatchesRowByRowMapping()
{
    const ResultSet rows = resultOf({QStringLiteral("bc.line_id"), QStringLiteral("bc.role"), QStringLiteral("bc.updated_at")},
                                    {{qint64(1), qint64(3), qint64(10)}, {qint64(2), QVariant(), qint64(20)}});
    // mapAll with a prefix is expected to give, row for row, what map gives with the same prefix.
    const QList<BookContent> all = _db->bookContents().mapAll(rows, QStringLiteral("bc"));
    QCOMPARE(all.size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(all.at(i), _db->bookContents().map(rows.row(i), QStringLiteral("bc")));
    // A NULL in the second row reads as an absent role.
    QCOMPARE(all.at(1).role(), std::optional<qint64>());
}

void TestRecords::storedValuesOfAnotherTypeAreConverted_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    // Text digits in an integer column read as 42.
    QTest::newRow("text digits in an integer column") << "lines" << QVariant(QStringLiteral("42")) << "42";
    // A real in an integer column is cut to 7, not rounded to 8.
    QTest::newRow("real in an integer column") << "lines" << QVariant(7.9) << "7";
    QTest::newRow("integer in a text column") << "english" << QVariant(qint64(12)) << "12";
    // The integer 3 in the real column reads back as the number 3.
    QTest::newRow("integer in the real column") << "price" << QVariant(qint64(3)) << "3";
    QTest::newRow("text in the real column") << "price" << QVariant(QStringLiteral("2.5")) << "2.5";
}

void TestRecords::storedValuesOfAnotherTypeAreConverted()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    const ResultSet rows = resultOf({column}, {{stored}});
    const BookData record = _db->book().map(rows.row(0));
    // The trailing comma means the field must be followed by another in the text form, and the
    // field name comes from the column's own fieldName.
    QVERIFY(record.toString().contains(_db->book().column(column)->fieldName() + QStringLiteral(": ") + expected + ","));
}

void TestRecords::textInADateTimeColumnFailsTheRead()
{
    const ResultSet rows = resultOf({QStringLiteral("updated_at")}, {{QStringLiteral("2024-01-01")}});
    // Text in a date-time column is expected to throw FormatError rather than read as absent.
    QVERIFY_THROWS_EXCEPTION(FormatError, _db->responses().map(rows.row(0)));
    const ResultSet number = resultOf({QStringLiteral("line_id")}, {{QStringLiteral("twelve")}});
    // Likewise text that is not a number in an integer column throws.
    QVERIFY_THROWS_EXCEPTION(FormatError, _db->bookContents().map(number.row(0)));
}

void TestRecords::jsonFormUsesSqlNamesAndMilliseconds()
{
    const QJsonObject absent = BookContent({.bookId = 1, .lineId = 2}).toJson();
    // All 10 columns appear as keys, each absent one as a JSON null.
    QCOMPARE(absent.size(), 10);
    QVERIFY(absent.contains(QStringLiteral("updated_at")));
    QVERIFY(absent.value(QStringLiteral("updated_at")).isNull());
    QCOMPARE(absent.value(QStringLiteral("book_id")).toInteger(), 1);

    const ResultSet rows = resultOf({QStringLiteral("updated_at")}, {{qint64(86400)}});
    const QJsonObject stored = _db->bookContents().map(rows.row(0)).toJson();
    // Stored seconds appear in the JSON form as milliseconds: 86400 becomes 86400000.
    QCOMPARE(stored.value(QStringLiteral("updated_at")).toInteger(), qint64(86400) * 1000);

    const QJsonObject day = InternalDay({.id = 4, .monthID = 2, .dayName = QStringLiteral("Tuba")}).toJson();
    // The keys are the SQL names as spelled in the schema, such as "_id" and "Day", not the field
    // names; their 11 match the column count checked below.
    const QStringList keys = {"_id", "MonthID", "Day", "FromMonth", "FromDay", "VerseOfTheDay", "Comment",
                              "DayName", "PictureFile", "PictureSaintName", "updated_at"};
    const QStringList dayKeys = day.keys();
    QCOMPARE(QSet<QString>(dayKeys.begin(), dayKeys.end()), QSet<QString>(keys.begin(), keys.end()));
    QCOMPARE(day.value(QStringLiteral("_id")).toInteger(), 4);
    QCOMPARE(day.value(QStringLiteral("DayName")).toString(), QStringLiteral("Tuba"));
    QCOMPARE(BookData({.price = 1.5}).toJson().value(QStringLiteral("price")).toDouble(), 1.5);
}

void TestRecords::textForm()
{
    // An absent field is written as null in the text form.
    QCOMPARE(Update({.id = 7}).toString(), QStringLiteral("Update(id: 7, book: null)"));
    const QDateTime when = QDateTime::fromSecsSinceEpoch(86400);
    const QString text = BookContent({.bookId = 3, .updatedAt = when}).toString();
    // The text form uses field names in column order, with the date at the end in ISO form with
    // milliseconds.
    QVERIFY(text.startsWith(QStringLiteral("BookContent(bookId: 3, lineId: null, ")));
    QVERIFY(text.endsWith(QStringLiteral("updatedAt: ") + when.toString(Qt::ISODateWithMs) + QStringLiteral(")")));
}

void TestRecords::equalityAndHash()
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    const Response a({.responseId = 1, .english = QStringLiteral("Amen"), .updatedAt = utc});
    const Response b({.responseId = 1, .english = QStringLiteral("Amen"), .updatedAt = utc.toLocalTime()});
    // Equality compares the instant, not the zone of the date-time.
    QCOMPARE(a, b);  // the same instant in another zone
    QCOMPARE(qHash(a), qHash(b));
    // An absent date differs from a present one.
    QVERIFY(a != Response({.responseId = 1, .english = QStringLiteral("Amen")}));
    // An empty text is not the same as an absent one.
    QVERIFY(a != Response({.responseId = 1, .english = QString(), .updatedAt = utc}));  // empty is not absent
    QVERIFY(Response({.english = QString()}) != Response());

    // Through std::hash, a and b count as one element and the record with id 2 as another, so the
    // set holds 2.
    std::unordered_set<Response> set{a, b, Response({.responseId = 2})};
    QCOMPARE(set.size(), size_t(2));
    // QSet uses qHash and also folds a and b into one.
    QSet<Response> qset{a, b};
    QCOMPARE(qset.size(), 1);
}

void TestRecords::derivedRecordComparesEqualFromTheBaseSide()
{
    const BookData book({.id = 29, .table = QStringLiteral("psalmody"), .lines = 120, .released = 1});
    // Built from the base record's fields, so only the extra member differs.
    const DerivedBook derived(book.fields());
    const BookData &base = derived;
    QVERIFY(book == derived);
    QVERIFY(derived == book);
    // Comparing through a base reference must agree with comparing the objects directly, and so
    // must the hashes.
    QVERIFY(base == book);
    QCOMPARE(qHash(base), qHash(book));
    QVERIFY(DerivedBook(BookData::Fields{.id = 30}) != book);

    // A default record has every field absent.
    const SectionData missing;  // stands in for a section that is not stored
    QVERIFY(!missing.id() && !missing.english());
}

void TestRecords::tableObjectsDescribeTheSchema()
{
    const Book &book = _db->book();
    // Without an alias a table's SQL name and its name in queries are the same.
    QCOMPARE(book.sqlName(), QStringLiteral("book"));
    QCOMPARE(book.nameInQuery(), QStringLiteral("book"));
    // The book column named "table" keeps that name and reports its table as "book".
    QCOMPARE(book.table().name(), QStringLiteral("table"));
    QCOMPARE(book.table().sqlType(), QStringLiteral("TEXT"));
    QCOMPARE(book.table().tableName(), QStringLiteral("book"));
    QCOMPARE(book.id().constraint(), QStringLiteral("PRIMARY KEY"));
    QCOMPARE(book.price().sqlType(), QStringLiteral("REAL"));
    QVERIFY(book.updatedAt().isDateTime());
    QCOMPARE(book.updatedAt().sqlType(), QStringLiteral("INTEGER"));
    QCOMPARE(book.descriptionSimplifiedChinese().name(), QStringLiteral("description_simplified_chinese"));
    // A column default is kept as that column's constraint, while the composite key is a table
    // constraint.
    QCOMPARE(_db->bookContents().subsection().constraint(), QStringLiteral("DEFAULT 0"));
    QCOMPARE(_db->bookContents().tableConstraints(), QStringList{QStringLiteral("PRIMARY KEY(\"book_id\", \"line_id\")")});
    QVERIFY(book.tableConstraints().isEmpty());
    QCOMPARE(_db->internalDays().id().name(), QStringLiteral("_id"));
    QCOMPARE(_db->internalDays().fromMonth().name(), QStringLiteral("FromMonth"));
    QCOMPARE(_db->internalReadings().id().name(), QStringLiteral("id"));

    // Column counts per table; they fix the sizes the mapping and JSON tests rely on.
    const QList<std::pair<const TableInfo *, int>> counts = {
        {&_db->book(), 34}, {&_db->bookContents(), 10}, {&_db->responses(), 18},
        {&_db->section(), 18}, {&_db->subsection(), 17}, {&_db->internalDays(), 11},
        {&_db->internalReadings(), 14}, {&_db->internalSundays(), 9}, {&_db->updates(), 2}};
    for (const auto &[table, count] : counts)
        QCOMPARE(table->columnList().size(), count);
    // Columns 1 to 3 of responses and 3 to 5 of book are these languages in this order.
    QCOMPARE(sqlNames(_db->responses()).mid(1, 3), (QStringList{"english", "arabic", "coptic"}));
    QCOMPARE(sqlNames(_db->book()).mid(3, 3), (QStringList{"english", "arabic", "german"}));
}

void TestRecords::aliasesRenameTheTableInQueries()
{
    // An alias keeps the SQL name and changes the name used in queries, and its columns refer to
    // the alias.
    const Book b = _db->book().createAlias(QStringLiteral("b"));
    QCOMPARE(b.sqlName(), QStringLiteral("book"));
    QCOMPARE(b.nameInQuery(), QStringLiteral("b"));
    QCOMPARE(b.id().tableName(), QStringLiteral("b"));
    QCOMPARE(b.table().nameInQuery(), QStringLiteral("\"b\".\"table\""));
    // The FROM clause names the real table and then the quoted alias.
    QCOMPARE(b.fromClause(), QStringLiteral("\"book\" AS \"b\""));

    // Table objects compare and hash by alias as well as by table.
    QVERIFY(b == _db->book().createAlias(QStringLiteral("b")));
    QCOMPARE(qHash(b), qHash(_db->book().createAlias(QStringLiteral("b"))));
    QVERIFY(!(b == _db->book()));
    // The database's book object equals a default Book.
    QVERIFY(_db->book() == Book());
    // Same name in a query, different tables.
    QVERIFY(!(_db->section().createAlias(QStringLiteral("s")) == _db->subsection().createAlias(QStringLiteral("s"))));
}

void TestRecords::createStatements()
{
    // Columns are listed in schema order with their constraints inline, and the table constraint
    // comes last.
    QCOMPARE(_db->bookContents().createStatement(),
             QStringLiteral("CREATE TABLE IF NOT EXISTS \"book_contents\" (\"book_id\" INTEGER, \"line_id\" INTEGER, "
                            "\"response_id\" INTEGER, \"role\" INTEGER, \"season\" INTEGER, \"section\" INTEGER, "
                            "\"subsection\" INTEGER DEFAULT 0, \"chapter\" INTEGER, \"verse\" INTEGER, "
                            "\"updated_at\" INTEGER, PRIMARY KEY(\"book_id\", \"line_id\"));"));
    QCOMPARE(_db->updates().createStatement(),
             QStringLiteral("CREATE TABLE IF NOT EXISTS \"updates\" (\"id\" INTEGER PRIMARY KEY, \"book\" TEXT);"));
    // The static list of statements is expected to follow allTables one for one and in the same
    // order.
    const QStringList statements = AppDatabase::createStatements();
    const QList<const TableInfo *> tables = _db->allTables();
    QCOMPARE(statements.size(), tables.size());
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(statements.at(i), tables.at(i)->createStatement());
}

void TestRecords::tableOrder()
{
    QStringList names;
    for (const TableInfo *table : _db->allTables())
        names << table->sqlName();
    // allTables returns the tables in this fixed order, which createStatements follows.
    QCOMPARE(names, (QStringList{"book", "internal_readings", "updates", "internal_days", "responses", "section",
                                 "subsection", "internal_sundays", "book_contents"}));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
