// Upgrading files that older versions of the app left behind. Each file is built
// here with plain SQLite, table by table as those versions created and changed
// it, filled with rows, and then opened through AppDatabase.

#include "common/coro_test.h"
#include "database_fixture.h"

#include "database/connection/database_error.h"
#include "database/connection/sql_executor.h"
#include "enums/errors.h"

#include <QTest>

namespace {

const QStringList kNewLanguages = {"italian", "turkish", "simplified_chinese", "traditional_chinese",
                                   "portuguese", "urdu", "indonesian", "thai"};

// The file of version 2 (and 1, which had the same tables).
const QStringList kVersion2 = {
    "CREATE TABLE books (id INTEGER PRIMARY KEY, \"table\" TEXT, lines INTEGER, english TEXT, arabic TEXT, "
    "german TEXT, french TEXT, description_english TEXT, description_arabic TEXT, description_german TEXT, "
    "description_french TEXT, price REAL, released INTEGER, date_updated INTEGER)",
    "CREATE TABLE sections (id INTEGER PRIMARY KEY, english TEXT, arabic TEXT, coptic TEXT, german TEXT, "
    "french TEXT, last_updated INTEGER)",
    "CREATE TABLE subsection (id INTEGER PRIMARY KEY, english TEXT, arabic TEXT, coptic TEXT, german TEXT, "
    "french TEXT, last_updated INTEGER)",
    "CREATE TABLE responses (response_id INTEGER PRIMARY KEY, english TEXT, arabic TEXT, coptic TEXT, "
    "german TEXT, french TEXT, last_updated INTEGER, bible_reference TEXT)",
    "CREATE TABLE bible (line_id INTEGER PRIMARY KEY, response_id INTEGER, role INTEGER, season INTEGER, "
    "section INTEGER, subsection INTEGER DEFAULT 0, chapter INTEGER, verse INTEGER)",
    "CREATE TABLE internal_readings (_id INTEGER PRIMARY KEY, KataType INTEGER, DayID INTEGER, "
    "ReadingTime INTEGER, Order1 INTEGER, ReadingType INTEGER, BookID INTEGER, StartChapter INTEGER, "
    "StartVerse INTEGER, EndChapter INTEGER, EndVerse INTEGER, StartSkipWords INTEGER, EndSkipWords INTEGER)",
    "CREATE TABLE internal_days (_id INTEGER PRIMARY KEY, MonthID INTEGER, Day INTEGER, FromMonth INTEGER, "
    "FromDay INTEGER, VerseOfTheDay TEXT, Comment TEXT, DayName TEXT, PictureFile TEXT, PictureSaintName TEXT)",
    "CREATE TABLE internal_sundays (_id INTEGER PRIMARY KEY, DayName TEXT, VerseOfTheDay TEXT, Comment TEXT, "
    "Month INTEGER, Week INTEGER, Sound TEXT, Image TEXT)",
    "CREATE TABLE updates (id INTEGER PRIMARY KEY, book TEXT)",
};

// Five statements add lang as a text column to the book table (with a description_ twin), the
// section table, subsection and responses. Book and section are passed in because they are named
// books and sections before version 5; languageColumns("thai", "book", "section") begins with
// "ALTER TABLE book ADD COLUMN thai TEXT".
QStringList languageColumns(const QString &lang, const QString &book, const QString &section)
{
    return {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(book, lang),
            QStringLiteral("ALTER TABLE %1 ADD COLUMN description_%2 TEXT").arg(book, lang),
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(section, lang),
            QStringLiteral("ALTER TABLE subsection ADD COLUMN %1 TEXT").arg(lang),
            QStringLiteral("ALTER TABLE responses ADD COLUMN %1 TEXT").arg(lang)};
}

// What the app of version n - 1 did to its file to make it version n.
QStringList changesFor(int version)
{
    // buildVersion only asks for 3 and up, since versions 1 and 2 share kVersion2.
    switch (version) {
    case 3:
        // Version 3 adds two languages to the plural-named tables.
        return languageColumns("dutch", "books", "sections") + languageColumns("spanish", "books", "sections");
    case 4:
        // Version 4 renames the book date column, so fillVersion calls it last_updated only for
        // version 4.
        return {"ALTER TABLE books RENAME COLUMN date_updated TO last_updated",
                "ALTER TABLE sections ADD COLUMN is_collapsed INTEGER"};
    // Version 5 renames tables and columns and adds the first four of kNewLanguages to the renamed
    // tables in one step.
    case 5: {
        QStringList sql = {
            "CREATE TABLE book_contents (book_id INTEGER, line_id INTEGER, response_id INTEGER, role INTEGER, "
            "season INTEGER, section INTEGER, subsection INTEGER DEFAULT 0, chapter INTEGER, verse INTEGER, "
            "updated_at INTEGER, PRIMARY KEY(book_id, line_id))",
            "ALTER TABLE books RENAME TO book",
            "ALTER TABLE sections RENAME TO section",
            "ALTER TABLE internal_days ADD COLUMN updated_at INTEGER",
            "ALTER TABLE internal_readings ADD COLUMN updated_at INTEGER",
            "ALTER TABLE internal_sundays ADD COLUMN updated_at INTEGER",
            "DROP TABLE bible",
            "ALTER TABLE book RENAME COLUMN last_updated TO updated_at",
            "ALTER TABLE responses RENAME COLUMN last_updated TO updated_at",
            "ALTER TABLE section RENAME COLUMN last_updated TO updated_at",
            "ALTER TABLE subsection RENAME COLUMN last_updated TO updated_at",
            "ALTER TABLE internal_readings RENAME COLUMN _id TO id",
        };
        // Indexes 0 to 3: italian, turkish, simplified_chinese, traditional_chinese.
        for (int i = 0; i < 4; ++i)
            sql += languageColumns(kNewLanguages.at(i), "book", "section");
        return sql;
    }
    default:
        // Versions 6 to 8 each add the next language: version 6 takes index 4 (portuguese), 7
        // urdu, 8 indonesian. The tests build no version above 8.
        return languageColumns(kNewLanguages.at(version - 2), "book", "section");
    }
}

// Version 1 and 2 files have the same tables and differ only in user_version, because the loop
// starts at 3.
void buildVersion(RawDatabase &raw, int version)
{
    for (const QString &sql : kVersion2)
        raw.exec(sql);
    for (int v = 3; v <= version; ++v) {
        for (const QString &sql : changesFor(v))
            raw.exec(sql);
    }
    // Set after the tables, so the app reads exactly the version whose layout was built.
    raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// A few rows in every table, named as the version named its tables and columns.
void fillVersion(RawDatabase &raw, int version)
{
    // Each name follows the version that last renamed it. For version 4: books, sections,
    // last_updated for both dates, and _id as the reading key.
    const QString books = version < 5 ? "books" : "book";
    const QString sections = version < 5 ? "sections" : "section";
    // The book date is date_updated up to version 3, last_updated in version 4 (after step 4's
    // rename) and updated_at from version 5.
    const QString bookDate = version < 4 ? "date_updated" : version < 5 ? "last_updated" : "updated_at";
    const QString textDate = version < 5 ? "last_updated" : "updated_at";
    const QString readingKey = version < 5 ? "_id" : "id";
    // Book 29 and its timestamp are read back through getBookFromId after the upgrade.
    raw.exec(QStringLiteral("INSERT INTO %1 (id, \"table\", lines, english, arabic, price, released, %2) "
                            "VALUES (29, 'psalmody', 120, 'Psalmody', 'الإبصلمودية', 1.5, 1, 1700000000)")
                 .arg(books, bookDate));
    raw.exec(QStringLiteral("INSERT INTO %1 (id, english, coptic, %2) VALUES (7, 'Vespers', 'ⲡⲓⲣⲁⲩⲓ', 1700000100)")
                 .arg(sections, textDate));
    raw.exec(QStringLiteral("INSERT INTO subsection (id, english, %1) VALUES (3, 'Doxology', 1700000200)").arg(textDate));
    raw.exec(QStringLiteral("INSERT INTO responses (response_id, english, bible_reference, %1) "
                            "VALUES (11, 'Amen', '{\"kata\":1}', 1700000300)")
                 .arg(textDate));
    raw.exec(QStringLiteral("INSERT INTO internal_readings (%1, KataType, DayID, BookID) VALUES (5, 2, 40, 47)").arg(readingKey));
    raw.exec("INSERT INTO internal_days (_id, MonthID, Day, FromMonth, FromDay) VALUES (40, 2, 10, 0, 0)");
    raw.exec("INSERT INTO internal_sundays (_id, Month, Week, DayName) VALUES (8, 3, 2, 'Sunday')");
    raw.exec("INSERT INTO updates (id, book) VALUES (1, 'psalmody')");
    // The bible table exists only before version 5. Its line is written so the upgrade test can
    // show it is not carried into book_contents.
    if (version < 5)
        raw.exec("INSERT INTO bible (line_id, response_id, section, chapter, verse) VALUES (1, 11, 648, 1, 1)");
    else
        raw.exec("INSERT INTO book_contents (book_id, line_id, response_id, section) VALUES (29, 1, 11, 7)");
}

// name, type, primary-key position and default of every column, in file order.
QStringList describe(RawDatabase &raw, const QString &table)
{
    QStringList columns;
    for (const QVariantList &row : raw.rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        columns << QStringLiteral("%1 %2 pk%3 %4").arg(row.at(1).toString(), row.at(2).toString(),
                                                        row.at(5).toString(), row.at(4).toString());
    return columns;
}

// Builds the strings the raw overload would give for a file created from this TableInfo.
QStringList describe(const TableInfo &table)
{
    QStringList columns;
    const bool compositeKey = !table.tableConstraints().isEmpty();
    int keyPosition = 0;
    for (const TableColumn &c : table.columnList()) {
        int pk = 0;
        if (c.constraint() == QLatin1String("PRIMARY KEY"))
            pk = 1;
        else if (compositeKey && (c.name() == QLatin1String("book_id") || c.name() == QLatin1String("line_id")))
            pk = ++keyPosition;
        const QString dflt = c.constraint().startsWith(QLatin1String("DEFAULT ")) ? c.constraint().mid(8) : QString();
        // Chained arg calls fill the lowest placeholder left, so %3 takes pk and %4 the default.
        columns << QStringLiteral("%1 %2 pk%3 %4").arg(c.name(), c.sqlType()).arg(pk).arg(dflt);
    }
    return columns;
}

// Takes a copy so comparisons ignore column order without changing the caller's list.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestMigrations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void upgradesEveryOlderVersion_data();
    void upgradesEveryOlderVersion();
    void version5GainsOneLanguagePerStep();
    void currentFileRunsNoStep();
    void newerVersionIsSetBackWithoutChanges();
    void negativeVersionFailsTheOpening();
    void unknownStartVersionsAreRejected_data();
    void unknownStartVersionsAreRejected();
    void failedStepKeepsCompletedVersions_data();
    void failedStepKeepsCompletedVersions();

private:
    // Replaced in init and released in cleanup, so each run starts on a file no other run has
    // touched.
    std::unique_ptr<DatabaseFixture> _files;
};

void TestMigrations::init()
{
    _files = std::make_unique<DatabaseFixture>();
    QVERIFY(_files->isValid());
}

void TestMigrations::cleanup()
{
    _files.reset();
}

void TestMigrations::upgradesEveryOlderVersion_data()
{
    QTest::addColumn<int>("version");
    for (int v = 1; v <= 8; ++v)
        QTest::addRow("from version %d", v) << v;
}

void TestMigrations::upgradesEveryOlderVersion()
{
    QFETCH(int, version);
    {
        // Scoped so the raw handle is destroyed before AppDatabase opens the same path.
        RawDatabase raw(_files->path());
        buildVersion(raw, version);
        fillVersion(raw, version);
    }
    // The first query opens the file and runs the upgrade.
    auto db = _files->open();
    QCOMPARE(runTask(db->isTablePresent(QStringLiteral("book"))), true);
    const ResultSet keys = runTask(db->connection().select(QStringLiteral("PRAGMA foreign_keys")));
    // The opened connection has SQLite foreign-key checks turned on.
    QCOMPARE(keys.row(0).at(0).toLongLong(), 1);

    // The rows come back through the current records.
    const std::optional<BookData> book = runTask(db->getBookFromId(29));
    QVERIFY(book);
    QCOMPARE(book->table(), std::optional<QString>(QStringLiteral("psalmody")));
    QCOMPARE(book->arabic(), std::optional<QString>(QStringLiteral("الإبصلمودية")));
    QCOMPARE(book->price(), std::optional<double>(1.5));
    QCOMPARE(book->updatedAt(), std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1700000000)));
    // Columns added by later steps read back as absent for a row written before they existed.
    QVERIFY(!book->thai() && !book->descriptionItalian());
    if (version < 3)
        QVERIFY(!book->dutch());

