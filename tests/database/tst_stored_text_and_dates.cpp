// What stored rows read back as: texts written by the bulk insert come back with
// every code point (non-BMP and combining marks included) through both readers,
// and the update times of a book's sections and texts come back as the same local
// date-times whether a value is shared by many lines or stands alone.

#include "common/coro_test.h"
#include "database_fixture.h"

#include "database/book_contents_queries.h"
#include "platform/dependency_container.h"

#include <QCoreApplication>
#include <QTest>

class TestStoredTextAndDates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textsRoundTrip_data();
    void textsRoundTrip();
    void updateTimesReadAsLocalTime();
    void recurringSectionsReadAlike();

private:
    std::unique_ptr<DatabaseFixture> _files;
    std::unique_ptr<AppDatabase> _db;
};

void TestStoredTextAndDates::init()
{
    _files = std::make_unique<DatabaseFixture>();
    QVERIFY(_files->isValid());
    _db = _files->open();
}

void TestStoredTextAndDates::cleanup()
{
    _db.reset();
    _files.reset();
    DependencyContainer::instance().clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestStoredTextAndDates::textsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("coptic with combining marks") << QStringLiteral("ⲁ̀ⲙⲏⲛ ⲁ̀ⲗⲗⲏⲗⲟⲩⲓ̀ⲁ ϯⲡⲁⲣⲑⲉⲛⲟⲥ");
    QTest::newRow("arabic with vowel marks") << QStringLiteral("السَّلَامُ لَكِ يَا مَرْيَمُ");
    QTest::newRow("outside the basic plane") << QStringLiteral("\U00013080 \U0001F54A \U0001D11E \U00010400");
    QTest::newRow("mixed scripts") << QStringLiteral("Amen ⲁⲙⲏⲛ آمين 阿們 อาเมน");
    QTest::newRow("empty") << QString(QLatin1String(""));
    QTest::newRow("a NUL inside") << QStringLiteral("before") + QChar(0) + QStringLiteral("after");
}

void TestStoredTextAndDates::textsRoundTrip()
{
    QFETCH(QString, text);
    runTask(_db->customBulkInsert("responses", {{{"response_id", 9}, {"coptic", text}, {"english", QVariant()}}}));
    runTask(_db->customBulkInsert("book_contents", {{{"book_id", 12}, {"line_id", 1}, {"response_id", 9}}}));

    // Stored as the UTF-8 of the text, byte for byte, and as text (not as NULL).
    RawDatabase raw(_files->path());
    QCOMPARE(raw.scalar("SELECT typeof(coptic) FROM responses").toString(), QStringLiteral("text"));
    QCOMPARE(raw.scalar("SELECT hex(coptic) FROM responses").toString().toLatin1(), text.toUtf8().toHex().toUpper());
    QCOMPARE(raw.scalar("SELECT english IS NULL FROM responses").toLongLong(), 1);

    // Read back by the result sets and by the reader's rows.
    const ResultSet rows = runTask(_db->customSelect("SELECT coptic FROM responses"));
    QCOMPARE(rows.row(0).at(0).toString(), text);
    const QList<BookLine> lines = runTask(getBookContents(*_db, UIBook({.id = 12})));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().response.has_value());
    QCOMPARE(lines.first().response->coptic(), std::optional<QString>(text));
    QCOMPARE(lines.first().response->english(), std::optional<QString>());
}

