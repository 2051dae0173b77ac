// Reading a book for the reader from a real database file: line order, roles,
// seasons, sections and texts that are or are not stored, presence counts, and
// single sections.

#include "common/coro_test.h"
#include "common/diagnostic_categories.h"

#include "controllers/book_reader_controller.h"
#include "database/app_database.h"
#include "database/book_contents_queries.h"
#include "database/connection/database_connection.h"
#include "database/connection/database_error.h"
#include "database/connection/result_set.h"
#include "enums/errors.h"
#include "models/book_store.h"
#include "platform/dependency_container.h"
#include "platform/diagnostics.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shared by the section inserts and their expected fields, so the stored English name and the one
// compared against stay the same.
const QString kVespers = QStringLiteral("Vespers");

}

// Each test runs against a new database file in its own temporary directory, which init makes and
// cleanup removes. Diagnostics from the "vmk.database" category are collected in _diagnostics so
// that presence checks can compare the last line written.
class TestBookContents : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linesComeInLineOrderOfTheirBookOnly();
    void storedRolesBecomeRoles_data();
    void storedRolesBecomeRoles();
    void roleOutsideItsRangeFailsTheWholeBook_data();
    void roleOutsideItsRangeFailsTheWholeBook();
    void anyStoredSeasonMarksTheLine();
    void joinedSectionsAndTextsAreCarriedWhole();
    void missingSectionAndTextLeaveTheLineInPlace();
    void textsReadAsEveryOtherReadReadsThem_data();
    void textsReadAsEveryOtherReadReadsThem();
    void unreadableStoredValuesFailTheRead_data();
    void unreadableStoredValuesFailTheRead();
    void bookWithoutIdHasNoLines();
    void aFileThatIsNoDatabaseFailsTheCall();

    void presenceComparesStoredAndAnnouncedLines_data();
    void presenceComparesStoredAndAnnouncedLines();

    void sectionById();

private:
    // Runs one statement to completion on the test database. The args are bound in order to ?1, ?2
    // and so on, and an exception from the task reaches the caller through runTask.
    void exec(const QString &sql, const QVariantList &args = {});
    // Any argument left default-constructed is a null QVariant, so that column is stored as NULL:
    // no role, section, text or season.
    void addLine(qint64 book, qint64 line, const QVariant &role = {}, const QVariant &section = {},
                 const QVariant &response = {}, const QVariant &season = {});

    // Holds the directory that contains app.db; _db must be released before it so the file is
    // closed before the directory goes.
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<AppDatabase> _db;
    // Every line the diagnostic sink receives, appended in order; cleared by init for each test
    // function and data row.
    QStringList _diagnostics;
};

void TestBookContents::init()
{
    // Test mode points QStandardPaths at test locations, so nothing the code under test writes
    // there lands among the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    // init runs before every test function and every data row, so each starts from a database file
    // that holds only what that test inserts.
    _db = std::make_unique<AppDatabase>(DatabaseConnection::forFile(_dir->filePath(QStringLiteral("app.db"))));
    _diagnostics.clear();
    enableDiagnostics({"vmk.database"});
    setDiagnosticSink([this](const QString &line) { _diagnostics << line; });
}