    RawDatabase raw(_files->path());
    // 9 is the version every upgrade ends on.
    QCOMPARE(raw.userVersion(), 9);
    QStringList expectedTables;
    // Every table the app defines must exist with the same columns, types, key positions and
    // defaults.
    for (const TableInfo *table : db->allTables()) {
        expectedTables << table->sqlName();
        // Every column of version 9 with its type and constraint; an upgraded file
        // may hold them in another order.
        QCOMPARE(sorted(describe(raw, table->sqlName())), sorted(describe(*table)));
    }
    // The file may hold no table beyond those the app defines, so renamed and dropped tables must
    // be gone.
    QCOMPARE(raw.tables(), sorted(expectedTables));

    // is_collapsed is never written by fillVersion and stays NULL, while updated_at keeps the
    // value written under last_updated.
    QCOMPARE(raw.rows("SELECT id, english, coptic, is_collapsed, updated_at FROM section"),
             (QList<QVariantList>{{qint64(7), "Vespers", "ⲡⲓⲣⲁⲩⲓ", QVariant(), qint64(1700000100)}}));
    QCOMPARE(raw.rows("SELECT id, english, updated_at, thai FROM subsection"),
             (QList<QVariantList>{{qint64(3), "Doxology", qint64(1700000200), QVariant()}}));
    QCOMPARE(raw.rows("SELECT response_id, english, bible_reference, updated_at FROM responses"),
             (QList<QVariantList>{{qint64(11), "Amen", "{\"kata\":1}", qint64(1700000300)}}));
    // internal_readings gains updated_at in step 5 with no value, and its key is read under the
    // renamed id.
    QCOMPARE(raw.rows("SELECT id, KataType, DayID, BookID, updated_at FROM internal_readings"),
             (QList<QVariantList>{{qint64(5), qint64(2), qint64(40), qint64(47), QVariant()}}));
    // These tables keep the old _id key name.
    QCOMPARE(raw.rows("SELECT _id, MonthID, Day FROM internal_days"), (QList<QVariantList>{{qint64(40), qint64(2), qint64(10)}}));
    QCOMPARE(raw.rows("SELECT _id, Month, Week FROM internal_sundays"), (QList<QVariantList>{{qint64(8), qint64(3), qint64(2)}}));
    QCOMPARE(raw.rows("SELECT id, book FROM updates"), (QList<QVariantList>{{qint64(1), "psalmody"}}));
    // The lines of the old Bible table are dropped, not carried over.
    QCOMPARE(raw.scalar("SELECT COUNT(*) FROM book_contents").toLongLong(), version < 5 ? 0 : 1);
}

