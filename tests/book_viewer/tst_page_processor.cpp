// The rows a book's lines become: a header per section run, and each line that
// stands for a reading replaced by a citation in every language and the verses
// of the Bible (book 18), for a fixed range or for the lectionary's readings of a
// day, over a real database file.

#include "common/coro_test.h"
#include "reader_fixture.h"

#include "controllers/book_reader_controller.h"
#include "database/app_database.h"
#include "database/book_contents_queries.h"
#include "enums/errors.h"
#include "tools/coptic_calendar_helper.h"
#include "tools/coptic_numeral.h"
#include "models/book_store.h"
#include "ui/book_viewer/book_rows.h"
#include "ui/book_viewer/page_processor.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

constexpr qint64 bible = 18;
constexpr qint64 john = 4; // Bible book number: section 651 of book 18

QString importBible(int chapter, int fromVerse, int toChapter, int toVerse)
{
    return QStringLiteral("[{\"type\":\"import_bible\",\"import_bible\":{\"bible_book_id\":\"%1\","
                          "\"start_chapter\":\"%2\",\"start_verse\":\"%3\",\"end_chapter\":\"%4\","
                          "\"end_verse\":\"%5\"}}]")
        .arg(john + PageProcessor::bibleSectionOffset)
        .arg(chapter)
        .arg(fromVerse)
        .arg(toChapter)
        .arg(toVerse);
}

// Flattens rows into their English texts, with "#" before each header row; a row without a
// response or without English text gives an empty string, or just "#" for a header.
QStringList englishOf(const QList<PageLine> &rows)
{
    QStringList out;
    for (const PageLine &row : rows)
        out << (row.isHeader ? QStringLiteral("#") : QString())
                + row.line.response.value_or(Response()).english().value_or(QString());
    return out;
}

} // namespace

class TestPageProcessor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Each test function gets a new fixture from init() and drops it here, so rows added by one
    // test never reach the next.
    void cleanup() { _fixture.reset(); }

    void headerStartsEverySectionRun();
    void citations_data();
    void citations();
    void fixedRangeGivesCitationAndVerses();
    void transliteratedCitationsKeepTheirDigits_data();
    void transliteratedCitationsKeepTheirDigits();
    void lectionaryReadingOfADay();
    void todaysReadingFollowsTheCalendar();
    void otherDirectivesRemoveTheLine();
    void unreadableDirectiveFailsTheBook();
    void rowsOfALineListShowTheLinesTexts();

private:
    QList<PageLine> rowsOf(qint64 book);
    void addVerse(qint64 chapter, qint64 verse);

    std::unique_ptr<ReaderFixture> _fixture;
};

// Seeds the Bible with John 3:14–20 and 4:1–3 only, so a reading that runs past these verses
// yields verse rows for just the seeded ones; book 5 with section 10 is where each test puts its
// own lines.
void TestPageProcessor::init()
{
    _fixture = std::make_unique<ReaderFixture>();
    // John in the Bible: its section names it; chapters 3 and 4.
    _fixture->exec(
        QStringLiteral("INSERT INTO section (id, english, arabic, coptic) VALUES (?1, 'John', 'يوحنا', 'ⲓⲱⲁⲛⲛⲏⲥ')"),
        {john + PageProcessor::bibleSectionOffset});
    for (int verse = 14; verse <= 20; ++verse)
        addVerse(3, verse);
    for (int verse = 1; verse <= 3; ++verse)
        addVerse(4, verse);
    _fixture->addBook(5, 1);
    _fixture->addSection(10, QStringLiteral("Gospel"));
}

void TestPageProcessor::addVerse(qint64 chapter, qint64 verse)
{
    // Response id and line id share one number, such as 3:16 giving 900316; ids stay distinct
    // while verses stay below 100.
    const qint64 id = 900000 + chapter * 100 + verse;
    _fixture->addResponse(id, QStringLiteral("John %1:%2").arg(chapter).arg(verse));
    // The verse line sits in book 18 under John's section, with the chapter and verse that the
    // range lookup matches on.
    _fixture->addLine(bible, id, int(Role::bible), john + PageProcessor::bibleSectionOffset, id, chapter, verse);
}

