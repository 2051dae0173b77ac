// Opening a book from its route over a real database file: the rows in book order
// with a header per section run, the section runs, the filters by collapsed
// sections and hidden roles, the role labels, the row to open at, and the
// section and progress that the rows on screen give.

#include "common/coro_test.h"
#include "reader_fixture.h"

#include "controllers/book_reader_controller.h"
#include "controllers/preference_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "platform/dependency_container.h"
#include "platform/diagnostics.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/book_reader_state.h"
#include "ui/book_viewer/book_view.h"
#include "ui/core/navigator.h"

#include <QApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Tests the book reader's state against a fresh database file per test, filled through
// ReaderFixture with books, sections and lines, and through the reader widget where scrolling and
// settings matter. Most tests build a book with fillBook, open it through open, which runs getData
// to completion, and then compare the rows through shape, which turns each row into "H<section>"
// or its line id. Filter tests change preferences and then wait for contentChanged, because the
// filter runs on a worker and answers later. The fixture is reset after every test, so no
// database, preference or navigation state carries over from one test to the next.
RouteState route(const QString &bookSlug, const QString &sectionSlug = {}, const QString &lineId = {})
{
    RouteState state;
    if (!bookSlug.isNull())
        state.parameters.insert(QStringLiteral("bookSlug"), bookSlug);
    if (!sectionSlug.isNull())
        state.parameters.insert(QStringLiteral("sectionSlug"), sectionSlug);
    if (!lineId.isNull())
        state.query.insert(QStringLiteral("lineID"), lineId);
    return state;
}

// "H<section>" for a header, the line id for a line.
QStringList shape(const PageLines &rows)
{
    // Headers print the id of their section and lines their line id, with -1 standing for an
    // absent id, so a single string list shows both the order and the kind of every row.
    QStringList out;
    for (const PageLine &row : rows) {
        if (row.isHeader)
            out << QStringLiteral("H%1").arg(row.line.section->id().value_or(-1));
        else
            out << QString::number(row.line.lineId.value_or(-1));
    }
    return out;
}

QList<bool> labels(const PageLines &rows)
{
    // Just the showRole flag of each row, in row order, for comparing role labels.
    QList<bool> out;
    for (const PageLine &row : rows)
        out << row.showRole;
    return out;
}

PageLine lineRow(std::optional<Role> role, std::optional<QString> reference = std::nullopt)
{
    // A line row, not a header, with English text "x", the given role and reference, and section
    // 1; only role and reference vary between the label cases.
    return PageLine(BookLine(Response({.english = QStringLiteral("x"), .bibleReference = reference}), role,
                             {.section = UISection(SectionData({.id = 1}))}),
                    false);
}

} // namespace

class TestBookReaderState : public QObject
{
    Q_OBJECT

private slots:
    // Dropping the fixture removes its temporary folder and database, so each data row and each
    // test starts from nothing.
    void cleanup() { _fixture.reset(); }

    void routeParameters_data();
    void routeParameters();
    void rowsFollowTheBookWithAHeaderPerSectionRun();
    void filtersBySectionsAndRoles_data();
    void filtersBySectionsAndRoles();
    void aBurstOfFiltersRunsTheLastOne();
    void contentCollapsedSectionsCollapseOnEveryOpening();
    void roleLabels_data();
    void roleLabels();
    void openingRowFromLineOrSection_data();
    void openingRowFromLineOrSection();
    void routeWithoutBookGoesHomeAndFails();
    void unknownBookKeepsTheSpinner();
    void visibleRowsGiveSectionAndProgress();
    void abandonedLoadBuildsNoLines();
    void rowsReferToTheBooksLines();
    void settingsChangesKeepThePlace();

private:
    // Two sections (10 and 20, then 10 again) over seven lines of book 7.
    void fillBook();
    // Runs the load to completion before returning, so callers see pageLines, sections and
    // initialIndex already filled.
    std::unique_ptr<BookReaderState> open(const RouteState &state);

    std::unique_ptr<ReaderFixture> _fixture;
};