// The file is built at version 5 without rows, so opening it runs steps 6 to 9. Each appends one
// language, and the order of the last eight book columns shows the steps ran in order.
void TestMigrations::version5GainsOneLanguagePerStep()
{
    {
        RawDatabase raw(_files->path());
        buildVersion(raw, 5);
    }
    auto db = _files->open();
    // The result is not checked; the query is only needed to open and upgrade the file.
    runTask(db->isTablePresent(QStringLiteral("book")));
    RawDatabase raw(_files->path());
    const QStringList columns = raw.columns("book");
    QCOMPARE(columns.mid(columns.size() - 8),
             (QStringList{"portuguese", "description_portuguese", "urdu", "description_urdu", "indonesian",
                          "description_indonesian", "thai", "description_thai"}));
    // Step 9 ends by adding thai to responses, as languageColumns does.
    QCOMPARE(raw.columns("responses").constLast(), QStringLiteral("thai"));
}

void TestMigrations::currentFileRunsNoStep()
{
    {
        // Opening an empty path creates a version-9 file.
        auto db = _files->open();
        runTask(db->isTablePresent(QStringLiteral("book")));
    }
    {
        // A column the steps would trip over, if any step ran.
        RawDatabase raw(_files->path());
        // Any step that reshaped updates would now meet a column it does not expect.
        raw.exec("ALTER TABLE updates ADD COLUMN marker TEXT");
    }
    auto db = _files->open();
    // Asked about updates, the app answers false with the extra column present, while the version
    // and the column stay as they were.
    QCOMPARE(runTask(db->isTablePresent(QStringLiteral("updates"))), false);
    RawDatabase raw(_files->path());
    QCOMPARE(raw.userVersion(), 9);
    QCOMPARE(raw.columns("updates"), (QStringList{"id", "book", "marker"}));
}