QList<PageLine> TestPageProcessor::rowsOf(qint64 book)
{
    // Loads the book's lines with the registered controller, then expands them into page rows;
    // runTask drives each coroutine to its result, and an exception thrown inside it reaches the
    // caller, as unreadableDirectiveFailsTheBook relies on.
    const QList<BookLine> lines =
        runTask(getBookContents(_fixture->database(), UIBook({.id = book}), BookReaderController::registered()));
    return runTask(PageProcessor::getAllPageLinesVerticalScroll(&_fixture->database(), lines));
}

void TestPageProcessor::headerStartsEverySectionRun()
{
    _fixture->addSection(11, QStringLiteral("Praise"));
    for (int line = 1; line <= 6; ++line)
        _fixture->addPlainLine(5, line, int(Role::priest), line <= 3 ? 10 : 11);
    // A reading reference that is the empty text is an ordinary line.
    _fixture->exec(QStringLiteral("UPDATE responses SET bible_reference = '' WHERE response_id = 500002"));
    const QList<PageLine> rows = rowsOf(5);
    QCOMPARE(englishOf(rows),
             (QStringList{"#line 1", "line 1", "line 2", "line 3", "#line 4", "line 4", "line 5", "line 6"}));
    // The header row takes the section title role but keeps the line id of the line it stands
    // before.
    QCOMPARE(rows.at(4).line.role, std::optional<Role>(Role::sectionTitle));
    QCOMPARE(rows.at(4).line.lineId, std::optional<qint64>(4));
    for (const PageLine &row : rows)
        QVERIFY(!row.showRole);
}

void TestPageProcessor::citations_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("endChapter");
    QTest::addColumn<int>("endVerse");
    QTest::addColumn<QString>("expected");
    // Every row starts at 3:16 (set in citations()); only the end and the locale vary, covering a
    // same-chapter range, a cross-chapter range, a single verse, Arabic's verse-first order with
    // Eastern Arabic digits, and Coptic numerals.
    QTest::newRow("verses of one chapter") << "en" << 3 << 18 << "John 3:16-18";
    QTest::newRow("across chapters") << "en" << 4 << 2 << "John 3:16-4:2";
    QTest::newRow("one verse") << "en" << 3 << 16 << "John 3:16";
    QTest::newRow("Arabic: verse first") << "ar_eg" << 4 << 2 << "John ١٦:٣-٢:٤";
    QTest::newRow("Coptic numerals") << "cop" << 3 << 18
                                     << "John " + CopticNumeral::format(3) + ":" + CopticNumeral::format(16) + "-"
            + CopticNumeral::format(18);
}

void TestPageProcessor::citations()
{
    QFETCH(QString, locale);
    QFETCH(int, endChapter);
    QFETCH(int, endVerse);
    QFETCH(QString, expected);
    BibleReference reference;
    reference.startChapter = 3;
    reference.startVerse = 16;
    reference.endChapter = endChapter;
    reference.endVerse = endVerse;
    QCOMPARE(PageProcessor::getCitation(QStringLiteral("John"), reference, locale), expected);
    // A start verse of zero is rejected with ArgumentError rather than formatted.
    reference.startVerse = 0;
    VMK_EXPECT_THROW(PageProcessor::getCitation(QStringLiteral("John"), reference, locale), ArgumentError);
}

