// The named queries of the catalogue, the counts, the lectionary tables and the
// verses of the Bible, run as lists and as single rows.

#include "common/coro_test.h"
#include "database_fixture.h"

#include "enums/errors.h"

#include <QTest>

namespace {

// The verses from chapter:first to chapter:last as "chapter:verse" texts.
QStringList verses(int chapter, int first, int last)
{
    // Returns an empty list when first is greater than last, which the rows that expect no verses
    // build on.
    QStringList list;
    for (int v = first; v <= last; ++v)
        list << QString("%1:%2").arg(chapter).arg(v);
    return list;
}

} // namespace

// Each test function, and each data row of versesOfAReading, gets a fresh fixture and database
// from init, so rows stored by one test never reach another.
class TestNamedQueries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyDatabase();
    void releasedBooks();
    void dayReadingsByMonth();
    void sundayReadingsByMonth();
    void readingsAreDistinct();
    void absentArgumentsMatchNothing();
    void versesOfAReading_data();
    void versesOfAReading();
    void versesReadTheirTextRow();

private:
    void insert(const QString &table, const QList<ServerRow> &rows);
    void storeBible();

    // Owns the files the database is opened from; cleanup resets _db first, so the database is
    // destroyed before the fixture that holds its files.
    std::unique_ptr<DatabaseFixture> _files;
    std::unique_ptr<AppDatabase> _db;
};

void TestNamedQueries::init()
{
    _files = std::make_unique<DatabaseFixture>();
    // On failure QVERIFY returns from init, so open is never called on an invalid fixture.
    QVERIFY(_files->isValid());
    _db = _files->open();
}

void TestNamedQueries::cleanup()
{
    _db.reset();
    _files.reset();
}

void TestNamedQueries::insert(const QString &table, const QList<ServerRow> &rows)
{
    // Runs the bulk insert to completion before returning, so the rows are stored by the time the
    // next query runs.
    runTask(_db->customBulkInsert(table, rows));
}

// Section 648 of the Bible book (18): chapters 3 to 6 with 20 verses each, and
// the same verses in section 649 and in another book, which must never show.
void TestNamedQueries::storeBible()
{
    // Both lists are filled in step, so the n-th line and the n-th text share the number n as
    // line_id and response_id.
    QList<ServerRow> lines, texts;
    int line = 0;
    // Book 5 and section 649 repeat every chapter and verse of book 18 section 648, so a query
    // that ignored book or section would return each verse more than once.
    for (qint64 book : {18, 5}) {
        for (qint64 section : {648, 649}) {
            for (int chapter = 3; chapter <= 6; ++chapter) {
                for (int verse = 1; verse <= 20; ++verse) {
                    // Counts 1 to 320 over 2 books × 2 sections × 4 chapters × 20 verses.
                    ++line;
                    lines << ServerRow{{"book_id", book}, {"line_id", line}, {"response_id", line}, {"section", section},
                                       {"chapter", chapter}, {"verse", verse}};
                    texts << ServerRow{{"response_id", line}, {"english", QString("%1:%2").arg(chapter).arg(verse)}};
                }
            }
        }
    }
    // A line of the section without a verse, and one whose text is not stored.
    lines << ServerRow{{"book_id", 18}, {"line_id", ++line}, {"response_id", line}, {"section", 648}, {"chapter", 4}, {"verse", QVariant()}};
    // Braced lists evaluate left to right, so the line above takes line_id 321 and response_id
    // 321, and this heading text belongs to it.
    texts << ServerRow{{"response_id", line}, {"english", "heading"}};
    lines << ServerRow{{"book_id", 18}, {"line_id", ++line}, {"response_id", 99999}, {"section", 648}, {"chapter", 4}, {"verse", 21}};
    // Rows go in slices of at most 1000; with 322 lines and 321 texts one slice holds everything,
    // and mid simply returns fewer texts.
    for (qsizetype i = 0; i < lines.size(); i += 1000) {
        insert("book_contents", lines.mid(i, 1000));
        insert("responses", texts.mid(i, 1000));
    }
}