void TestBookReaderState::fillBook()
{
    _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(7, 7, QStringLiteral("Vespers"));
    _fixture->addSection(10, QStringLiteral("Opening"));
    _fixture->addSection(20, QStringLiteral("Psalm"));
    _fixture->addPlainLine(7, 1, int(Role::priest), 10);
    _fixture->addPlainLine(7, 2, int(Role::deacon), 10);
    _fixture->addPlainLine(7, 3, int(Role::congregationNorth), 10);
    _fixture->addPlainLine(7, 5, int(Role::priest), 20);
    _fixture->addPlainLine(7, 4, int(Role::deacon), 20);
    // Section 10 comes back after section 20, so it forms a second run with its own header.
    _fixture->addPlainLine(7, 6, int(Role::comment), 10);
    _fixture->addPlainLine(7, 7, int(Role::deacon), 10);
}

std::unique_ptr<BookReaderState> TestBookReaderState::open(const RouteState &state)
{
    auto reader = std::make_unique<BookReaderState>(state);
    runTask(reader->getData());
    return reader;
}

void TestBookReaderState::routeParameters_data()
{
    QTest::addColumn<QString>("bookSlug");
    QTest::addColumn<QString>("sectionSlug");
    QTest::addColumn<QString>("lineId");
    QTest::addColumn<qint64>("book");    // -1: absent
    QTest::addColumn<qint64>("section"); // -1: absent
    QTest::addColumn<qint64>("line");    // -1: absent
    // Slug ids come from the leading digits before the hyphen, so "7-the-book" gives 7 and
    // "3-a-section" gives 3, while the line id must be a whole number.
    QTest::newRow("book, section and line") << "7-the-book"
                                            << "3-a-section"
                                            << "120" << 7ll << 3ll << 120ll;
    QTest::newRow("bare ids") << "12" << QString() << QString() << 12ll << -1ll << -1ll;
    // "12a" is not a whole number, so the line id stays absent while the book is still read from
    // "7-x".
    QTest::newRow("line id not a number") << "7-x" << QString() << "12a" << 7ll << -1ll << -1ll;
    // The id must lead the slug: "vespers-7" yields no book.
    QTest::newRow("book slug without id") << "vespers-7" << QString() << QString() << -1ll << -1ll << -1ll;
    QTest::newRow("no parameters") << QString() << QString() << QString() << -1ll << -1ll << -1ll;
}

void TestBookReaderState::routeParameters()
{
    QFETCH(QString, bookSlug);
    QFETCH(QString, sectionSlug);
    QFETCH(QString, lineId);
    QFETCH(qint64, book);
    QFETCH(qint64, section);
    QFETCH(qint64, line);
    // The fixture is built first so the state has the database and preferences it expects; no load
    // runs, since the ids are parsed in the constructor.
    _fixture = std::make_unique<ReaderFixture>();
    const BookReaderState state(route(bookSlug, sectionSlug, lineId));
    QCOMPARE(state.bookID.value_or(-1), book);
    QCOMPARE(state.sectionID.value_or(-1), section);
    QCOMPARE(state.lineID.value_or(-1), line);
}

void TestBookReaderState::rowsFollowTheBookWithAHeaderPerSectionRun()
{
    fillBook();
    const auto reader = open(route(QStringLiteral("7-vespers")));
    QVERIFY(!reader->hasError);
    QVERIFY(!reader->isLoading);
    QCOMPARE(shape(reader->pageLines), (QStringList{"H10", "1", "2", "3", "H20", "4", "5", "H10", "6", "7"}));
    // One drawer entry per run; the recurring section is a run of its own.
    QCOMPARE(reader->sections.size(), 3);
    QCOMPARE(reader->sections.at(0).firstLineId(), std::optional<qint64>(1));
    QCOMPARE(reader->sections.at(1).firstLineId(), std::optional<qint64>(4));
    QCOMPARE(reader->sections.at(2).firstLineId(), std::optional<qint64>(6));
    // Both runs have section id 10 but still compare unequal, being separate runs.
    QVERIFY(!(reader->sections.at(0) == reader->sections.at(2)));
    // Every row carries its run's section, so the header and the lines agree.
    QCOMPARE(*reader->pageLines.at(8).line.section, reader->sections.at(2));
    // The header of the third run takes the line id of its run's first line, 6, and the
    // sectionTitle role, which is how hiding sectionTitle hides headers.
    QCOMPARE(reader->pageLines.at(7).line.lineId, std::optional<qint64>(6));
    QCOMPARE(reader->pageLines.at(7).line.role, std::optional<Role>(Role::sectionTitle));
    // A drawer entry goes to its own run's header, the recurring section's
    // second run too.
    QCOMPARE(reader->firstRowOfSection(reader->sections.at(0)), std::optional<int>(0));
    // Header rows: 0 for the first run, 4 for section 20, 7 for the second run of section 10; a
    // section that is not in the book gives no row.
    QCOMPARE(reader->firstRowOfSection(reader->sections.at(1)), std::optional<int>(4));
    QCOMPARE(reader->firstRowOfSection(reader->sections.at(2)), std::optional<int>(7));
    QCOMPARE(reader->firstRowOfSection(UISection(SectionData({.id = 99}))), std::nullopt);
}

