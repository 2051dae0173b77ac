// What the sync asks the database between downloads: watermarks, the lookups that
// tie server objects to books, and the prunes after the queue runs dry.

#include "common/coro_test.h"
#include "common/diagnostic_categories.h"
#include "database_fixture.h"

#include "database/book_completeness.h"
#include "database/connection/database_error.h"
#include "enums/errors.h"
#include "platform/diagnostics.h"

#include <QRegularExpression>
#include <QTest>

// Each slot runs against a database that init creates and cleanup tears down, so no test sees rows
// left by another; QtTest calls init before and cleanup after every test function, and once per
// data row for the data-driven slot.
class TestSyncBookkeeping : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tableWatermark();
    void tableWatermarkChecksItsNames();
    void bookWatermarks();
    void bookWatermarksWithoutLines();
    void downloadedBooksLeaveOutBooksWithoutLines();
    void bookIdFromTable();
    void bookFromId();
    void pruneLinesBeyondTheAnnouncedCount();
    void pruneSectionsNoLineUses();
    void pruneSectionsDeletesWhatNoLineNames_data();
    void pruneSectionsDeletesWhatNoLineNames();
    void pruneResponsesInSlices();
    void pruneResponsesWithNothingToDo();
    void failedSliceKeepsEveryResponse();

private:
    void insert(const QString &table, const QList<ServerRow> &rows);
    void addLines(qint64 bookId, int from, int to, qint64 responseBase = 0, qint64 section = 0);
    qint64 count(const QString &table);

    // Owns the files the database lives in; _db is opened from it and is released before it.
    std::unique_ptr<DatabaseFixture> _files;
    std::unique_ptr<AppDatabase> _db;
    // Every line the diagnostic sink receives during the current test, in arrival order; the prune
    // tests match their timing lines here.
    QStringList _diagnostics;
};

void TestSyncBookkeeping::init()
{
    _files = std::make_unique<DatabaseFixture>();
    // QVERIFY returns from init on failure, so a broken fixture stops the test before _db is
    // opened.
    QVERIFY(_files->isValid());
    _db = _files->open();
    _diagnostics.clear();
    // The database category is switched on so the prunes' timing lines reach the sink.
    enableDiagnostics({"vmk.database"});
    setDiagnosticSink([this](const QString &line) { _diagnostics << line; });
}

void TestSyncBookkeeping::cleanup()
{
    // The sink is cleared first because its lambda captures this; then the database is dropped
    // before the fixture it was opened from.
    setDiagnosticSink({});
    _db.reset();
    _files.reset();
}

void TestSyncBookkeeping::insert(const QString &table, const QList<ServerRow> &rows)
{
    // runTask finishes the bulk insert before returning, so the rows are in place for the next
    // statement.
    runTask(_db->customBulkInsert(table, rows));
}

void TestSyncBookkeeping::addLines(qint64 bookId, int from, int to, qint64 responseBase, qint64 section)
{
    QList<ServerRow> rows;
    for (int line = from; line <= to; ++line) {
        rows << ServerRow{{"book_id", bookId}, {"line_id", line},
                          {"response_id", responseBase ? QVariant(responseBase + line) : QVariant()},
                          {"section", section ? QVariant(section) : QVariant()}, {"updated_at", qint64(1000 + line)}};
    }
    insert("book_contents", rows);
}

qint64 TestSyncBookkeeping::count(const QString &table)
{
    // The table name is pasted into a quoted identifier, so this is only fed the fixed table names
    // of these tests; the first column of the single COUNT row is the result.
    return runTask(_db->customSelect("SELECT COUNT(*) FROM \"" + table + "\"")).row(0).at(0).toLongLong();
}

// An empty table and a table whose only row has a NULL updated_at both give no watermark, not an
// epoch-zero time; the later rows then show that the newer of two values wins and comes back as a
// QDateTime.
void TestSyncBookkeeping::tableWatermark()
{
    QCOMPARE(runTask(_db->getMaxUpdatedAtForTable("updated_at", "book")), std::optional<QDateTime>());
    insert("book", {{{"id", 1}, {"updated_at", QVariant()}}});
    QCOMPARE(runTask(_db->getMaxUpdatedAtForTable("updated_at", "book")), std::optional<QDateTime>());
    insert("book", {{{"id", 2}, {"updated_at", "2024-07-01T06:00:00Z"}}, {{"id", 3}, {"updated_at", "2023-01-01T00:00:00Z"}}});
    QCOMPARE(runTask(_db->getMaxUpdatedAtForTable("updated_at", "book")),
             std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1719813600)));
    // An integer updated_at is read as seconds since the epoch, so 500 comes back as
    // fromSecsSinceEpoch(500).
    insert("internal_days", {{{"_id", 1}, {"updated_at", qint64(500)}}});
    QCOMPARE(runTask(_db->getMaxUpdatedAtForTable("updated_at", "internal_days")),
             std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(500)));
}