void TestNamedQueries::emptyDatabase()
{
    // The counts read 0 on an empty database rather than no value.
    QCOMPARE(runTask(_db->getBookCount().getSingleOrNull()), std::optional<qint64>(0));
    QCOMPARE(runTask(_db->getDayReadingsCount().getSingleOrNull()), std::optional<qint64>(0));
    QVERIFY(runTask(_db->getAllBooks().get()).isEmpty());
    QVERIFY(runTask(_db->getAllReleasedBooks().get()).isEmpty());
}

void TestNamedQueries::releasedBooks()
{
    // Books with released 0 and NULL are both expected to stay out of the released list; only book
    // 3 with released 2 remains.
    insert("book", {{{"id", 1}, {"released", 0}}, {{"id", 2}, {"released", QVariant()}}, {{"id", 3}, {"released", 2}}});
    const QList<BookData> released = runTask(_db->getAllReleasedBooks().get());
    QCOMPARE(released, (QList<BookData>{BookData({.id = 3, .released = 2})}));
    QCOMPARE(runTask(_db->getAllBooks().get()).size(), 3);
    QCOMPARE(runTask(_db->getBookCount().getSingleOrNull()), std::optional<qint64>(3));
}

void TestNamedQueries::dayReadingsByMonth()
{
    // Days 41 and 42 share the date 2/11, so a single-row read of that date sees two rows.
    insert("internal_days", {{{"_id", 40}, {"MonthID", 2}, {"Day", 10}, {"FromMonth", 1}, {"FromDay", 5}},
                             {{"_id", 41}, {"MonthID", 2}, {"Day", 11}, {"FromMonth", 0}, {"FromDay", 0}},
                             {{"_id", 42}, {"MonthID", 2}, {"Day", 11}, {"FromMonth", 0}, {"FromDay", 0}}});
    const std::optional<GetDayReadingsByMonthResult> day = runTask(_db->getDayReadingsByMonth(2, 10).getSingleOrNull());
    QVERIFY(day);
    QCOMPARE(day->id(), std::optional<qint64>(40));
    QCOMPARE(day->fromMonth(), std::optional<qint64>(1));
    QCOMPARE(day->fromDay(), std::optional<qint64>(5));
    // No day is stored for month 3, so the single read gives no value instead of failing.
    QVERIFY(!runTask(_db->getDayReadingsByMonth(3, 10).getSingleOrNull()));
    try {
        // getSingleOrNull is expected to throw StateError when more than one row matches.
        runTask(_db->getDayReadingsByMonth(2, 11).getSingleOrNull());
        QFAIL("two days of one date read as one");
    } catch (const StateError &e) {
        QCOMPARE(e.message(), QStringLiteral("Too many elements"));
    }
    // The list read of the same date returns both rows without complaint.
    QCOMPARE(runTask(_db->getDayReadingsByMonth(2, 11).get()).size(), 2);
    // The count covers every row of the table, the duplicated date included.
    QCOMPARE(runTask(_db->getDayReadingsCount().getSingleOrNull()), std::optional<qint64>(3));
}

void TestNamedQueries::sundayReadingsByMonth()
{
    // Both rows share Month 3, so only the second argument, matched against Week, tells them
    // apart.
    insert("internal_sundays", {{{"_id", 8}, {"Month", 3}, {"Week", 2}}, {{"_id", 9}, {"Month", 3}, {"Week", 3}}});
    const std::optional<GetSundayReadingsByMonthResult> sunday = runTask(_db->getSundayReadingsByMonth(3, 3).getSingleOrNull());
    QVERIFY(sunday);
    QCOMPARE(sunday->id(), std::optional<qint64>(9));
}