void TestMigrations::newerVersionIsSetBackWithoutChanges()
{
    QStringList before;
    {
        auto db = _files->open();
        runTask(db->isTablePresent(QStringLiteral("book")));
        RawDatabase raw(_files->path());
        // A version above 9 has no step to run.
        raw.exec("PRAGMA user_version = 10");
        raw.exec("INSERT INTO updates (id, book) VALUES (4, 'x')");
        // The layout of every table is captured before the app opens the file again.
        for (const QString &table : raw.tables())
            before << describe(raw, table);
    }
    auto db = _files->open();
    QCOMPARE(runTask(db->isTablePresent(QStringLiteral("updates"))), true);
    RawDatabase raw(_files->path());
    QCOMPARE(raw.userVersion(), 9);
    QStringList after;
    for (const QString &table : raw.tables())
        after << describe(raw, table);
    // Only user_version changes: every table has the same columns, in the same order.
    QCOMPARE(after, before);
}

void TestMigrations::negativeVersionFailsTheOpening()
{
    {
        RawDatabase raw(_files->path());
        buildVersion(raw, 2);
        raw.exec("PRAGMA user_version = -1");
    }
    auto db = _files->open();
    // Two attempts on the same AppDatabase show the failure repeats, rather than the second call
    // finding the file open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            runTask(db->isTablePresent(QStringLiteral("book")));
            QFAIL("the file opened");
        } catch (const ArgumentError &e) {
            QCOMPARE(e.message(), QStringLiteral("Unknown migration from -1"));
        }
    }
    RawDatabase raw(_files->path());
    // The failed opening leaves the version and the old plural tables as they were.
    QCOMPARE(raw.userVersion(), -1);
    QVERIFY(raw.tables().contains("books"));
}