void TestBookReaderState::filtersBySectionsAndRoles_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing hidden") << "" << QStringList{"H10", "1", "2", "3", "H20", "4", "5", "H10", "6", "7"};
    QTest::newRow("collapsed section keeps its headers") << "collapse 10" << QStringList{"H10", "H20", "4", "5", "H10"};
    QTest::newRow("hidden deacon keeps headers")
        << "hide deacon" << QStringList{"H10", "1", "3", "H20", "5", "H10", "6"};
    QTest::newRow("hidden section title hides headers")
        << "hide sectionTitle" << QStringList{"1", "2", "3", "4", "5", "6", "7"};
}

void TestBookReaderState::filtersBySectionsAndRoles()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    fillBook();
    const auto reader = open(route(QStringLiteral("7")));
    PreferenceController &preferences = _fixture->preferences();
    // An empty change leaves every preference alone, which checks that a rebuild with nothing
    // hidden gives back every row.
    if (change == QLatin1String("collapse 10"))
        preferences.toggleSectionCollapse(7, 10);
    else if (change == QLatin1String("hide deacon"))
        preferences.setRoleVisibilities({{Role::deacon, false}});
    else if (change == QLatin1String("hide sectionTitle"))
        preferences.setRoleVisibilities({{Role::sectionTitle, false}});
    // The spy is made before the rebuild, so its single signal is the answer to this rebuild.
    QSignalSpy shown(reader.get(), &BookReaderState::contentChanged);
    reader->rebuildContent();
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shape(reader->filteredPageLines), expected);
    // The filter the reader shows is the one it runs.
    QCOMPARE(shape(reader->_generatePageLines()), expected);
}

// Checks that queued filters coalesce rather than run one by one behind a busy worker.
void TestBookReaderState::aBurstOfFiltersRunsTheLastOne()
{
    // Collapses and expands in quick succession while the worker is busy:
    // only the last filter runs, and it is the one shown.
    fillBook();
    const auto reader = open(route(QStringLiteral("7")));
    // Counts already run by the opening load are taken first, so only the burst's jobs are
    // counted.
    const int ran = reader->filterJobsRun();
    QSignalSpy shown(reader.get(), &BookReaderState::contentChanged);
    {
        HeldRowWorker held;
        // Five toggles leave section 10 collapsed, since an odd number of toggles ends collapsed.
        for (int toggle = 0; toggle < 5; ++toggle) {
            _fixture->preferences().toggleSectionCollapse(7, 10);
            reader->rebuildContent();
        }
    }
    // The closing brace released the held worker; only then can the one filter that runs answer.
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(reader->filterJobsRun() - ran, 1);
    QCOMPARE(shape(reader->filteredPageLines), (QStringList{"H10", "H20", "4", "5", "H10"}));
}

void TestBookReaderState::contentCollapsedSectionsCollapseOnEveryOpening()
{
    _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(3, 2);
    // Section 10 is marked collapsed in the content itself, so opening the book should collapse it
    // in preferences.
    _fixture->addSection(10, QStringLiteral("Hidden at first"), 1);
    _fixture->addSection(11, QStringLiteral("Open"));
    _fixture->addPlainLine(3, 1, int(Role::priest), 10);
    _fixture->addPlainLine(3, 2, int(Role::priest), 11);
    PreferenceController &preferences = _fixture->preferences();

    auto reader = open(route(QStringLiteral("3")));
    QVERIFY(preferences.isSectionCollapsed(3, 10));
    QCOMPARE(shape(reader->filteredPageLines), (QStringList{"H10", "H11", "2"}));
    // Expanding is a preference change; dropping the reader must not undo it.
    preferences.toggleSectionCollapse(3, 10); // the user expands it
    reader.reset();
    QVERIFY(!preferences.isSectionCollapsed(3, 10));

    reader = open(route(QStringLiteral("3")));
    QVERIFY(preferences.isSectionCollapsed(3, 10));
    // Reopening collapses the section again and stores it once, as "3_10" (book, then section),
    // with no duplicate.
    QCOMPARE(preferences.collapsedSections(), QStringList{QStringLiteral("3_10")});
}