void TestNamedQueries::readingsAreDistinct()
{
    // Builds a reading whose every column is fixed except id, Order1 and update time.
    const auto reading = [](qint64 id, qint64 order, qint64 updated) {
        return ServerRow{{"id", id}, {"KataType", 2}, {"DayID", 40}, {"ReadingTime", 1}, {"Order1", order},
                         {"ReadingType", 3}, {"BookID", 47}, {"StartChapter", 3}, {"StartVerse", 16},
                         {"EndChapter", 3}, {"EndVerse", 20}, {"updated_at", updated}};
    };
    // 1 and 2 differ only in id and update time; 3 differs in Order1; 4 is another lectionary.
    QList<ServerRow> rows = {reading(1, 1, 100), reading(2, 1, 200), reading(3, 2, 100), reading(4, 1, 100)};
    // Only row 4 changes its KataType, to 5.
    rows[3].insert("KataType", 5);
    insert("internal_readings", rows);
    // Rows 1 and 2 fold into one result because they differ only in id and updated_at; row 3 stays
    // separate through Order1, and row 4 is left out by its KataType, giving 2 results.
    const QList<GetReadingsByBibleReferenceResult> found = runTask(_db->getReadingsByBibleReference(40, 2, 1, 3).get());
    QCOMPARE(found.size(), 2);
    for (const GetReadingsByBibleReferenceResult &r : found) {
        QCOMPARE(r.bookID(), std::optional<qint64>(47));
        QCOMPARE(r.startChapter(), std::optional<qint64>(3));
        QCOMPARE(r.startVerse(), std::optional<qint64>(16));
        QCOMPARE(r.endChapter(), std::optional<qint64>(3));
        QCOMPARE(r.endVerse(), std::optional<qint64>(20));
    }
    // With KataType 5 only row 4 matches.
    QCOMPARE(runTask(_db->getReadingsByBibleReference(40, 5, 1, 3).get()).size(), 1);
}

void TestNamedQueries::absentArgumentsMatchNothing()
{
    // The day's month and day are NULL, and the reading's DayID is NULL while its other columns
    // match the query below.
    insert("internal_days", {{{"_id", 1}, {"MonthID", QVariant()}, {"Day", QVariant()}}});
    insert("internal_readings", {{{"id", 1}, {"KataType", 0}, {"DayID", QVariant()}, {"ReadingTime", 1}, {"ReadingType", 1}}});
    // An absent argument is expected not to match a NULL column, so nothing is found.
    QVERIFY(!runTask(_db->getDayReadingsByMonth(std::nullopt, std::nullopt).getSingleOrNull()));
    QVERIFY(!runTask(_db->getDayReadingsByMonth(std::nullopt, 5).getSingleOrNull()));
    // Every argument but the absent day matches the stored reading, so the empty result comes from
    // the NULL DayID alone.
    QVERIFY(runTask(_db->getReadingsByBibleReference(std::nullopt, 0, 1, 1).get()).isEmpty());
}

void TestNamedQueries::versesOfAReading_data()
{
    QTest::addColumn<QVariant>("startChapter");
    QTest::addColumn<QVariant>("endChapter");
    QTest::addColumn<QVariant>("startVerse");
    QTest::addColumn<QVariant>("endVerse");
    QTest::addColumn<QStringList>("expected");

    // A default QVariant is null, and arg turns it into an absent argument.
    const QVariant none;
    QTest::newRow("3:16 to 3:20") << QVariant(3) << QVariant(3) << QVariant(16) << QVariant(20) << verses(3, 16, 20);
    // The end verse 4 limits only the last chapter; chapter 4 in between gives all 20 verses, but
    // not its heading line or 4:21, which has no stored text.
    QTest::newRow("3:16 to 5:4, all of chapter 4")
        << QVariant(3) << QVariant(5) << QVariant(16) << QVariant(4) << verses(3, 16, 20) + verses(4, 1, 20) + verses(5, 1, 4);
    // A start chapter after the end chapter is expected to match nothing.
    QTest::newRow("5:4 back to 3:16") << QVariant(5) << QVariant(3) << QVariant(4) << QVariant(16) << QStringList();
    QTest::newRow("one verse") << QVariant(6) << QVariant(6) << QVariant(20) << QVariant(20) << verses(6, 20, 20);
    // Within one chapter an end verse before the start verse also matches nothing.
    QTest::newRow("end verse before start verse") << QVariant(3) << QVariant(3) << QVariant(5) << QVariant(4) << QStringList();
    // Any absent bound is expected to give an empty result rather than an open range.
    QTest::newRow("absent start verse") << QVariant(3) << QVariant(5) << none << QVariant(4) << QStringList();
    QTest::newRow("absent end verse") << QVariant(3) << QVariant(5) << QVariant(16) << none << QStringList();
    QTest::newRow("absent start chapter") << none << QVariant(5) << QVariant(16) << QVariant(4) << QStringList();
    QTest::newRow("absent end chapter") << QVariant(3) << none << QVariant(16) << QVariant(4) << QStringList();
}