void TestPageProcessor::fixedRangeGivesCitationAndVerses()
{
    // The directive line becomes a header, a citation row, and one row per verse of 3:16–18, in
    // that order.
    _fixture->addResponse(1, QStringLiteral("The Gospel"), {}, {}, importBible(3, 16, 3, 18));
    _fixture->addLine(5, 1, int(Role::deacon), 10, 1);
    const QList<PageLine> rows = rowsOf(5);
    QCOMPARE(englishOf(rows), (QStringList{"#The Gospel", "John 3:16-18", "John 3:16", "John 3:17", "John 3:18"}));
    const BookLine &citation = rows.at(1).line;
    // The citation row is a comment without a line id, while each verse row takes its chapter and
    // verse from the Bible but its role and section from the directive line.
    QCOMPARE(citation.role, std::optional<Role>(Role::comment));
    QCOMPARE(citation.response->arabic(), std::optional<QString>(QStringLiteral("يوحنا ١٦:٣-١٨")));
    QVERIFY(citation.response->coptic()->startsWith(QStringLiteral("ⲓⲱⲁⲛⲛⲏⲥ ") + CopticNumeral::format(3)));
    // A section without a German title is cited by the range alone.
    QCOMPARE(citation.response->german(), std::optional<QString>(QStringLiteral(" 3:16-18")));
    QVERIFY(!citation.lineId);
    const BookLine &verse = rows.at(3).line;
    QCOMPARE(verse.role, std::optional<Role>(Role::deacon));
    QCOMPARE(verse.chapter, std::optional<qint64>(3));
    QCOMPARE(verse.verse, std::optional<qint64>(17));
    QCOMPARE(verse.section->id(), std::optional<qint64>(10));
}

void TestPageProcessor::transliteratedCitationsKeepTheirDigits_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("Coptic") << "coptic-t" << QStringLiteral("ⲓⲱⲁⲛⲛⲏⲥ");
    QTest::newRow("Arabic") << "arabic-t" << QStringLiteral("يوحنا");
}

void TestPageProcessor::transliteratedCitationsKeepTheirDigits()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    _fixture->addResponse(1, QStringLiteral("The Gospel"), {}, {}, importBible(3, 16, 3, 18));
    _fixture->addLine(5, 1, int(Role::deacon), 10, 1);
    const QList<PageLine> rows = rowsOf(5);
    const BookLine &citation = rows.at(1).line;
    QString transliteratedName;
    // Looks up the transliterated language by its key among those of the registered controller;
    // the check below fails the test if the key is unknown.
    for (const TransliteratedLanguage &language : BookReaderController::registered()->transliteratedLanguages()) {
        if (language.langKey() == key)
            transliteratedName = language.transliterate(name);
    }
    QVERIFY(!transliteratedName.isEmpty());
    // The name as the column writes it, the range as the verse prefixes do.
    QCOMPARE(citation.getLocalizedResponse(key),
             std::optional<QString>(transliteratedName + QStringLiteral(" 3:16-18")));
}

void TestPageProcessor::lectionaryReadingOfADay()
{
    // The stored reading (lectionary 2, day 120, time 1, type 4) runs from 3:19 to 4:1; the
    // directive below names the same four values, with the day as the string "120". Only 3:19,
    // 3:20 and 4:1 exist in the fixture inside that range, so three verse rows follow the
    // citation.
    _fixture->exec(QStringLiteral("INSERT INTO internal_readings (id, KataType, DayID, ReadingTime, ReadingType, "
                                  "BookID, StartChapter, StartVerse, EndChapter, EndVerse) "
                                  "VALUES (1, 2, 120, 1, 4, ?1, 3, 19, 4, 1)"),
                   {john});
    _fixture->addResponse(1, QStringLiteral("The Gospel"), {}, {},
                          QStringLiteral("[{\"type\":\"kata\",\"kataType\":2,\"date\":\"120\",\"readingTime\":1,"
                                         "\"readingType\":4}]"));
    _fixture->addLine(5, 1, int(Role::deacon), 10, 1);
    QCOMPARE(englishOf(rowsOf(5)), (QStringList{"#The Gospel", "John 3:19-4:1", "John 3:19", "John 3:20", "John 4:1"}));
}