void TestMigrations::unknownStartVersionsAreRejected_data()
{
    QTest::addColumn<int>("from");
    QTest::newRow("0") << 0;
    // 9 is the current version, so no step starts from it either.
    QTest::newRow("9") << 9;
    QTest::newRow("-3") << -3;
}

void TestMigrations::unknownStartVersionsAreRejected()
{
    QFETCH(int, from);
    auto db = _files->open();
    try {
        // Calls the step runner directly on the connection, without going through an opening.
        runTask(db->connection().run<int>([from](SqlExecutor &e) { return AppDatabase::migrationSteps(from, e); }));
        QFAIL("a step ran");
    } catch (const ArgumentError &e) {
        QCOMPARE(e.message(), QStringLiteral("Unknown migration from %1").arg(from));
    }
}

void TestMigrations::failedStepKeepsCompletedVersions_data()
{
    // The version the file must be left at. Every step before it commits, so it is also the
    // version the failing step starts from.
    QTest::addColumn<int>("failingStep");
    QTest::addColumn<QString>("conflict");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("untouched");  // a change earlier in the failing step, which must be undone
    // A version-1 file that already holds a column one of the steps adds.
    QTest::newRow("2 to 3") << 2 << "ALTER TABLE books ADD COLUMN spanish TEXT" << "spanish" << "books.dutch";
    QTest::newRow("3 to 4") << 3 << "ALTER TABLE sections ADD COLUMN is_collapsed INTEGER" << "is_collapsed"
                            << "books.date_updated";
    QTest::newRow("4 to 5") << 4 << "ALTER TABLE sections ADD COLUMN italian TEXT" << "italian" << "books.last_updated";
    // The failing statement is step 6's first, so there is nothing earlier to undo.
    QTest::newRow("5 to 6") << 5 << "ALTER TABLE books ADD COLUMN portuguese TEXT" << "portuguese" << "";
    QTest::newRow("6 to 7") << 6 << "ALTER TABLE subsection ADD COLUMN urdu TEXT" << "urdu" << "book.description_urdu";
    QTest::newRow("7 to 8") << 7 << "ALTER TABLE responses ADD COLUMN indonesian TEXT" << "indonesian"
                            << "subsection.indonesian";
    QTest::newRow("8 to 9") << 8 << "ALTER TABLE sections ADD COLUMN thai TEXT" << "thai" << "book.thai";
}