void TestSyncBookkeeping::tableWatermarkChecksItsNames()
{
    // A table name or a column name carrying extra SQL is refused with ArgumentError.
    VMK_EXPECT_THROW(runTask(_db->getMaxUpdatedAtForTable("updated_at", "book; DROP TABLE book")), ArgumentError);
    VMK_EXPECT_THROW(runTask(_db->getMaxUpdatedAtForTable("updated_at) FROM book; --", "book")), ArgumentError);
    // COUNT on book still works and finds nothing, so neither refused call dropped the table or
    // wrote to it.
    QCOMPARE(count("book"), 0);
}

void TestSyncBookkeeping::bookWatermarks()
{
    // Book 30's text 99 (5000) and section 8 (6000) are newer than anything book 29 uses; the
    // expected values below show they are not counted for book 29.
    insert("responses", {{{"response_id", 11}, {"updated_at", qint64(300)}}, {{"response_id", 12}, {"updated_at", qint64(900)}},
                         {{"response_id", 99}, {"updated_at", qint64(5000)}}});
    insert("section", {{{"id", 7}, {"updated_at", qint64(250)}}, {{"id", 8}, {"updated_at", qint64(6000)}}});
    // Book 29 uses texts 11 and 12 and section 7; text 99 and section 8 belong to no line of it.
    insert("book_contents", {{{"book_id", 29}, {"line_id", 1}, {"response_id", 11}, {"section", 7}, {"updated_at", qint64(40)}},
                             {{"book_id", 29}, {"line_id", 2}, {"response_id", 12}, {"section", 7}, {"updated_at", qint64(70)}},
                             {{"book_id", 30}, {"line_id", 9}, {"response_id", 99}, {"section", 8}, {"updated_at", qint64(80)}}});
    // Max over the texts book 29's lines reference: 300 and 900 give 900.
    QCOMPARE(runTask(_db->getResponseMaxUpdatedAtForBook(29)), std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(900)));
    // Only section 7 is referenced, twice, so its 250 is the answer.
    QCOMPARE(runTask(_db->getSectionMaxUpdatedAtForBook(29)), std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(250)));
    // Here the lines' own updated_at is used: 40 and 70 give 70.
    QCOMPARE(runTask(_db->getBookContentsMaxUpdatedAtForBook(29)), std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(70)));
    // The highest line_id is taken per book: 2 for book 29, 9 for book 30.
    QCOMPARE(runTask(_db->getBookMaxLineId(29)), std::optional<qint64>(2));
    QCOMPARE(runTask(_db->getBookMaxLineId(30)), std::optional<qint64>(9));
    // The completeness pass over the lines finds the same newest section and text.
    const BookCompleteness completeness = runTask(getBookCompleteness(*_db, 29));
    QCOMPARE(completeness.newestResponse, std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(900)));
    QCOMPARE(completeness.newestSection, std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(250)));
}