void TestBookReaderState::roleLabels_data()
{
    QTest::addColumn<qint64>("book");
    QTest::addColumn<QList<PageLine>>("rows");
    QTest::addColumn<QList<bool>>("expected");
    // A bible reference made of an import_bible entry marks a line as a reading.
    const QString reading = QStringLiteral("[{\"type\":\"import_bible\"}]");
    QTest::newRow("new role after new role")
        << 7ll << QList<PageLine>{lineRow(Role::priest), lineRow(Role::deacon), lineRow(Role::deacon)}
        << QList<bool>{true, true, false};
    // North after south after north: the shared label shows only for the first.
    QTest::newRow("north and south share one label")
        << 7ll
        << QList<PageLine>{lineRow(Role::congregationNorth), lineRow(Role::congregationSouth),
                           lineRow(Role::congregationNorth)}
        << QList<bool>{true, false, false};
    QTest::newRow("a comment never shows one")
        << 7ll << QList<PageLine>{lineRow(Role::priest), lineRow(Role::comment), lineRow(Role::priest)}
        << QList<bool>{true, false, true};
    // Book 29 hides every label whatever the roles.
    QTest::newRow("book 29 shows none") << 29ll << QList<PageLine>{lineRow(Role::priest), lineRow(Role::deacon)}
                                        << QList<bool>{false, false};
    QTest::newRow("two readings in a row both show it")
        << 7ll << QList<PageLine>{lineRow(Role::deacon, reading), lineRow(Role::deacon, reading)}
        << QList<bool>{true, true};
    // Bible verses show no label, and the priest after them shows one again, as if the verses had
    // not been there.
    QTest::newRow("the verses of a reading name nobody")
        << 7ll
        << QList<PageLine>{lineRow(Role::priest), lineRow(Role::bible), lineRow(Role::bible), lineRow(Role::priest)}
        << QList<bool>{true, false, false, true};
    // After sectionEnd and undefined, neither of which shows a label, the refrain shows one.
    QTest::newRow("nor does the end of a section")
        << 7ll << QList<PageLine>{lineRow(Role::sectionEnd), lineRow(Role::undefined), lineRow(Role::refrain)}
        << QList<bool>{false, false, true};
}

void TestBookReaderState::roleLabels()
{
    QFETCH(qint64, book);
    QFETCH(QList<PageLine>, rows);
    QFETCH(QList<bool>, expected);
    _fixture = std::make_unique<ReaderFixture>();
    BookReaderState state(route(QString::number(book)));
    // No load runs: the book is set by hand because labelling depends on its id, as the book 29
    // case shows.
    state.book = UIBook({.id = book});
    QCOMPARE(labels(state._addRolesToLines(rows)), expected);
}

void TestBookReaderState::openingRowFromLineOrSection_data()
{
    QTest::addColumn<QString>("sectionSlug");
    QTest::addColumn<QString>("lineId");
    QTest::addColumn<int>("expected"); // -1: absent
    QTest::newRow("line inside a section") << QString() << "5" << 6;
    QTest::newRow("first line of a run lands on its header") << QString() << "4" << 4;
    // When both are given the line decides, so the section slug is ignored.
    QTest::newRow("line wins over section") << "10-opening"
                                            << "5" << 6;
    QTest::newRow("section opens at its first header") << "20-psalm" << QString() << 4;
    // An unknown line still gives an opening row, the top, while a route with neither line nor
    // section leaves it absent.
    QTest::newRow("unknown line opens at the top") << QString() << "999" << 0;
    QTest::newRow("neither stays absent") << QString() << QString() << -1;
}

void TestBookReaderState::openingRowFromLineOrSection()
{
    QFETCH(QString, sectionSlug);
    QFETCH(QString, lineId);
    QFETCH(int, expected);
    fillBook();
    const auto reader = open(route(QStringLiteral("7-vespers"), sectionSlug, lineId));
    QCOMPARE(reader->initialIndex.value_or(-1), expected);
}