void TestBookContents::cleanup()
{
    // The sink's lambda captures this, so it is removed before the test's state is torn down.
    setDiagnosticSink({});
    // The database is reset before the directory so its file is closed before the directory
    // holding it is deleted.
    _db.reset();
    _dir.reset();
    // Clearing registrations keeps anything registered during one test from being seen by the
    // next; joinedSectionsAndTextsAreCarriedWhole relies on nothing being registered.
    DependencyContainer::instance().clear();
    // Objects scheduled for deferred deletion are deleted here rather than outliving the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestBookContents::exec(const QString &sql, const QVariantList &args)
{
    runTask(_db->connection().execute(sql, args));
}

void TestBookContents::addLine(qint64 book, qint64 line, const QVariant &role, const QVariant &section,
                               const QVariant &response, const QVariant &season)
{
    exec(QStringLiteral("INSERT INTO book_contents (book_id, line_id, role, section, response_id, season) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
         {book, line, role, section, response, season});
}

// Lines are inserted out of order, with a line of book 13 among them. The read must sort by line
// id and keep only book 12, giving 1, 2, 5.
void TestBookContents::linesComeInLineOrderOfTheirBookOnly()
{
    addLine(12, 5);
    addLine(12, 1);
    addLine(13, 3);
    addLine(12, 2);
    const QList<BookLine> lines = runTask(getBookContents(*_db, UIBook({.id = 12})));
    QList<qint64> ids;
    for (const BookLine &line : lines)
        ids << line.lineId.value_or(-1);
    QCOMPARE(ids, (QList<qint64>{1, 2, 5}));
}

void TestBookContents::storedRolesBecomeRoles_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected"); // -1: no role
    // A NULL and a stored 0 both mean no role. Stored 1 to 14 map onto Role values, and 14 is the
    // highest accepted, since 15 fails in the next test.
    QTest::newRow("none stored") << QVariant() << -1;
    QTest::newRow("0 is no role") << QVariant(0) << -1;
    QTest::newRow("1 congregation north") << QVariant(1) << int(Role::congregationNorth);
    QTest::newRow("3 priest") << QVariant(3) << int(Role::priest);
    QTest::newRow("11 bible") << QVariant(11) << int(Role::bible);
    QTest::newRow("14 divider") << QVariant(14) << int(Role::divider);
}

void TestBookContents::storedRolesBecomeRoles()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    addLine(12, 1, stored);
    const QList<BookLine> lines = runTask(getBookContents(*_db, UIBook({.id = 12})));
    QCOMPARE(lines.size(), 1);
    // Checking has_value against the expectation catches a stored 0 or NULL that wrongly became a
    // role, not only a wrong role.
    QCOMPARE(lines.first().role.has_value(), expected >= 0);
    if (expected >= 0)
        QCOMPARE(int(*lines.first().role), expected);
}

void TestBookContents::roleOutsideItsRangeFailsTheWholeBook_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::newRow("15") << 15LL;
    QTest::newRow("-1") << -1LL;
    // 4294967296 is 2^32. If it were cut to 32 bits it would become 0 and read as no role instead
    // of failing.
    QTest::newRow("huge") << 4294967296LL;
}

void TestBookContents::roleOutsideItsRangeFailsTheWholeBook()
{
    QFETCH(qint64, stored);
    // The bad role sits between two valid lines, so the whole read must throw RangeError rather
    // than skip or drop that one line.
    addLine(12, 1, 3);
    addLine(12, 2, stored);
    addLine(12, 3, 5);
    VMK_EXPECT_THROW(runTask(getBookContents(*_db, UIBook({.id = 12}))), RangeError);
    // The other books are not affected.
    addLine(13, 1, 3);
    // After the failure the same database still reads book 13. The error belongs to book 12's
    // rows, not to the connection.
    QCOMPARE(runTask(getBookContents(*_db, UIBook({.id = 13}))).size(), 1);
}

void TestBookContents::anyStoredSeasonMarksTheLine()
{
    // Unlike a role, a stored season of 0 still counts as a season; only NULL leaves the line
    // without one.
    addLine(12, 1, {}, {}, {}, 0);
    addLine(12, 2, {}, {}, {}, 7);
    addLine(12, 3);
    const QList<BookLine> lines = runTask(getBookContents(*_db, UIBook({.id = 12})));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).season.has_value());
    QVERIFY(lines.at(1).season.has_value());
    QVERIFY(!lines.at(2).season.has_value());
}