void TestSyncBookkeeping::bookWatermarksWithoutLines()
{
    // With no lines at all every watermark is empty.
    QCOMPARE(runTask(_db->getResponseMaxUpdatedAtForBook(29)), std::optional<QDateTime>());
    QCOMPARE(runTask(_db->getSectionMaxUpdatedAtForBook(29)), std::optional<QDateTime>());
    QCOMPARE(runTask(_db->getBookContentsMaxUpdatedAtForBook(29)), std::optional<QDateTime>());
    QCOMPARE(runTask(_db->getBookMaxLineId(29)), std::optional<qint64>());
    // Lines whose texts and sections are not stored.
    addLines(29, 1, 3, 100, 5);
    // Lines pointing at absent texts and sections give no watermark, while the max line id still
    // counts those lines.
    QCOMPARE(runTask(_db->getResponseMaxUpdatedAtForBook(29)), std::optional<QDateTime>());
    QCOMPARE(runTask(_db->getSectionMaxUpdatedAtForBook(29)), std::optional<QDateTime>());
    QCOMPARE(runTask(_db->getBookMaxLineId(29)), std::optional<qint64>(3));
    BookCompleteness completeness = runTask(getBookCompleteness(*_db, 29));
    QCOMPARE(completeness.newestResponse, std::optional<QDateTime>());
    QCOMPARE(completeness.newestSection, std::optional<QDateTime>());
    // One line's text stored: the lines that miss theirs do not hide it.
    insert("responses", {{{"response_id", 102}, {"updated_at", qint64(777)}}});
    completeness = runTask(getBookCompleteness(*_db, 29));
    // Of responses 101 to 103 only 102 exists, so its 777 is the newest, and both ways of asking
    // must agree on it.
    QCOMPARE(completeness.newestResponse, std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(777)));
    QCOMPARE(completeness.newestResponse, runTask(_db->getResponseMaxUpdatedAtForBook(29)));
    QCOMPARE(completeness.newestSection, std::optional<QDateTime>());
}

void TestSyncBookkeeping::downloadedBooksLeaveOutBooksWithoutLines()
{
    // Book 2 is in the catalogue but gets no line below.
    insert("book", {{{"id", 1}, {"table", "psalmody"}, {"english", "Psalmody"}},
                    {{"id", 2}, {"table", "kiahk"}, {"english", "Kiahk"}},
                    {{"id", 3}, {"table", "pascha"}, {"english", "Pascha"}}});
    addLines(1, 1, 5);
    addLines(3, 1, 1);
    QList<BookData> books = runTask(_db->getDownloadedBooks());
    // The expected order is imposed here, by id.
    std::sort(books.begin(), books.end(), [](const BookData &a, const BookData &b) { return *a.id() < *b.id(); });
    // Only books 1 and 3 have lines.
    QCOMPARE(books.size(), 2);
    // Whole-object equality: the fields book 1's row leaves unset must come back unset.
    QCOMPARE(books.at(0), BookData({.id = 1, .table = "psalmody", .english = "Psalmody"}));
    QCOMPARE(books.at(1).table(), std::optional<QString>("pascha"));
}

void TestSyncBookkeeping::bookIdFromTable()
{
    // Books 2 and 3 share the table name kiahk.
    insert("book", {{{"id", 1}, {"table", "psalmody"}}, {{"id", 2}, {"table", "kiahk"}}, {{"id", 3}, {"table", "kiahk"}}});
    QCOMPARE(runTask(_db->getBookIdFromTable("psalmody")), std::optional<qint64>(1));
    // A table name no book uses gives no id.
    QCOMPARE(runTask(_db->getBookIdFromTable("section")), std::optional<qint64>());
    // The quoted OR clause is matched as a literal table name, finds nothing, and does not widen
    // the lookup to every row.
    QCOMPARE(runTask(_db->getBookIdFromTable("psalmody' OR '1'='1")), std::optional<qint64>());
    // A table name matching two books throws StateError instead of picking one.
    try {
        runTask(_db->getBookIdFromTable("kiahk"));
        QFAIL("two books share one table");
    } catch (const StateError &e) {
        QCOMPARE(e.message(), QStringLiteral("Too many elements"));
    }
}

void TestSyncBookkeeping::bookFromId()
{
    insert("book", {{{"id", 29}, {"table", "psalmody"}, {"lines", 120}, {"released", 1}}});
    // Unset columns stay empty in the expected BookData, so the mapping adds nothing beyond the
    // stored row.
    QCOMPARE(runTask(_db->getBookFromId(29)), std::optional<BookData>(BookData({.id = 29, .table = "psalmody", .lines = 120, .released = 1})));
    // An id with no row gives no book.
    QCOMPARE(runTask(_db->getBookFromId(30)), std::optional<BookData>());
}