void TestBookReaderState::routeWithoutBookGoesHomeAndFails()
{
    _fixture = std::make_unique<ReaderFixture>();
    // A null slug puts no bookSlug into the route, so the state has no book id to load.
    const auto reader = open(route(QString()));
    // The reader replaces the whole navigation with home rather than pushing it.
    QCOMPARE(_fixture->navigation().replacedBy, QStringList{QStringLiteral("/")});
    QVERIFY(reader->hasError);
    QVERIFY(_fixture->hasDiagnosticStartingWith(QStringLiteral("Failed to fetch book data: ")));
}

void TestBookReaderState::unknownBookKeepsTheSpinner()
{
    _fixture = std::make_unique<ReaderFixture>();
    // No book 41 exists in the fixture, so the load fails and leaves book unset.
    const auto reader = open(route(QStringLiteral("41")));
    QVERIFY(reader->hasError);
    QVERIFY(!reader->book);
    QVERIFY(_fixture->hasDiagnosticStartingWith(QStringLiteral("Failed to fetch book data: ")));
}

void TestBookReaderState::visibleRowsGiveSectionAndProgress()
{
    fillBook();
    const auto reader = open(route(QStringLiteral("7")));
    QList<PageLine> hundred;
    for (int i = 0; i < 100; ++i)
        hundred << lineRow(Role::priest);
    // The first value of each triple is the row index; with 100 rows, the first row alone gives
    // 0.0 and rows 47 to 49 give 0.5.
    QCOMPARE(BookReaderState::getBookProgress(hundred, {{0, 0, 1}}), std::optional<double>(0.0));
    QCOMPARE(BookReaderState::getBookProgress(hundred, {{47, 0, 0.5}, {48, 0.5, 0.9}, {49, 0.9, 1.1}}),
             std::optional<double>(0.5));

    // Rows 4 (header of 20) and 5 (line 4) on screen: the section is 20.
    reader->_scrollListener({{4, -0.1, 0.3}, {5, 0.3, 0.8}});
    // Rows 4 and 5 are on screen, and the section taken from them is 20 with its title "Psalm".
    QVERIFY(reader->currentSection);
    QCOMPARE(reader->currentSection->id(), std::optional<qint64>(20));
    QCOMPARE(reader->currentSectionTitle, QStringLiteral("Psalm"));
    // Only a header on screen: the title stays.
    reader->_scrollListener({{7, 0, 1}});
    QCOMPARE(reader->currentSectionTitle, QStringLiteral("Psalm"));
}

void TestBookReaderState::abandonedLoadBuildsNoLines()
{
    fillBook();
    DependencyContainer &container = DependencyContainer::instance();
    // The reader's route is current while it opens, as the navigator has it.
    container.setCurrentRoute(QStringLiteral("/book"));
    auto reader = std::make_unique<BookReaderState>(route(QStringLiteral("7")));
    QVERIFY(container.isRegistered<BookReaderController>());
    // The presence check is the step before the lines are read: right then the
    // database worker is held, so that the lines are still being read when the
    // user leaves.
    QSemaphore gate;
    std::optional<QCoro::Task<int>> held;
    // The "book: " diagnostic marks the presence check; the first time it appears, a job that
    // waits on the gate is queued, so the worker is busy when the lines are read next.
    setDiagnosticSink([&](const QString &line) {
        if (line.startsWith(QLatin1String("book: ")) && !held)
            held.emplace(_fixture->database().connection().run<int>([&gate](SqlExecutor &) {
                gate.acquire();
                return 0;
            }));
    });
    // The task is kept but not awaited: it must still be pending when the reader goes.
    auto loading = reader->getData();
    QVERIFY(QTest::qWaitFor([&] { return held.has_value(); }));

    // The user goes back home: the screen goes, and its controller with its route.
    reader.reset();
    container.routeRemoved(QStringLiteral("/book"));
    container.setCurrentRoute(QStringLiteral("/"));
    QVERIFY(!container.isRegistered<BookReaderController>());
    // Releasing the gate lets the held job finish and then the line read queued behind it.
    gate.release();
    runTask(std::move(*held));
    // Answered after the lines, so their answer has been handled once this one is.
    runTask(_fixture->database().connection().select(QStringLiteral("SELECT 1")));
    QCoreApplication::processEvents();
    const bool leftBehind = container.isRegistered<BookReaderController>();
    // The route is cleared before the verdict, so a failure does not leave "/book" current for
    // later tests.
    container.setCurrentRoute(QString());
    QVERIFY(!leftBehind);
}