void TestBookContents::joinedSectionsAndTextsAreCarriedWhole()
{
    // updated_at is stored as seconds since the epoch and is expected back as
    // QDateTime::fromSecsSinceEpoch of the same number; is_collapsed 1 is carried as the number 1.
    exec(QStringLiteral("INSERT INTO section (id, english, arabic, coptic, thai, is_collapsed, updated_at) "
                        "VALUES (4, ?1, 'عشية', 'ⲛⲁⲩ', 'สวด', 1, 1700000000)"),
         {kVespers});
    exec(QStringLiteral("INSERT INTO responses (response_id, english, coptic, bible_reference, updated_at) "
                        "VALUES (9, 'Amen', 'ⲁⲙⲏⲛ', '[]', 1700000100)"));
    addLine(12, 1, 3, 4, 9);
    addLine(12, 2, 5, 4, 9);
    exec(QStringLiteral("UPDATE book_contents SET chapter = 3, verse = 16, subsection = 8, updated_at = 5 "
                        "WHERE line_id = 1"));

    // The controller is passed to the read so the test can check that each returned line points
    // back at it.
    BookReaderController reader;
    const QList<BookLine> lines = runTask(getBookContents(*_db, UIBook({.id = 12}), &reader));
    QCOMPARE(lines.size(), 2);
    const BookLine &first = lines.first();
    QVERIFY(first.section.has_value());
    const SectionData::Fields expectedSection{
        .id = 4, .english = kVespers, .arabic = QStringLiteral("عشية"), .coptic = QStringLiteral("ⲛⲁⲩ"),
        .thai = QStringLiteral("สวด"), .isCollapsed = 1, .updatedAt = QDateTime::fromSecsSinceEpoch(1700000000)};
    QVERIFY(first.section->fields() == expectedSection);
    // The read never sets a section's first line id; it stays unset until a line is given its own
    // copy, as shown below.
    QVERIFY(!first.section->firstLineId().has_value());
    QVERIFY(first.response.has_value());
    const Response::Fields expectedResponse{
        .responseId = 9, .english = QStringLiteral("Amen"), .coptic = QStringLiteral("ⲁⲙⲏⲛ"),
        .bibleReference = QStringLiteral("[]"), .updatedAt = QDateTime::fromSecsSinceEpoch(1700000100)};
    QVERIFY(first.response->fields() == expectedResponse);
    QCOMPARE(first.chapter, std::optional<qint64>(3));
    QCOMPARE(first.verse, std::optional<qint64>(16));
    // The line's own date is not carried.
    QVERIFY(!first.updatedAt.has_value());
    // Asking for the "english" key returns the joined text's English column, here "Amen".
    QCOMPARE(first.getLocalizedResponse(QStringLiteral("english")), std::optional<QString>(QStringLiteral("Amen")));

    // Both lines of the section carry equal sections, and a line given another
    // section (as the reader gives each run its first line) leaves the other's
    // as it was.
    QVERIFY(lines.at(1).section == first.section);
    QVERIFY(lines.at(1).section->fields() == expectedSection);
    // Sections behave as values. Setting first line id 1 on a copy placed in regrouped[0] leaves
    // regrouped[1] and the original lines[0] still without one.
    QList<BookLine> regrouped = lines;
    UISection run = *regrouped.at(0).section;
    run.setFirstLineId(1);
    regrouped[0].section = run;
    QCOMPARE(regrouped.at(0).section->firstLineId(), std::optional<qint64>(1));
    QVERIFY(!regrouped.at(1).section->firstLineId().has_value());
    QVERIFY(!lines.at(0).section->firstLineId().has_value());
    QVERIFY(regrouped.at(1).section->fields() == expectedSection);
    // Every line reaches the controller of the reader that asked, for its
    // transliterations; the read registers none of its own.
    QCOMPARE(first.bookReaderController.data(), &reader);
    QCOMPARE(lines.at(1).bookReaderController.data(), &reader);
    // The controller reaches the lines only through the argument. The read does not register it,
    // and a read without one leaves each line's pointer null.
    QVERIFY(!DependencyContainer::instance().isRegistered<BookReaderController>());
    const QList<BookLine> unasked = runTask(getBookContents(*_db, UIBook({.id = 12})));
    QVERIFY(!unasked.first().bookReaderController);
    QVERIFY(!DependencyContainer::instance().isRegistered<BookReaderController>());
}