void TestSyncBookkeeping::pruneLinesBeyondTheAnnouncedCount()
{
    // Book 1 has 120 lines against an announced 100, book 2 announces none, book 3 has exactly its
    // 10, and book 4 is missing from the catalogue.
    insert("book", {{{"id", 1}, {"lines", 100}}, {{"id", 2}, {"lines", QVariant()}}, {{"id", 3}, {"lines", 10}}});
    addLines(1, 1, 120);
    addLines(2, 1, 50);
    addLines(3, 1, 10);
    addLines(4, 1, 5);  // a book that is not in the catalogue
    // Only lines past a non-NULL announced count go, which is 20 of book 1's; book 2 and book 4
    // have no count to exceed, and book 3 is within its count.
    runTask(_db->pruneOrphanedLines());
    QCOMPARE(runTask(_db->getBookMaxLineId(1)), std::optional<qint64>(100));
    QCOMPARE(runTask(_db->customSelect("SELECT COUNT(*) FROM book_contents WHERE book_id = 1")).row(0).at(0).toLongLong(), 100);
    QCOMPARE(runTask(_db->getBookMaxLineId(2)), std::optional<qint64>(50));
    QCOMPARE(runTask(_db->getBookMaxLineId(3)), std::optional<qint64>(10));
    QCOMPARE(runTask(_db->getBookMaxLineId(4)), std::optional<qint64>(5));
    // One diagnostic line for the prune, giving the number removed and the time taken.
    QCOMPARE(_diagnostics.size(), 1);
    QVERIFY2(QRegularExpression("^Pruned 20 orphaned lines in \\d+ ms$").match(_diagnostics.first()).hasMatch(),
             qPrintable(_diagnostics.first()));
}

void TestSyncBookkeeping::pruneSectionsNoLineUses()
{
    insert("section", {{{"id", 7}, {"english", "Vespers"}}, {{"id", 8}, {"english", "Matins"}}, {{"id", 9}, {"english", "Prime"}}});
    addLines(1, 1, 3, 0, 8);
    // The prune returns the deleted sections with their stored data; their order is not fixed, so
    // they are sorted by id.
    QList<SectionData> deleted = runTask(_db->pruneOrphanedSections());
    std::sort(deleted.begin(), deleted.end(), [](const SectionData &a, const SectionData &b) { return *a.id() < *b.id(); });
    QCOMPARE(deleted, (QList<SectionData>{SectionData({.id = 7, .english = "Vespers"}), SectionData({.id = 9, .english = "Prime"})}));
    // Only section 8 is left.
    QCOMPARE(count("section"), 1);
    QVERIFY2(QRegularExpression("^Pruned 2 sections in \\d+ ms$").match(_diagnostics.value(0)).hasMatch(),
             qPrintable(_diagnostics.value(0)));
}

void TestSyncBookkeeping::pruneSectionsDeletesWhatNoLineNames_data()
{
    // The sections' values of the lines, written as SQL literals, against sections 1 to 6.
    QTest::addColumn<QStringList>("lineSections");
    // With no lines every section is orphaned.
    QTest::newRow("no lines") << QStringList{};
    // NULL names no section, so all six go.
    QTest::newRow("only lines without a section") << QStringList{"NULL", "NULL"};
    // Duplicates and NULLs mixed in: only 2 and 5 stay.
    QTest::newRow("some sections named, some twice") << QStringList{"2", "2", "5", "NULL", "2"};
    // Nothing is orphaned, so the prune returns an empty list.
    QTest::newRow("every section named") << QStringList{"1", "2", "3", "4", "5", "6"};
    // Ids outside 1 to 6, zero and a negative name nothing stored; only 3 stays.
    QTest::newRow("sections that are not stored") << QStringList{"3", "40", "0", "-2"};
    // Which text and real values equal an integer id is left to SQLite's comparison, read back
    // below rather than written here.
    QTest::newRow("stored as text or real") << QStringList{"'4'", "'x4'", "3.0", "5.5", "' 6'"};
}

void TestSyncBookkeeping::pruneSectionsDeletesWhatNoLineNames()
{
    QFETCH(QStringList, lineSections);
    {
        // RawDatabase writes straight to the file, outside the app's API, so the literals are
        // stored with whatever types SQLite gives them.
        RawDatabase raw(_files->path());
        runTask(_db->isTablePresent("section"));
        for (int id = 1; id <= 6; ++id)
            raw.exec(QStringLiteral("INSERT INTO section (id, english) VALUES (%1, 'section %1')").arg(id));
        for (int line = 0; line < lineSections.size(); ++line)
            raw.exec(QStringLiteral("INSERT INTO book_contents (book_id, line_id, section) VALUES (1, %1, %2)")
                         .arg(line + 1)
                         .arg(lineSections.at(line)));
    }
    // What the prune must delete: each section for which no line has that section.
    QList<qint64> expected;
    {
        // The expected ids come from SQLite evaluating the same equality between
        // book_contents.section and section.id, so the mixed-type rows need no hand-written
        // answer.
        RawDatabase raw(_files->path());
        for (const QVariantList &row : raw.rows("SELECT id FROM section WHERE NOT EXISTS (SELECT section FROM "
                                                "book_contents WHERE book_contents.section = section.id) ORDER BY id"))
            expected << row.at(0).toLongLong();
    }
    QList<qint64> deleted;
    for (const SectionData &section : runTask(_db->pruneOrphanedSections()))
        deleted << section.id().value_or(-1);
    // Sorted to match the ORDER BY id of the expected list.
    std::sort(deleted.begin(), deleted.end());
    QCOMPARE(deleted, expected);
    // Whatever was not returned must still be stored.
    QCOMPARE(count("section"), 6 - expected.size());
}