void TestNamedQueries::versesOfAReading()
{
    QFETCH(QVariant, startChapter);
    QFETCH(QVariant, endChapter);
    QFETCH(QVariant, startVerse);
    QFETCH(QVariant, endVerse);
    QFETCH(QStringList, expected);
    storeBible();
    // Maps a null QVariant to an absent argument and any other value to its integer.
    const auto arg = [](const QVariant &v) { return v.isNull() ? std::optional<qint64>() : std::optional<qint64>(v.toLongLong()); };
    QList<GetResponsesByBibleReferenceResult> rows = runTask(
        _db->getResponsesByBibleReference(648, arg(startChapter), arg(endChapter), arg(startVerse), arg(endVerse)).get());
    // The rows are sorted by chapter and verse because only their set, not the order of the query,
    // is checked; a missing chapter or verse sorts first as -1.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return std::pair(a.chapter().value_or(-1), a.verse().value_or(-1)) < std::pair(b.chapter().value_or(-1), b.verse().value_or(-1));
    });
    QStringList found;
    for (const GetResponsesByBibleReferenceResult &r : rows) {
        const QString place = QString("%1:%2").arg(r.chapter().value_or(-1)).arg(r.verse().value_or(-1));
        found << place;
        // storeBible stored each text as its own chapter:verse, so this ties each row to a text.
        QCOMPARE(r.english(), std::optional<QString>(place));
    }
    // A verse of section 649 or book 5 would appear here as a duplicate, so the exact list also
    // checks that book and section filter the rows.
    QCOMPARE(found, expected);
}

void TestNamedQueries::versesReadTheirTextRow()
{
    // The line carries updated_at 111 and the text row 222, so the dates read below show which
    // table each field comes from.
    insert("book_contents", {{{"book_id", 18}, {"line_id", 1}, {"response_id", 7}, {"section", 648}, {"chapter", 1},
                              {"verse", 1}, {"updated_at", qint64(111)}}});
    insert("responses", {{{"response_id", 7}, {"english", "In the beginning"}, {"coptic", "Ϧⲉⲛ ⲧⲁⲣⲭⲏ"},
                          {"bible_reference", "{}"}, {"updated_at", qint64(222)}}});
    const QList<GetResponsesByBibleReferenceResult> rows = runTask(_db->getResponsesByBibleReference(648, 1, 1, 1, 1).get());
    QCOMPARE(rows.size(), 1);
    const GetResponsesByBibleReferenceResult &verse = rows.first();
    QCOMPARE(verse.responseId(), std::optional<qint64>(7));
    // The update time read is the text row's 222, not the line's 111.
    QCOMPARE(verse.updatedAt(), std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(222)));
    QCOMPARE(verse.coptic(), std::optional<QString>("Ϧⲉⲛ ⲧⲁⲣⲭⲏ"));
    QCOMPARE(verse.bibleReference(), std::optional<QString>("{}"));
    // No thai text was stored, so that field is absent.
    QVERIFY(!verse.thai());
}

QTEST_GUILESS_MAIN(TestNamedQueries)
#include "tst_named_queries.moc"