void TestBookContents::missingSectionAndTextLeaveTheLineInPlace()
{
    addLine(12, 1, 3, 77, 88);
    addLine(12, 2, 3);
    const QList<BookLine> lines = runTask(getBookContents(*_db, UIBook({.id = 12})));
    QCOMPARE(lines.size(), 2);
    for (const BookLine &line : lines) {
        QVERIFY(line.section.has_value());
        QVERIFY(line.section->fields() == SectionData::Fields{});
        QVERIFY(!line.response.has_value());
        QVERIFY(!line.getLocalizedResponse(QStringLiteral("english")).has_value());
    }
}

void TestBookContents::textsReadAsEveryOtherReadReadsThem_data()
{
    // The stored bytes are cast to TEXT on insert. A byte-order mark at the very start is dropped,
    // while one inside the text is kept as U+FEFF.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("Amen") << QStringLiteral("Amen");
    QTest::newRow("byte-order mark and ASCII") << QByteArray("\xEF\xBB\xBF" "Amen") << QStringLiteral("Amen");
    QTest::newRow("byte-order mark and Arabic") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("آمين").toUtf8()
                                                << QStringLiteral("آمين");
    QTest::newRow("a mark inside is kept") << QByteArray("A\xEF\xBB\xBF" "men") << QStringLiteral("A\uFEFFmen");
    // Texts of one script are kept a byte a letter, any other in UTF-16: each
    // reads back as it was stored.
    const auto row = [](const char *name, const QString &text) { QTest::newRow(name) << text.toUtf8() << text; };
    row("one Arabic letter", QStringLiteral("\u0628"));
    row("Arabic, digits and stops", QStringLiteral("سطر تجريبي 12: جملة، بطول عادي؟"));
    row("Latin-1 beyond ASCII", QStringLiteral("Ave María, grâce"));
    row("Coptic with its marks", QStringLiteral("ⲥⲁϫⲓ ⲛ̀ⲧⲉ ⲡⲓϫⲱⲙ ⲉⲧⲟⲩⲱϣ ⲙ̀ⲙⲟϥ"));
    // The first row spans U+0600 to U+067F, 128 code points; the next reaches U+0680, one further,
    // so texts on both sides of that width are checked.
    row("the widest run of one script", QStringLiteral("\u0600 a \u067F"));
    row("just wider than a run", QStringLiteral("\u0600 a \u0680"));
    // U+1F54A is two UTF-16 units, so "Amen " plus it has a QString size of 7, and textLength must
    // report 7 too.
    row("beyond the basic plane", QStringLiteral("Amen \U0001F54A"));
}

void TestBookContents::textsReadAsEveryOtherReadReadsThem()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    // The same bytes are bound once as ?1 and written to both the english and arabic columns, so
    // both keys below must read the same text.
    exec(QStringLiteral("INSERT INTO responses (response_id, english, arabic) "
                        "VALUES (9, CAST(?1 AS TEXT), CAST(?1 AS TEXT))"),
         {stored});
    addLine(12, 1, 3, {}, 9);
    const std::shared_ptr<const BookStore> store = runTask(getBookStore(*_db, UIBook({.id = 12})));
    QCOMPARE(store->size(), 1);
    // A plain select of the column is the reference: the store's text must match what this
    // ordinary read returns.
    const ResultSet plain = runTask(_db->connection().select(QStringLiteral("SELECT english FROM responses")));
    QCOMPARE(plain.rowValues(0).at(0).toString(), text);
    for (const QString &key : {QStringLiteral("english"), QStringLiteral("arabic")}) {
        QCOMPARE(store->text(0, BookStore::columnOfKey(key)), std::optional<QString>(text));
        // textLength counts UTF-16 units, the same as QString::size, not bytes or code points.
        QCOMPARE(store->textLength(0, BookStore::columnOfKey(key)), int(text.size()));
    }
    QCOMPARE(store->line(0, {}).getLocalizedResponse(QStringLiteral("english")), std::optional<QString>(text));
}