void TestStoredTextAndDates::updateTimesReadAsLocalTime()
{
    // Berlin (the test's zone): either side of both changes of 2024, a shared
    // value, one before 1970 and one far ahead.
    const QList<qint64> times = {1711846799, 1711846800, 1729990799, 1729990800, 1700000000,
                                 1700000000, 1700000000, -86400 * 400, 4102444800};
    for (int i = 0; i < times.size(); ++i) {
        runTask(_db->customBulkInsert("section", {{{"id", 100 + i}, {"english", "s"}, {"updated_at", times.at(i)}}}));
        runTask(_db->customBulkInsert("responses", {{{"response_id", 200 + i}, {"english", "r"},
                                                     {"updated_at", times.at(times.size() - 1 - i)}}}));
        runTask(_db->customBulkInsert("book_contents", {{{"book_id", 12}, {"line_id", i + 1}, {"section", 100 + i},
                                                         {"response_id", 200 + i}, {"updated_at", times.at(i)}}}));
    }
    runTask(_db->customBulkInsert("book_contents", {{{"book_id", 12}, {"line_id", 50}, {"section", 999},
                                                     {"response_id", 999}}}));

    const QList<BookLine> lines = runTask(getBookContents(*_db, UIBook({.id = 12})));
    QCOMPARE(lines.size(), times.size() + 1);
    const auto expectSame = [](const std::optional<QDateTime> &read, qint64 seconds) {
        const QDateTime expected = QDateTime::fromMSecsSinceEpoch(seconds * 1000);
        QVERIFY(read.has_value());
        QCOMPARE(read->timeSpec(), Qt::LocalTime);
        QCOMPARE(read->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(read->offsetFromUtc(), expected.offsetFromUtc());
        QCOMPARE(read->toString(Qt::ISODate), expected.toString(Qt::ISODate));
    };
    for (int i = 0; i < times.size(); ++i) {
        expectSame(lines.at(i).section->updatedAt(), times.at(i));
        if (QTest::currentTestFailed())
            return;
        expectSame(lines.at(i).response->updatedAt(), times.at(times.size() - 1 - i));
        if (QTest::currentTestFailed())
            return;
    }
    // Nothing joined: no date.
    QVERIFY(!lines.last().section->updatedAt().has_value());
    QVERIFY(!lines.last().response.has_value());
    // Summer and winter really differ here, so a remembered offset would show.
    QVERIFY(lines.at(0).section->updatedAt()->offsetFromUtc() != lines.at(1).section->updatedAt()->offsetFromUtc());
}

void TestStoredTextAndDates::recurringSectionsReadAlike()
{
    runTask(_db->customBulkInsert("section", {{{"id", 4}, {"english", "Vespers"}, {"coptic", "ⲛⲁⲩ"}, {"updated_at", 1700000000}},
                                              {{"id", 5}, {"english", "Matins"}, {"coptic", QVariant()}, {"updated_at", 1700000500}}}));
    const QList<qint64> sections = {4, 4, 5, 4, 5, 5};
    QList<ServerRow> lines;
    for (int i = 0; i < sections.size(); ++i)
        lines << ServerRow{{"book_id", 12}, {"line_id", i + 1}, {"section", sections.at(i)}};
    runTask(_db->customBulkInsert("book_contents", lines));

    QList<BookLine> read = runTask(getBookContents(*_db, UIBook({.id = 12})));
    QCOMPARE(read.size(), sections.size());
    const std::optional<SectionData> four = runTask(getSection(*_db, 4));
    const std::optional<SectionData> five = runTask(getSection(*_db, 5));
    QVERIFY(four && five);
    for (int i = 0; i < read.size(); ++i) {
        const SectionData &expected = sections.at(i) == 4 ? *four : *five;
        QVERIFY2(read.at(i).section->fields() == expected.fields(), qPrintable(QString::number(i)));
    }
    // A line given another section leaves every other line of its section, the
    // recurring run's included, as it was.
    UISection run = *read.at(0).section;
    run.setFirstLineId(1);
    read[0].section = run;
    for (int i = 1; i < read.size(); ++i) {
        QVERIFY2(!read.at(i).section->firstLineId().has_value(), qPrintable(QString::number(i)));
        const SectionData &expected = sections.at(i) == 4 ? *four : *five;
        QVERIFY2(read.at(i).section->fields() == expected.fields(), qPrintable(QString::number(i)));
    }
}

QTEST_GUILESS_MAIN(TestStoredTextAndDates)
#include "tst_stored_text_and_dates.moc"