void TestPageProcessor::todaysReadingFollowsTheCalendar()
{
    // The calendar is set to a fixed date, and the reading row is stored under the calendar's own
    // day id and lectionary, so the reading is found only if the "today" directive resolves
    // through the calendar.
    CopticCalendarHelper &calendar = CopticCalendarHelper::instance();
    runTask(calendar.init());
    runTask(calendar.setDate(QDateTime(QDate(2025, 4, 20), QTime(12, 0))));
    QVERIFY(calendar.dayId());
    // Uses the calendar's set lectionary, or the one it works out when none is set.
    const int kind = enumIndex(calendar.lectionary().value_or(calendar.getLectionary()));
    _fixture->exec(QStringLiteral("INSERT INTO internal_readings (id, KataType, DayID, ReadingTime, ReadingType, "
                                  "BookID, StartChapter, StartVerse, EndChapter, EndVerse) "
                                  "VALUES (1, ?1, ?2, 1, 7, ?3, 4, 2, 4, 3)"),
                   {kind, *calendar.dayId(), john});
    _fixture->addResponse(1, QStringLiteral("Today"), {}, {},
                          QStringLiteral("[{\"type\":\"kata\",\"kataType\":1,\"date\":\"today\",\"readingTime\":1,"
                                         "\"readingType\":7}]"));
    _fixture->addLine(5, 1, int(Role::deacon), 10, 1);
    QCOMPARE(englishOf(rowsOf(5)), (QStringList{"#Today", "John 4:2-3", "John 4:2", "John 4:3"}));
}

void TestPageProcessor::otherDirectivesRemoveTheLine()
{
    _fixture->addResponse(1, QStringLiteral("Hymn"), {}, {}, QStringLiteral("[{\"type\":\"hymn\"}]"));
    _fixture->addLine(5, 1, int(Role::deacon), 10, 1);
    _fixture->addPlainLine(5, 2, int(Role::priest), 10);
    QCOMPARE(englishOf(rowsOf(5)), (QStringList{"#Hymn", "line 2"}));
}

void TestPageProcessor::unreadableDirectiveFailsTheBook()
{
    // The directive is a JSON object rather than an array, and the whole book fails with
    // FormatError instead of that line being skipped.
    _fixture->addResponse(1, QStringLiteral("Broken"), {}, {}, QStringLiteral("{\"type\":\"kata\"}"));
    _fixture->addLine(5, 1, int(Role::deacon), 10, 1);
    VMK_EXPECT_THROW(rowsOf(5), FormatError);
}

void TestPageProcessor::rowsOfALineListShowTheLinesTexts()
{
    // Lines made elsewhere, each with its own reader controller: their rows
    // are laid out from the store made of them, with the lines' own
    // transliterations.
    BookLine line(Response({.english = QStringLiteral("Lord have mercy"),
                            .coptic = QStringLiteral("ⲕⲩⲣⲓⲉ ⲉⲗⲉⲏⲥⲟⲛ")}),
                  Role::priest, {.lineId = 1, .section = UISection(SectionData({.id = 10}))});
    // Transliterated texts such as "coptic-t" are made through the line's own controller, so the
    // line needs one.
    line.bookReaderController = BookReaderController::registered();
    const std::shared_ptr<const BookRows> rows =
        runTask(PageProcessor::rowsOf(&_fixture->database(), BookStore::fromLines({line}), {}));
    const PageLines shown(rows);
    // One header for the line's section, then the line itself.
    QCOMPARE(shown.size(), 2);
    for (const QString &key : {QStringLiteral("coptic-t"), QStringLiteral("coptic"), QStringLiteral("english")}) {
        const std::optional<QString> text = shown.at(1).line.getLocalizedResponse(key);
        QVERIFY2(text && !text->isEmpty(), qPrintable(key));
        // The row view must give the same text for each key as the line itself, including the
        // transliteration derived from the Coptic text.
        QCOMPARE(shown.view(1).localizedResponse(key), text);
    }
}

QTEST_MAIN(TestPageProcessor)
#include "tst_page_processor.moc"