void TestBookContents::unreadableStoredValuesFailTheRead_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<bool>("readable");
    // Every value a line is made of is checked while the book is read on the
    // worker: the line itself is made later, on the thread that shows it,
    // where a failure would have nothing to catch it.
    QTest::newRow("a time beyond any date") << u"UPDATE responses SET updated_at = 100000000000000000"_s << false;
    QTest::newRow("a time before any date") << u"UPDATE responses SET updated_at = -100000000000000000"_s << false;
    QTest::newRow("a time that is no number") << u"UPDATE responses SET updated_at = 'soon'"_s << false;
    // A time given as the text of a number is read as that number.
    QTest::newRow("a time as the text of a number") << u"UPDATE responses SET updated_at = '1700000000'"_s << true;
    QTest::newRow("a chapter that is no number") << u"UPDATE book_contents SET chapter = 'twelve'"_s << false;
    // A real verse number is accepted as well.
    QTest::newRow("a real number of a verse") << u"UPDATE book_contents SET verse = 16.5"_s << true;
}

void TestBookContents::unreadableStoredValuesFailTheRead()
{
    QFETCH(QString, update);
    QFETCH(bool, readable);
    exec(QStringLiteral("INSERT INTO responses (response_id, english, updated_at) VALUES (9, 'Amen', 1700000100)"));
    addLine(12, 1, 3, {}, 9);
    // Both lines use text 9, so the read meets the bad value on more than one line.
    addLine(12, 2, 3, {}, 9);
    exec(update);
    if (!readable) {
        // The throw comes from getBookStore itself, before any line is built from the store.
        VMK_EXPECT_THROW(runTask(getBookStore(*_db, UIBook({.id = 12}))), FormatError);
        return;
    }
    const std::shared_ptr<const BookStore> store = runTask(getBookStore(*_db, UIBook({.id = 12})));
    QCOMPARE(store->size(), 2);
    for (qsizetype i = 0; i < store->size(); ++i)
        QCOMPARE(store->line(i, {}).getLocalizedResponse(QStringLiteral("english")), std::optional<QString>(u"Amen"_s));
}

void TestBookContents::bookWithoutIdHasNoLines()
{
    // Stored lines of book -1 or 0 do not leak into a book without an id.
    addLine(-1, 1);
    addLine(0, 1);
    // A default UIBook has no id, so it gets no lines even though rows with book ids -1 and 0
    // exist.
    QVERIFY(runTask(getBookContents(*_db, UIBook())).isEmpty());
    // With 3 lines announced and none stored, the book is not present, and the log shows the
    // missing id as "(null)" with the counts 0 and 3.
    QVERIFY(runTask(isBookPresent(*_db, UIBook({.lines = 3, .english = QStringLiteral("Loose")}))) == false);
    QCOMPARE(_diagnostics.last(), QStringLiteral("book: Loose (null) -> [0 / 3]"));
}