void TestMigrations::failedStepKeepsCompletedVersions()
{
    QFETCH(int, failingStep);
    QFETCH(QString, conflict);
    QFETCH(QString, column);
    QFETCH(QString, untouched);
    {
        RawDatabase raw(_files->path());
        buildVersion(raw, 1);
        raw.exec(conflict);
        // Filled as version 1, so the rows must survive the failed steps.
        fillVersion(raw, 1);
    }
    // Two openings, as at two starts of the app: both fail on the same step.
    for (int start = 0; start < 2; ++start) {
        auto db = _files->open();
        try {
            runTask(db->isTablePresent(QStringLiteral("updates")));
            QFAIL("the file opened");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("duplicate column name: ") + column), qPrintable(e.message()));
        }
        // The app's handle is released before the file is read directly.
        db.reset();
        RawDatabase raw(_files->path());
        // Steps before the failing one stay committed.
        QCOMPARE(raw.userVersion(), failingStep);
        if (!untouched.isEmpty()) {
            // The failing step's own earlier statements were rolled back with it.
            const QStringList parts = untouched.split('.');
            const bool present = raw.columns(parts.at(0)).contains(parts.at(1));
            // date_updated and last_updated are renamed by the failing step, so after its rollback
            // they must still be there. Any other named column is added by the step and must be
            // absent.
            const bool existedBefore = parts.at(1) == QLatin1String("date_updated")
                || parts.at(1) == QLatin1String("last_updated");
            QCOMPARE(present, existedBefore);
        }
        // The row written into updates at version 1 is still there after each failure.
        QCOMPARE(raw.scalar("SELECT COUNT(*) FROM updates").toLongLong(), 1);
    }
}

QTEST_GUILESS_MAIN(TestMigrations)
#include "tst_migrations.moc"