void TestSyncBookkeeping::pruneResponsesInSlices()
{
    // 2000 texts that no line uses (three slices: 900, 900 and 200) and 50 that are used.
    QList<ServerRow> texts;
    // Ids 1 to 2050, each with its own english text to check against what comes back.
    for (int id = 1; id <= 2050; ++id)
        texts << ServerRow{{"response_id", id}, {"english", QString("text %1").arg(id)}};
    // Inserted in batches of 1000 rows.
    for (int start = 0; start < texts.size(); start += 1000)
        insert("responses", texts.mid(start, 1000));
    addLines(1, 1, 50, 2000);  // responses 2001 to 2050
    const QList<Response> deleted = runTask(_db->pruneOrphanedResponses());
    // Exactly the 2000 texts no line uses are returned.
    QCOMPARE(deleted.size(), 2000);
    QSet<qint64> ids;
    for (const Response &r : deleted) {
        ids.insert(*r.responseId());
        // Each returned text carries the english stored for its own id.
        QCOMPARE(r.english(), std::optional<QString>(QString("text %1").arg(*r.responseId())));
    }
    // 2000 distinct ids, so no text is returned twice across slices.
    QCOMPARE(ids.size(), 2000);
    QVERIFY(!ids.contains(2001));
    QCOMPARE(count("responses"), 50);
    QVERIFY2(QRegularExpression("^Pruned 2000 responses in \\d+ ms$").match(_diagnostics.value(0)).hasMatch(),
             qPrintable(_diagnostics.value(0)));
}

void TestSyncBookkeeping::pruneResponsesWithNothingToDo()
{
    // Both texts are used by lines.
    insert("responses", {{{"response_id", 1}}, {{"response_id", 2}}});
    insert("book_contents", {{{"book_id", 1}, {"line_id", 1}, {"response_id", 1}}, {{"book_id", 1}, {"line_id", 2}, {"response_id", 2}}});
    // A trigger that would fail any delete shows that none runs.
    runTask(_db->customStatement("CREATE TRIGGER no_deletes BEFORE DELETE ON responses BEGIN SELECT RAISE(ABORT, 'deleted'); END"));
    // No orphans: an empty list, and because the trigger would abort any DELETE, the call
    // succeeding shows none was issued.
    QVERIFY(runTask(_db->pruneOrphanedResponses()).isEmpty());
    // A prune with nothing to do still logs its line, with 0.
    QVERIFY2(QRegularExpression("^Pruned 0 responses in \\d+ ms$").match(_diagnostics.value(0)).hasMatch(),
             qPrintable(_diagnostics.value(0)));
}

void TestSyncBookkeeping::failedSliceKeepsEveryResponse()
{
    QList<ServerRow> texts;
    // 2000 texts and no lines, so every one is orphaned.
    for (int id = 1; id <= 2000; ++id)
        texts << ServerRow{{"response_id", id}};
    insert("responses", texts.mid(0, 1000));
    insert("responses", texts.mid(1000));
    // The trigger aborts only the delete of text 1999; every other row could be deleted on its
    // own.
    runTask(_db->customStatement("CREATE TRIGGER keep_last BEFORE DELETE ON responses WHEN OLD.response_id = 1999 "
                                 "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    // The abort surfaces from the prune as DatabaseError.
    VMK_EXPECT_THROW(runTask(_db->pruneOrphanedResponses()), DatabaseError);
    // All 2000 are still stored: no slice's delete survives the failure, not even for rows the
    // trigger lets through.
    QCOMPARE(count("responses"), 2000);
}

QTEST_GUILESS_MAIN(TestSyncBookkeeping)
#include "tst_sync_bookkeeping.moc"