void TestBookContents::aFileThatIsNoDatabaseFailsTheCall()
{
    const QString path = _dir->filePath(QStringLiteral("broken.db"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A file of 4096 'x' bytes is not a database, so both calls must throw DatabaseError rather
    // than return an empty or absent book.
    file.write(QByteArray(4096, 'x'));
    file.close();
    AppDatabase broken(DatabaseConnection::forFile(path));
    VMK_EXPECT_THROW(runTask(getBookContents(broken, UIBook({.id = 1}))), DatabaseError);
    VMK_EXPECT_THROW(runTask(isBookPresent(broken, UIBook({.id = 1}))), DatabaseError);
}

void TestBookContents::presenceComparesStoredAndAnnouncedLines_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QVariant>("announced");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("line");
    // What the first line names: a stored section or text, or one that is not stored.
    QTest::addColumn<QString>("names");
    // A book is present when the stored count is at least the announced count, so 121 of 120
    // passes and 119 fails. No announced count logs as 0. If the first line names a section or
    // text that is not stored, the book counts as absent even at 120 of 120.
    QTest::newRow("120 of 120") << 120 << QVariant(120) << true << "book: Psalmody (12) -> [120 / 120]" << "";
    QTest::newRow("121 of 120") << 121 << QVariant(120) << true << "book: Psalmody (12) -> [121 / 120]" << "";
    QTest::newRow("119 of 120") << 119 << QVariant(120) << false << "book: Psalmody (12) -> [119 / 120]" << "";
    QTest::newRow("none of none announced") << 0 << QVariant() << true << "book: Psalmody (12) -> [0 / 0]" << "";
    QTest::newRow("none of 0") << 0 << QVariant(0) << true << "book: Psalmody (12) -> [0 / 0]" << "";
    QTest::newRow("a stored section and text") << 120 << QVariant(120) << true << "book: Psalmody (12) -> [120 / 120]"
                                               << "stored";
    QTest::newRow("a section not stored") << 120 << QVariant(120) << false << "book: Psalmody (12) -> [120 / 120]"
                                          << "missing section";
    QTest::newRow("a text not stored") << 120 << QVariant(120) << false << "book: Psalmody (12) -> [120 / 120]"
                                       << "missing text";
}

void TestBookContents::presenceComparesStoredAndAnnouncedLines()
{
    QFETCH(int, stored);
    QFETCH(QVariant, announced);
    QFETCH(bool, present);
    QFETCH(QString, line);
    QFETCH(QString, names);
    exec(QStringLiteral("INSERT INTO book_contents (book_id, line_id) "
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                        "SELECT 12, i FROM n WHERE ?1 > 0"),
         {stored});
    exec(QStringLiteral("INSERT INTO section (id, english, is_collapsed) VALUES (4, 'Psalm', 0)"));
    exec(QStringLiteral("INSERT INTO responses (response_id, english) VALUES (5, 'Alleluia')"));
    if (names == QLatin1String("stored"))
        exec(QStringLiteral("UPDATE book_contents SET section = 4, response_id = 5 WHERE line_id = 1"));
    else if (names == QLatin1String("missing section"))
        exec(QStringLiteral("UPDATE book_contents SET section = 40, response_id = 5 WHERE line_id = 1"));
    else if (names == QLatin1String("missing text"))
        exec(QStringLiteral("UPDATE book_contents SET section = 4, response_id = 50 WHERE line_id = 1"));
    // A line of another book must not be counted, so 120 stored still logs 120.
    addLine(13, 1);
    UIBook book({.id = 12, .english = QStringLiteral("Psalmody")});
    // With no announced value the book's line count is left unset, and it logs as 0.
    if (announced.isValid())
        book = UIBook({.id = 12, .lines = announced.toLongLong(), .english = QStringLiteral("Psalmody")});
    QCOMPARE(runTask(isBookPresent(*_db, book)), present);
    QCOMPARE(_diagnostics.last(), line);
    // The reader's open finds the same from its own pass over the lines, and
    // writes the same line.
    _diagnostics.clear();
    // openBookStore decides presence on its own and must log the same line. Its store still holds
    // every stored line, including one whose section or text is missing.
    const OpenedBook opened = runTask(openBookStore(*_db, book));
    QCOMPARE(opened.present, present);
    QCOMPARE(_diagnostics.last(), line);
    QCOMPARE(opened.store->size(), qsizetype(stored));
}

void TestBookContents::sectionById()
{
    exec(QStringLiteral("INSERT INTO section (id, english, is_collapsed) VALUES (4, ?1, 0)"), {kVespers});
    const std::optional<SectionData> found = runTask(getSection(*_db, 4));
    QVERIFY(found.has_value());
    // Columns the insert leaves out come back as the default field values, so only id, English and
    // is_collapsed need to be given.
    QVERIFY(found->fields() == (SectionData::Fields{.id = 4, .english = kVespers, .isCollapsed = 0}));
    // No section with id 5 exists, so the result is empty rather than a section with default
    // fields.
    QVERIFY(!runTask(getSection(*_db, 5)).has_value());
}

QTEST_GUILESS_MAIN(TestBookContents)
#include "tst_book_contents.moc"