void TestBookReaderState::rowsReferToTheBooksLines()
{
    fillBook();
    const auto reader = open(route(QStringLiteral("7")));
    const PageLines &rows = reader->pageLines;
    // The rows are references into the one store of the book's lines.
    QCOMPARE(rows.rows()->store(), reader->bookLines.store().get());
    // Row 2 is line 2, the second line of the first run (section 10).
    QCOMPARE(rows.at(2).line.response, reader->bookLines.at(1).response);
    QCOMPARE(rows.at(2).line.lineId, reader->bookLines.at(1).lineId);
    // The lines of a run share the run's section, which its header shares too.
    QVERIFY(rows.at(2).line.section.sharesWith(rows.at(1).line.section));
    QVERIFY(rows.at(0).line.section.sharesWith(rows.at(1).line.section));
    QVERIFY(!rows.at(8).line.section.sharesWith(rows.at(1).line.section));

    // A filter keeps references to the same rows, not copies of them.
    _fixture->preferences().setRoleVisibilities({{Role::deacon, false}});
    reader->rebuildContent();
    // The filtered rows keep the same underlying rows, and each rowKey indexes back into
    // pageLines.
    QCOMPARE(reader->filteredPageLines.rows(), rows.rows());
    for (const PageLine &row : reader->filteredPageLines) {
        const PageLine source = rows.at(row.rowKey);
        QCOMPARE(row.line.response, source.line.response);
        QVERIFY(row.line.section.sharesWith(source.line.section));
    }
}

void TestBookReaderState::settingsChangesKeepThePlace()
{
    _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(8, 300);
    for (int section = 0; section < 10; ++section)
        _fixture->addSection(100 + section, QStringLiteral("Part %1").arg(section));
    // Odd lines are the priest's and even the deacon's; each section holds 30 lines, so section
    // 100 + (line - 1) / 30, with 31 rows per section counting its header.
    for (int line = 1; line <= 300; ++line)
        _fixture->addPlainLine(8, line, line % 2 ? int(Role::priest) : int(Role::deacon), 100 + (line - 1) / 30);
    PreferenceController &preferences = _fixture->preferences();
    BookReader reader(route(QStringLiteral("8")));
    reader.resize(900, 600);
    reader.show();
    QVERIFY(QTest::qWaitFor([&] { return reader.currentPage() == BookReader::Page::content; }));
    BookListView *list = reader.bookView()->list();
    const auto topRow = [list] { return list->rows().at(list->anchorIndex()); };

    // Row 140 is line 136, a deacon's, the sixteenth line of section 104.
    list->jumpTo(140);
    QCOMPARE(topRow().line.lineId, std::optional<qint64>(136));
    preferences.setFontSize(preferences.fontSize() + 4);
    QCOMPARE(list->readerStyle().fontSize, preferences.fontSize());
    QCOMPARE(topRow().line.lineId, std::optional<qint64>(136));

    // The filters run on a worker: the rows change once it answers.
    QSignalSpy shown(reader.state(), &BookReaderState::contentChanged);
    // The deacon's lines go: the next line that is left takes the top.
    preferences.setRoleVisibilities({{Role::deacon, false}});
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(topRow().line.lineId, std::optional<qint64>(137));
    // Its section collapses: the next section's header takes the top.
    preferences.toggleSectionCollapse(8, 104);
    // The shown count keeps growing, so 2 means the collapse has answered.
    QTRY_COMPARE(shown.size(), 2);
    QVERIFY(topRow().isHeader);
    QCOMPARE(topRow().line.section->id(), std::optional<qint64>(105));
    // Ten headers, collapsed ones included, plus 15 priest lines in each of the nine open
    // sections: 10 + 135 = 145.
    QCOMPARE(reader.state()->filteredPageLines.size(), 10 + 9 * 15);

    // Everything shown again, both changes at once: every row is back, in order.
    preferences.toggleSectionCollapse(8, 104);
    preferences.setRoleVisibilities({{Role::deacon, true}});
    QTRY_COMPARE(shape(list->rows()), shape(reader.state()->pageLines));
    QCOMPARE(shape(reader.state()->filteredPageLines), shape(reader.state()->pageLines));
}

QTEST_MAIN(TestBookReaderState)
#include "tst_book_reader_state.moc"
