// The reader's rows on screen, with real widgets offscreen over a real database:
// the language columns and their dividers, the virtualised list (jumps, filters
// and font changes keep the row at the top), the scrolling view's presses, the
// presentation view's zones, keys and wheel, the line menu's link, and the screen
// opened from its route.

#include "common/coro_test.h"
#include "reader_fixture.h"

#include "controllers/book_reader_controller.h"
#include "controllers/preference_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/book_reader_state.h"
#include "ui/book_viewer/book_view.h"
#include "ui/book_viewer/book_view_horizontal.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/book_viewer/reader_top_bar.h"
#include "ui/book_viewer/row_height_tree.h"
#include "ui/book_viewer/row_layout.h"
#include "ui/book_viewer/row_worker_lane.h"
#include "ui/book_viewer/section_drawer.h"
#include "ui/core/navigator.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QListWidget>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QThreadPool>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

Language lang(LANGUAGES value)
{
    return Language::defined(value);
}

ReaderStyle style(LANGUAGES main, bool collapseMissing = true, bool dividers = true)
{
    ReaderStyle s;
    s.languages = {lang(LANGUAGES::en), lang(LANGUAGES::cop), lang(LANGUAGES::ar)};
    s.mainLanguage = lang(main);
    s.collapseMissingColumns = collapseMissing;
    s.showLanguageDivider = dividers;
    s.roleVisibilities = {{Role::role, true}};
    s.roleLabels.insert(enumIndex(Role::deacon), QStringLiteral("Deacon"));
    return s;
}

BookLine line(std::optional<Role> role, bool withCoptic = true, bool withArabic = true)
{
    return BookLine(
        Response({.english = QStringLiteral("Let us pray"),
                  .arabic = withArabic ? std::optional<QString>(QStringLiteral("فلنصل")) : std::nullopt,
                  .coptic = withCoptic ? std::optional<QString>(QStringLiteral("ⲙⲁⲣⲉⲛϣⲗⲏⲗ")) : std::nullopt}),
        role, {.lineId = 1, .section = UISection(SectionData({.id = 1}))});
}

// The cells in reading order: the code, "?" for an empty cell, "|" after a
// cell that a divider follows.
QString cellShape(const QList<PageLine::Cell> &cells)
{
    QString out;
    for (const PageLine::Cell &cell : cells)
        out += cell.language.iso() + (cell.text ? QString() : QStringLiteral("?"))
            + (cell.dividerAfter ? QStringLiteral("|") : QStringLiteral(" "));
    return out.trimmed();
}

QList<PageLine> numberedRows(int count)
{
    QList<PageLine> rows;
    for (int i = 0; i < count; ++i) {
        const QString text = QStringLiteral("Line %1 ").arg(i).repeated(1 + i % 7);
        rows << PageLine(BookLine(Response({.english = text, .arabic = text}), Role::priest,
                                  {.lineId = i, .section = UISection(SectionData({.id = 1}))}),
                         false);
        rows.last().rowKey = i;
    }
    return rows;
}

// The list in a window of that size, showing the rows in English.
bool showRows(BookListView &list, const QList<PageLine> &rows, QSize size)
{
    list.resize(size);
    list.setContent(rows, style(LANGUAGES::en));
    list.show();
    return QTest::qWaitForWindowExposed(&list);
}

RouteState route(const QString &bookSlug, const QString &lineId = {})
{
    RouteState state;
    state.parameters.insert(QStringLiteral("bookSlug"), bookSlug);
    if (!lineId.isNull())
        state.query.insert(QStringLiteral("lineID"), lineId);
    return state;
}

QPair<int, int> place(const BookListView *list)
{
    return {list->anchorIndex(), list->anchorOffset()};
}

// Hands every event of a watched object to a function.
class EventRecorder final : public QObject
{
public:
    EventRecorder(QObject *watched, std::function<void(QEvent *)> record)
        : _record(std::move(record))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        _record(event);
        return false;
    }

private:
    std::function<void(QEvent *)> _record;
};

// The part of the viewport each paint of it covers.
class PaintedRegions final : public QObject
{
public:
    explicit PaintedRegions(QWidget *viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
    QList<QRegion> regions;
};

} // namespace

class TestBookView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void columnsFollowTheLanguages_data();
    void columnsFollowTheLanguages();
    void rightToLeftUiKeepsColumnsInPlace();
    void verseLinesGetARaisedPrefix();
    void roleLabelOnlyWhenRoleLabelsAreShown();
    void headerChevronFollowsTheCollapse();
    void drawerOffersArabicOrElseEnglish();
    void justifiedRightToLeftLinesReachTheRightEdge();

    void rowHeightTreeAgreesWithPlainSums();
    void jumpsPutRowsAtTheTopAndTheLastAtTheBottom();
    void filterAndFontChangesKeepTheTopRow();
    void onlyRowsNearTheViewportAreLaidOut();
    void newHeightsMoveNothingOnScreen();
    void movedPixelsMatchAFreshPaint();
    void movedPixelsFollowTheRowsWhileHeightsAreGuessed();
    void aBurstOfResizesRunsOneHeightsJob();
    void theLatestJobOfALaneWins();
    void anAnimatedJumpLandsOnItsRowWhileRowsChange_data();
    void anAnimatedJumpLandsOnItsRowWhileRowsChange();
    void theScrollBarsEndShowsTheLastRowWhole_data();
    void theScrollBarsEndShowsTheLastRowWhole();
    void anotherListsRowsShareNoLayouts();
    void measuredHeightsStayAFewScreens();

    void pageStepLeavesOneLineOfOverlap();
    void pageTurnsShowWhatAFreshPaintShows_data();
    void pageTurnsShowWhatAFreshPaintShows();
    void presentationZones();
    void presentationKeysAndWheel();
    void scrollingViewPresses();
    void copiedLinkNamesTheLineButNotForAHeader();
    void quickSettingsAndReportHooks();

    void opensAtTheLinkedLineAndGoesToDrawerSections();
    void unreadableReadingShowsTheErrorView();
    void rowsReadFromTheStoreAreTheirLines();
    void hostileStoredValuesNeverEndTheReader_data();
    void hostileStoredValuesNeverEndTheReader();
    void anyStoredChapterOpens_data();
    void anyStoredChapterOpens();
    void aBookTheCatalogueLacksShowsTheErrorView();
    void closingWhileLoadingIsSafe();

private:
    // Book 7: sections 10 (lines 1 to 30) and 20 (lines 31 to 60).
    void fillBook();
    bool openReader(const RouteState &state, bool presentation = false, QSize size = QSize(1000, 700));

    std::unique_ptr<ReaderFixture> _fixture;
    std::unique_ptr<BookReader> _reader;
};

void TestBookView::cleanup()
{
    BookReader::setQuickSettingsFactory({});
    BookReader::setReportPageOpener({});
    _reader.reset();
    _fixture.reset();
}

void TestBookView::fillBook()
{
    _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(7, 60, QStringLiteral("Vespers"));
    _fixture->addSection(10, QStringLiteral("Opening"));
    _fixture->addSection(20, QStringLiteral("Psalm"));
    const int roles[] = {int(Role::priest), int(Role::deacon), int(Role::congregationNorth)};
    for (int i = 1; i <= 60; ++i)
        _fixture->addPlainLine(7, i, roles[i % 3], i <= 30 ? 10 : 20);
}

bool TestBookView::openReader(const RouteState &state, bool presentation, QSize size)
{
    _fixture->preferences().setPresentationMode(presentation);
    _reader = std::make_unique<BookReader>(state);
    _reader->resize(size);
    _reader->show();
    return QTest::qWaitFor([this] { return _reader->currentPage() == BookReader::Page::content; }, 10000)
        && QTest::qWaitForWindowExposed(_reader.get());
}

void TestBookView::columnsFollowTheLanguages_data()
{
    QTest::addColumn<int>("main");
    QTest::addColumn<bool>("collapseMissing");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("coptic");
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<QString>("expected");
    const int ltr = int(LANGUAGES::en);
    const int rtl = int(LANGUAGES::ar);
    const int priest = int(Role::priest);
    const int comment = int(Role::comment);
    QTest::newRow("chosen order") << ltr << true << priest << true << true << "en|cop|ar";
    QTest::newRow("right-to-left main language reverses") << rtl << true << priest << true << true << "ar|cop|en";
    QTest::newRow("missing text, collapsed") << ltr << true << priest << false << true << "en|ar";
    QTest::newRow("missing text kept as an empty cell") << ltr << false << priest << false << true << "en|cop?|ar";
    QTest::newRow("comment has no dividers while collapsing") << ltr << true << comment << true << true << "en cop ar";
    QTest::newRow("comment has dividers otherwise") << ltr << false << comment << true << true << "en|cop|ar";
    QTest::newRow("no divider ends the row") << ltr << true << priest << true << false << "en|cop";
}

void TestBookView::columnsFollowTheLanguages()
{
    QFETCH(int, main);
    QFETCH(bool, collapseMissing);
    QFETCH(int, role);
    QFETCH(bool, coptic);
    QFETCH(bool, arabic);
    QFETCH(QString, expected);
    _fixture = std::make_unique<ReaderFixture>();
    const ReaderStyle s = style(LANGUAGES(main), collapseMissing);
    QCOMPARE(cellShape(PageLine::createPageLine(line(Role(role), coptic, arabic), s)), expected);
}

void TestBookView::rightToLeftUiKeepsColumnsInPlace()
{
    _fixture = std::make_unique<ReaderFixture>();
    for (LANGUAGES main : {LANGUAGES::en, LANGUAGES::ar}) {
        const RowLayout layout(PageLine(line(Role::priest), false), style(main), 900);
        QMap<qreal, QString> byLeft;
        for (const RowLayout::CellGeometry &cell : layout.cellGeometry())
            byLeft.insert(cell.rect.left(), cell.languageCode);
        QCOMPARE(byLeft.values(), (QStringList{"en", "cop", "ar"}));
        // Equal widths, as tall as the tallest.
        const auto &cells = layout.cellGeometry();
        QCOMPARE(cells.at(0).rect.width(), cells.at(2).rect.width());
        QCOMPARE(cells.at(0).rect.height(), cells.at(1).rect.height());
    }
}

void TestBookView::verseLinesGetARaisedPrefix()
{
    _fixture = std::make_unique<ReaderFixture>();
    BookLine verse = line(Role::priest);
    verse.chapter = 3;
    verse.verse = 16;
    const QList<PageLine::Cell> cells = PageLine::createPageLine(verse, style(LANGUAGES::en));
    QCOMPARE(cells.at(0).prefix, std::optional<QString>(QStringLiteral("3:16")));
    QCOMPARE(cells.at(2).prefix, std::optional<QString>(QStringLiteral("١٦:٣")));
    QVERIFY(cells.at(1).prefix && !cells.at(1).prefix->contains(QLatin1Char('3')));
    const RowLayout layout(PageLine(verse, false), style(LANGUAGES::en), 900);
    QVERIFY(layout.height() > 0);
}

void TestBookView::roleLabelOnlyWhenRoleLabelsAreShown()
{
    _fixture = std::make_unique<ReaderFixture>();
    ReaderStyle s = style(LANGUAGES::en);
    const RowLayout labelled(PageLine(line(Role::deacon), false, true), s, 900);
    QVERIFY(labelled.hasRoleLabel());
    QCOMPARE(labelled.roleLabelText(), QStringLiteral("Deacon:"));
    QVERIFY(!RowLayout(PageLine(line(Role::deacon), false, false), s, 900).hasRoleLabel());
    s.roleVisibilities = {{Role::role, false}};
    QVERIFY(!RowLayout(PageLine(line(Role::deacon), false, true), s, 900).hasRoleLabel());
}

void TestBookView::headerChevronFollowsTheCollapse()
{
    _fixture = std::make_unique<ReaderFixture>();
    ReaderStyle s = style(LANGUAGES::en);
    s.bookId = 7;
    const PageLine header(BookLine(std::nullopt, Role::sectionTitle,
                                   {.section = UISection(SectionData({.id = 3, .english = QStringLiteral("Prime")}))}),
                          true);
    QVERIFY(!RowLayout(header, s, 900).showsCollapsed());
    s.collapsedSections.insert(QStringLiteral("7_3"));
    const RowLayout collapsed(header, s, 900);
    QVERIFY(collapsed.showsCollapsed());
    // Taller at a larger font: the header is drawn at 1.2 times the size.
    ReaderStyle larger = s;
    larger.fontSize = 28;
    QVERIFY(RowLayout(header, larger, 900).height() > collapsed.height());
}

void TestBookView::drawerOffersArabicOrElseEnglish()
{
    _fixture = std::make_unique<ReaderFixture>();
    QCOMPARE(SectionDrawer::otherLanguage(lang(LANGUAGES::en)).iso(), QStringLiteral("ar"));
    QCOMPARE(SectionDrawer::otherLanguage(lang(LANGUAGES::de)).iso(), QStringLiteral("ar"));
    QCOMPARE(SectionDrawer::otherLanguage(lang(LANGUAGES::ar)).iso(), QStringLiteral("en"));
}

void TestBookView::justifiedRightToLeftLinesReachTheRightEdge()
{
    _fixture = std::make_unique<ReaderFixture>();
    const QString text = QStringLiteral("لنقف بخوف أمام الله بالتوبة والانتباه ولنصل لكي يرحمنا ").repeated(6);
    QTextLayout layout(text, ReaderStyle::fontFor(lang(LANGUAGES::ar), 16));
    QTextOption option(Qt::AlignJustify);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal width = 300;
    RowLayout::layoutParagraph(layout, width);
    QVERIFY(layout.lineCount() > 2);
    for (int i = 0; i < layout.lineCount() - 1; ++i) {
        const QTextLine line = layout.lineAt(i);
        // The logical start of a right-to-left line is its right end.
        const qreal right = line.cursorToX(line.textStart());
        QVERIFY2(qAbs(right - width) < 1.0, qPrintable(QStringLiteral("line %1 ends at %2").arg(i).arg(right)));
    }
}

void TestBookView::rowHeightTreeAgreesWithPlainSums()
{
    // One tree, reset from large to small and back, as a list is refiltered:
    // nothing of an earlier, longer tree may stay in the memory it reuses.
    RowHeightTree tree;
    QList<int> plain;
    const auto agrees = [&](const char *step) {
        QCOMPARE(tree.size(), int(plain.size()));
        qint64 offset = 0;
        for (int row = 0; row < plain.size(); ++row) {
            QVERIFY2(tree.offsetOf(row) == offset, step);
            QVERIFY2(tree.rowAt(offset) == row, step);
            if (plain[row] > 1)
                QVERIFY2(tree.rowAt(offset + plain[row] - 1) == row, step);
            offset += plain[row];
        }
        QVERIFY2(tree.total() == offset, step);
    };
    const struct {
        int count;
        bool uniform;
    } steps[] = {{1000, false}, {37, true}, {37, false}, {1, true}, {513, true}, {0, true}, {700, false}};
    for (const auto &step : steps) {
        plain.clear();
        for (int row = 0; row < step.count; ++row)
            plain << (step.uniform ? 23 : 1 + (row * 7919) % 97);
        if (step.uniform)
            tree.reset(step.count, 23);
        else
            tree.reset(plain);
        agrees("after the reset");
        if (step.count > 2) {
            // A measured row changes every offset after it.
            tree.setHeight(step.count / 2, 301);
            plain[step.count / 2] = 301;
            agrees("after a measured row");
        }
    }
}

void TestBookView::jumpsPutRowsAtTheTopAndTheLastAtTheBottom()
{
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    QVERIFY(showRows(list, numberedRows(500), QSize(600, 400)));

    list.jumpTo(120);
    QCOMPARE(list.visibleItems().first().index, 120);
    QCOMPARE(list.visibleItems().first().itemLeadingEdge, 0.0);

    list.jumpTo(499);
    const ItemPosition last = list.visibleItems().last();
    QCOMPARE(last.index, 499);
    QVERIFY2(qAbs(last.itemTrailingEdge - 1.0) < 1.0 / 400, qPrintable(QString::number(last.itemTrailingEdge)));
    // The scroll bar agrees: at its end.
    QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());

    // Once the worker's estimates are in, the bar spans about the real heights
    // of the rows, though only those on screen were laid out.
    QTRY_VERIFY(list.heightsEstimated());
    qint64 total = 0;
    for (const PageLine &row : list.rows())
        total += RowLayout(row, list.readerStyle(), list.viewport()->width()).height();
    const qint64 span = list.verticalScrollBar()->maximum() + list.viewport()->height();
    QVERIFY2(qAbs(span - total) < total / 20, qPrintable(QStringLiteral("%1 of %2").arg(span).arg(total)));
    QCOMPARE(list.visibleItems().last().index, 499);
    QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
}

void TestBookView::filterAndFontChangesKeepTheTopRow()
{
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    const QList<PageLine> all = numberedRows(400);
    QVERIFY(showRows(list, all, QSize(600, 400)));
    list.jumpTo(100);

    QList<PageLine> even;
    for (const PageLine &row : all) {
        if (row.rowKey % 2 == 0)
            even << row;
    }
    list.setRows(even);
    QCOMPARE(list.rows().at(list.anchorIndex()).rowKey, 100);

    // The top row itself filtered away: the next row still shown takes its place.
    QList<PageLine> without100 = even;
    without100.removeAt(50);
    list.setRows(without100);
    QCOMPARE(list.rows().at(list.anchorIndex()).rowKey, 102);

    ReaderStyle larger = style(LANGUAGES::en);
    larger.fontSize = 20;
    list.setReaderStyle(larger);
    QCOMPARE(list.rows().at(list.anchorIndex()).rowKey, 102);

    // Deep inside the top row, a smaller font keeps that row at the top too.
    const ItemPosition top = list.visibleItems().first();
    list.scrollBy((top.itemTrailingEdge - top.itemLeadingEdge) * list.viewport()->height() - 3);
    QCOMPARE(list.rows().at(list.anchorIndex()).rowKey, 102);
    ReaderStyle smaller = style(LANGUAGES::en);
    smaller.fontSize = 9;
    list.setContent(without100, smaller);
    QCOMPARE(list.rows().at(list.anchorIndex()).rowKey, 102);
}

void TestBookView::onlyRowsNearTheViewportAreLaidOut()
{
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    QVERIFY(showRows(list, numberedRows(20000), QSize(800, 600)));
    QVERIFY2(list.layoutCount() < 100, qPrintable(QString::number(list.layoutCount())));
    const int before = list.layoutCount();
    list.jumpTo(19999);
    QCOMPARE(list.visibleItems().last().index, 19999);
    QVERIFY(list.layoutCount() - before < 100);

    // Nothing else is laid out in the background: not when the worker's heights
    // come, not while the event loop is free afterwards, and not after a font
    // change either.
    QTRY_VERIFY(list.heightsEstimated());
    const int settled = list.layoutCount();
    QCoreApplication::processEvents();
    QCOMPARE(list.layoutCount(), settled);
    ReaderStyle larger = style(LANGUAGES::en);
    larger.fontSize = 20;
    list.setReaderStyle(larger);
    QTRY_VERIFY(list.heightsEstimated());
    QCoreApplication::processEvents();
    QVERIFY2(list.layoutCount() - settled < 100, qPrintable(QString::number(list.layoutCount() - settled)));
}

void TestBookView::newHeightsMoveNothingOnScreen()
{
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    QVERIFY(showRows(list, numberedRows(20000), QSize(800, 600)));
    QTRY_VERIFY(list.heightsEstimated());
    list.jumpTo(12000);
    list.scrollBy(35);
    QSignalSpy heights(&list, &BookListView::heightsChanged);
    const auto place = [&] { return qMakePair(list.rows().key(list.anchorIndex()), list.anchorOffset()); };

    // A filter and a font change show at once, every other row at one guessed
    // height; the estimates follow from the worker.
    QList<PageLine> everyThird;
    for (const PageLine &row : numberedRows(20000)) {
        if (row.rowKey % 3 != 1)
            everyThird << row;
    }
    ReaderStyle larger = style(LANGUAGES::en);
    larger.fontSize = 18;
    for (int change = 0; change < 2; ++change) {
        if (change == 0)
            list.setRows(everyThird);
        else
            list.setReaderStyle(larger);
        QVERIFY(!list.heightsEstimated());
        list.relayout();
        const auto before = place();
        const QImage shown = list.viewport()->grab().toImage();
        const int range = list.verticalScrollBar()->maximum();
        QVERIFY(heights.wait(5000));
        QCOMPARE(place(), before);
        QCOMPARE(list.viewport()->grab().toImage(), shown);
        QVERIFY(list.verticalScrollBar()->maximum() != range);
    }
}

void TestBookView::movedPixelsMatchAFreshPaint()
{
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    QVERIFY(showRows(list, numberedRows(300), QSize(600, 400)));
    QScreen *screen = list.screen();
    const auto shown = [&] {
        QTest::qWait(30);
        return screen->grabWindow(list.winId()).toImage();
    };
    for (int step : {40, 40, -25, 130, -90, 399, -399}) {
        list.scrollBy(step);
        const QImage moved = shown();
        list.viewport()->update();
        QCOMPARE(shown(), moved);
    }
}

void TestBookView::movedPixelsFollowTheRowsWhileHeightsAreGuessed()
{
    // While the worker is busy, new rows stand at one guessed height but those
    // on screen are laid out: a scroll moves the pixels on screen by what the
    // rows under them really moved, and paints only the strip it uncovers.
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    QVERIFY(showRows(list, numberedRows(300), QSize(600, 400)));
    QTRY_VERIFY(list.heightsEstimated());
    PaintedRegions painted(list.viewport());
    HeldRowWorker held;
    list.setRows(numberedRows(301));
    QVERIFY(!list.heightsEstimated());
    QTRY_VERIFY(!painted.regions.isEmpty());
    const QRect whole = list.viewport()->rect();
    const auto topOf = [&](int key) -> std::optional<int> {
        for (const ItemPosition &item : list.visibleItems()) {
            if (list.rows().key(item.index) == key)
                return qRound(item.itemLeadingEdge * list.viewport()->height());
        }
        return std::nullopt;
    };
    for (const int step : {40, 40, -25, 130, -90, 7, -7}) {
        // A row on screen before and after the move tells how far the rows went.
        const int key = list.rows().key(list.visibleItems().at(list.visibleItems().size() / 2).index);
        const std::optional<int> before = topOf(key);
        painted.regions.clear();
        list.scrollBy(step);
        const std::optional<int> after = topOf(key);
        QVERIFY(before && after);
        const int moved = *before - *after;
        QTRY_VERIFY(!painted.regions.isEmpty());
        const QRect strip = painted.regions.first().boundingRect();
        const QString what = QStringLiteral("a step of %1 moved the rows %2 px and painted %3 px")
                                 .arg(step)
                                 .arg(moved)
                                 .arg(strip.height());
        QVERIFY2(strip == whole || strip.height() == qAbs(moved), qPrintable(what));
        QVERIFY2(moved == step || strip == whole, qPrintable(what));
    }
}

void TestBookView::aBurstOfResizesRunsOneHeightsJob()
{
    // Each resize asks for the heights of every row at the new width; of those
    // asked for while the worker is busy, only the last is worked out.
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    QVERIFY(showRows(list, numberedRows(20000), QSize(800, 600)));
    QTRY_VERIFY(list.heightsEstimated());
    const int ran = list.heightsJobsRun();
    QSignalSpy heights(&list, &BookListView::heightsChanged);
    {
        HeldRowWorker held;
        for (int step = 1; step <= 10; ++step) {
            list.resize(800 + 10 * step, 600);
            QTRY_COMPARE(list.width(), 800 + 10 * step);
        }
        QVERIFY(!list.heightsEstimated());
    }
    QVERIFY(heights.wait(5000));
    QVERIFY(list.heightsEstimated());
    QCOMPARE(list.heightsJobsRun() - ran, 1);
    // The heights are those of the last width: a row measured now has the
    // height the tree gave it.
    list.jumpTo(15000);
    QCoreApplication::processEvents();
    QCOMPARE(heights.size(), 1);
}

void TestBookView::theLatestJobOfALaneWins()
{
    RowWorkerLane lane;
    QSemaphore inFirstStep;
    QSemaphore go;
    QFuture<std::optional<int>> first = lane.post<int>([&](const RowWorkerLane::Ticket &ticket) -> std::optional<int> {
        inFirstStep.release();
        go.acquire();
        if (ticket.superseded())
            return std::nullopt;
        return 1;
    });
    inFirstStep.acquire();
    QFuture<std::optional<int>> second = lane.post<int>([](const RowWorkerLane::Ticket &) { return std::optional(2); });
    QFuture<std::optional<int>> third = lane.post<int>([](const RowWorkerLane::Ticket &) { return std::optional(3); });
    // The second waited while the third came: answered with nothing at once.
    QVERIFY(second.isFinished());
    QCOMPARE(second.result(), std::optional<int>());
    // The first, still running, stops at its next step.
    go.release();
    QCOMPARE(first.result(), std::optional<int>());
    QCOMPARE(third.result(), std::optional<int>(3));
    QCOMPARE(lane.jobsRun(), 2);

    // What a job throws reaches whoever reads its answer.
    QFuture<std::optional<int>> failing = lane.post<int>(
        [](const RowWorkerLane::Ticket &) -> std::optional<int> { throw std::runtime_error("no rows"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing.result());
}

void TestBookView::anAnimatedJumpLandsOnItsRowWhileRowsChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rows before it filtered away") << QStringLiteral("fewer before");
    QTest::newRow("its own row filtered away") << QStringLiteral("without it");
}

void TestBookView::anAnimatedJumpLandsOnItsRowWhileRowsChange()
{
    QFETCH(QString, change);
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    const QList<PageLine> all = numberedRows(2000);
    QVERIFY(showRows(list, all, QSize(600, 400)));
    QTRY_VERIFY(list.heightsEstimated());
    list.scrollTo(600, 100);
    QVERIFY(list.isAnimating());
    // New rows while it moves (a filter the worker finished).
    QList<PageLine> rows;
    for (const PageLine &row : all) {
        if (change == QLatin1String("fewer before") ? row.rowKey >= 600 || row.rowKey % 2 == 0
                                                    : row.rowKey < 580 || row.rowKey > 600)
            rows << row;
    }
    list.setRows(rows);
    QTRY_VERIFY(!list.isAnimating());
    QCOMPARE(list.rows().key(list.anchorIndex()), change == QLatin1String("without it") ? 601 : 600);
    QCOMPARE(list.anchorOffset(), 0);
}

namespace {

QList<PageLine> tallRows(int count)
{
    // Rows far taller than the guess a row stands at before the estimates.
    QList<PageLine> rows = numberedRows(count);
    for (PageLine &row : rows) {
        const QString text = QStringLiteral("Lord have mercy on us. ").repeated(40);
        row.line.response = Response({.english = text, .arabic = text});
    }
    return rows;
}

} // namespace

void TestBookView::theScrollBarsEndShowsTheLastRowWhole_data()
{
    QTest::addColumn<bool>("guessed");
    QTest::newRow("rows at the guessed height") << true;
    QTest::newRow("rows at their estimates") << false;
}

void TestBookView::theScrollBarsEndShowsTheLastRowWhole()
{
    QFETCH(bool, guessed);
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    std::optional<HeldRowWorker> held;
    if (guessed)
        held.emplace();
    QVERIFY(showRows(list, tallRows(3000), QSize(600, 400)));
    if (!guessed)
        QTRY_VERIFY(list.heightsEstimated());
    QCOMPARE(list.heightsEstimated(), !guessed);
    // The handle dragged to the bottom and let go.
    QScrollBar *bar = list.verticalScrollBar();
    bar->setSliderDown(true);
    bar->setValue(bar->maximum());
    bar->setSliderDown(false);
    const ItemPosition last = list.visibleItems().last();
    QCOMPARE(last.index, list.count() - 1);
    QVERIFY2(qAbs(last.itemTrailingEdge - 1.0) < 1.0 / 400, qPrintable(QString::number(last.itemTrailingEdge)));
    QCOMPARE(bar->value(), bar->maximum());
}

void TestBookView::anotherListsRowsShareNoLayouts()
{
    // The same keys in another list name other rows: nothing laid out or
    // measured for the first list stands for the second one's rows.
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    QVERIFY(showRows(list, numberedRows(50), QSize(600, 400)));
    QTRY_VERIFY(list.heightsEstimated());
    const QList<PageLine> other = tallRows(50);
    list.setRows(other);
    const int width = list.viewport()->width();
    const int viewHeight = list.viewport()->height();
    for (const ItemPosition &item : list.visibleItems()) {
        const int height = RowLayout(other.at(item.index), list.readerStyle(), width).height();
        QCOMPARE(qRound((item.itemTrailingEdge - item.itemLeadingEdge) * viewHeight), height);
    }
}

void TestBookView::measuredHeightsStayAFewScreens()
{
    _fixture = std::make_unique<ReaderFixture>();
    BookListView list;
    QVERIFY(showRows(list, numberedRows(3000), QSize(600, 400)));
    QTRY_VERIFY(list.heightsEstimated());
    // Every row of the book is laid out once, a screen at a time.
    for (int row = 0; row < list.count(); row = list.visibleItems().last().index + 1)
        list.jumpTo(row);
    QVERIFY2(list.layoutCount() >= list.count(), qPrintable(QString::number(list.layoutCount())));
    // Not every row laid out in the generation: the last few screens of them.
    QVERIFY2(list.measuredCount() < list.count() / 2, qPrintable(QString::number(list.measuredCount())));
    // Those on screen are among them: scrolling back lays nothing out again.
    const int laidOut = list.layoutCount();
    list.scrollBy(-200);
    QCOMPARE(list.layoutCount(), laidOut);
}

void TestBookView::pageStepLeavesOneLineOfOverlap()
{
    // 600 mod 14 = 12: a page is 800 - (14 + 12) pixels.
    QCOMPARE(BookViewHorizontal::pageStepFor(-0.25, 1.0, 800, 14, true), 774.0);
    QCOMPARE(BookViewHorizontal::pageStepFor(-0.25, 1.0, 800, 14, false), -774.0);
}

void TestBookView::pageTurnsShowWhatAFreshPaintShows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("turns");

    // f: next page, b: previous page. Most turns end inside a row and step back
    // to its first whole line.
    QTest::newRow("1400x900 from the top") << QSize(1400, 900) << 0 << QStringLiteral("fffbbbffff");
    QTest::newRow("1400x900, back first") << QSize(1400, 900) << 40 << QStringLiteral("bbbbfff");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 3 << QStringLiteral("ffffbbff");
    QTest::newRow("520 wide") << QSize(520, 700) << 11 << QStringLiteral("ffffffbbbf");
}

void TestBookView::pageTurnsShowWhatAFreshPaintShows()
{
    QFETCH(QSize, size);
    QFETCH(int, startRow);
    QFETCH(QString, turns);

    // Lines of one to a dozen lines of text, so that pages end inside rows.
    _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(7, 80, QStringLiteral("Vespers"));
    _fixture->addSection(10, QStringLiteral("Opening"));
    _fixture->addSection(20, QStringLiteral("Psalm"));
    const int roles[] = {int(Role::priest), int(Role::deacon), int(Role::congregationNorth)};
    for (int i = 1; i <= 80; ++i) {
        const QString words = QStringLiteral("have mercy on us %1 ").arg(i).repeated(1 + (i * 7) % 23);
        _fixture->addResponse(i, words, QStringLiteral("ⲕⲩⲣⲓⲉ ⲉⲗⲉⲏⲥⲟⲛ ").repeated(1 + (i * 5) % 17),
                              QStringLiteral("يا رب ارحم ").repeated(1 + (i * 3) % 19));
        _fixture->addLine(7, i, roles[i % 3], i <= 40 ? 10 : 20, i);
    }
    QVERIFY(openReader(route(QStringLiteral("7")), true, size));
    BookListView *list = _reader->bookView()->list();
    BookViewHorizontal *pages = _reader->bookView()->horizontal();
    list->jumpTo(startRow);

    QWidget *viewport = list->viewport();
    QScreen *screen = _reader->screen();
    // What the window holds (its backing store, as the screen gets it) and what
    // painting the same place from scratch gives.
    const auto shown = [&] {
        const QPoint at = viewport->mapTo(_reader.get(), QPoint(0, 0));
        return screen->grabWindow(_reader->winId(), at.x(), at.y(), viewport->width(), viewport->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    bool grabbing = false;
    QRegion painted;
    const auto fresh = [&] {
        grabbing = true;
        const QImage image = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        grabbing = false;
        return image;
    };
    EventRecorder paints(viewport, [&](QEvent *event) {
        if (event->type() == QEvent::Paint && !grabbing)
            painted += static_cast<QPaintEvent *>(event)->region();
    });
    QTRY_COMPARE(shown(), fresh());
    const QRect whole = viewport->rect();
    for (const QChar turn : turns) {
        const auto before = place(list);
        painted = QRegion();
        if (turn == QLatin1Char('f'))
            pages->_goToNextPage();
        else
            pages->_goToPreviousPage();
        QVERIFY(place(list) != before);
        QTRY_VERIFY(!painted.isEmpty());
        // One move on screen: what is painted afresh is the one strip the turn
        // brought into view (at the bottom going forward, at the top going
        // back), never a band left from a move on the way.
        QCOMPARE(painted.rectCount(), 1);
        const QRect strip = painted.boundingRect();
        QCOMPARE(strip.width(), whole.width());
        QVERIFY(strip.top() == whole.top() || strip.bottom() == whole.bottom());
        QTRY_COMPARE(shown(), fresh());
    }
}

void TestBookView::presentationZones()
{
    fillBook();
    QVERIFY(openReader(route(QStringLiteral("7")), true));
    BookView *view = _reader->bookView();
    BookListView *list = view->list();
    BookViewHorizontal *pages = view->horizontal();
    QVERIFY(pages->isActive());
    pages->viewWidth = 1000;
    const QPoint somewhere = list->viewport()->mapToGlobal(QPoint(10, 10));

    const auto start = place(list);
    pages->_checkNavigation(659, somewhere);
    QCOMPARE(place(list), start);
    pages->_checkNavigation(660, somewhere);
    const auto forward = place(list);
    QVERIFY(forward > start);
    pages->_checkNavigation(340, somewhere);
    QCOMPARE(place(list), start);

    // The middle of an ordinary row toggles the top bar when the press ends.
    BookReaderController *controller = _reader->state()->bookReaderController();
    const bool shown = controller->menuShown();
    pages->tapPosition = list->viewport()->mapToGlobal(QPoint(500, 10));
    pages->_checkMenuToggle();
    QCOMPARE(controller->menuShown(), !shown);
    pages->tapPosition = list->viewport()->mapToGlobal(QPoint(300, 10));
    pages->_checkMenuToggle();
    QCOMPARE(controller->menuShown(), !shown);

    // The middle of a header collapses its section at once; its sides turn pages.
    pages->_checkHeaderNavigation(341, somewhere, 20);
    QVERIFY(_fixture->preferences().isSectionCollapsed(7, 20));
    pages->viewWidth = 1000; // the rebuild after the toggle recorded the real width again
    pages->_checkHeaderNavigation(659, somewhere, 20);
    QVERIFY(!_fixture->preferences().isSectionCollapsed(7, 20));
}

void TestBookView::presentationKeysAndWheel()
{
    fillBook();
    QVERIFY(openReader(route(QStringLiteral("7")), true));
    BookListView *list = _reader->bookView()->list();
    const auto start = place(list);

    QTest::keyClick(list, Qt::Key_PageDown);
    QCOMPARE(place(list), start);
    QTest::keyClick(list, Qt::Key_Space);
    const auto afterSpace = place(list);
    QVERIFY(afterSpace > start);
    // A held key repeats: only its first key-down turns the page.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(list, &repeat);
    QCOMPARE(place(list), afterSpace);
    QTest::keyClick(list, Qt::Key_Right);
    const auto afterRight = place(list);
    QVERIFY(afterRight > afterSpace);
    // Back by a page; its size follows the rows then on screen, so it need not
    // land exactly where the forward step started.
    QTest::keyClick(list, Qt::Key_Up);
    const auto afterUp = place(list);
    QVERIFY(afterUp < afterRight);
    QTest::keyClick(list, Qt::Key_Left);
    const auto afterLeft = place(list);
    QVERIFY(afterLeft < afterUp);

    _reader->bookView()->horizontal()->_handlePointerSignal(0);
    QCOMPARE(place(list), afterLeft);
    // Wheel towards the user: the next page; the rows themselves never scroll.
    QWheelEvent wheel(QPointF(500, 100), list->viewport()->mapToGlobal(QPointF(500, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    QVERIFY(place(list) > afterLeft);
}

void TestBookView::scrollingViewPresses()
{
    fillBook();
    QVERIFY(openReader(route(QStringLiteral("7"))));
    BookListView *list = _reader->bookView()->list();
    QCOMPARE(list->rows().first().isHeader, true);
    const int headerY = qRound(list->visibleItems().at(0).itemTrailingEdge * list->viewport()->height()) / 2;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(400, headerY));
    QVERIFY(_fixture->preferences().isSectionCollapsed(7, 10));
    // Collapsed (once the worker has filtered): the header of 10, then that of
    // 20 and its lines.
    QTRY_COMPARE(list->rows().at(1).isHeader, true);

    BookReaderController *controller = _reader->state()->bookReaderController();
    controller->setQuickSettingsOpen(true);
    const int lineY = qRound((list->visibleItems().at(2).itemLeadingEdge + 0.01) * list->viewport()->height()) + 2;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(400, lineY));
    QVERIFY(!controller->menuShown());
    QVERIFY(!controller->quickSettingsOpen());
    // The hidden bar slides up until only its 4 px progress strip shows.
    QTRY_COMPARE(_reader->topBar()->geometry().bottom() + 1, ReaderTopBar::visibleWhenHidden);

    // A long press on the header opens the menu without collapsing anything.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(400, headerY));
    QTRY_VERIFY(_reader->bookView()->lineMenu());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(400, headerY));
    QVERIFY(_fixture->preferences().isSectionCollapsed(7, 10));
}

void TestBookView::copiedLinkNamesTheLineButNotForAHeader()
{
    fillBook();
    QVERIFY(openReader(route(QStringLiteral("7"))));
    BookView *view = _reader->bookView();
    const PageLines &rows = view->list()->rows();
    QVERIFY(rows.at(0).isHeader);

    view->_showDropDownMenu(3, view->mapToGlobal(QPoint(100, 100)));
    QVERIFY(view->lineMenu());
    auto *copy = view->lineMenu()->findChild<QAction *>(QStringLiteral("copyLinkAction"));
    QVERIFY(copy);
    copy->trigger();
    const QString lineLink = QGuiApplication::clipboard()->text();
    QVERIFY2(lineLink.endsWith(QStringLiteral("/book/7-Vespers/10-Opening/?lineID=3")), qPrintable(lineLink));
    QCOMPARE(_fixture->navigation().snackbars.size(), 1);

    view->copyLink(rows.at(0));
    const QString headerLink = QGuiApplication::clipboard()->text();
    QVERIFY2(headerLink.endsWith(QStringLiteral("/book/7-Vespers/10-Opening/")), qPrintable(headerLink));
}

void TestBookView::quickSettingsAndReportHooks()
{
    fillBook();
    QList<QPair<qint64, QString>> reports;
    BookReader::setQuickSettingsFactory([](QWidget *parent) {
        auto *panel = new QLabel(QStringLiteral("quick settings"), parent);
        panel->setObjectName(QStringLiteral("quickSettingsWidget"));
        return panel;
    });
    BookReader::setReportPageOpener([&reports](BookReader *, const PageLine &row, const QString &table) {
        reports.append({row.line.lineId.value_or(-1), table});
    });
    QVERIFY(openReader(route(QStringLiteral("7"))));
    QVERIFY(_reader->quickSettingsPanel()->findChild<QLabel *>(QStringLiteral("quickSettingsWidget")));

    // The eye button opens the panel under the bar.
    BookReaderController *controller = _reader->state()->bookReaderController();
    _reader->topBar()->quickSettingsButton()->click();
    QVERIFY(controller->quickSettingsOpen());
    QTRY_COMPARE(_reader->quickSettingsPanel()->y(), ReaderTopBar::barHeight);

    BookView *view = _reader->bookView();
    view->_showDropDownMenu(2, view->mapToGlobal(QPoint(100, 100)));
    view->lineMenu()->findChild<QAction *>(QStringLiteral("reportAction"))->trigger();
    QCOMPARE(reports, (QList<QPair<qint64, QString>>{{2, QStringLiteral("book_7")}}));
}

void TestBookView::opensAtTheLinkedLineAndGoesToDrawerSections()
{
    fillBook();
    QVERIFY(openReader(route(QStringLiteral("7-vespers"), QStringLiteral("40"))));
    BookListView *list = _reader->bookView()->list();
    QCOMPARE(list->rows().at(list->visibleItems().first().index).line.lineId, std::optional<qint64>(40));
    QCOMPARE(_reader->topBar()->title(), QStringLiteral("Psalm"));

    SectionDrawer *drawer = _reader->drawer();
    // The drawer's entries are made when it opens, not with the book (a long
    // book has thousands).
    QCOMPARE(drawer->findChild<QListWidget *>(QStringLiteral("sectionList"))->count(), 0);
    drawer->open();
    QVERIFY(drawer->isOpen());
    QCOMPARE(drawer->sectionList()->count(), 2);
    QTRY_VERIFY(!drawer->scrollDrawerOnOpen());
    emit drawer->sectionList()->itemClicked(drawer->sectionList()->item(0));
    QVERIFY(!drawer->isOpen());
    QTRY_COMPARE(list->visibleItems().first().index, 0);
    QTRY_COMPARE(_reader->topBar()->title(), QStringLiteral("Opening"));
}

void TestBookView::anyStoredChapterOpens_data()
{
    QTest::addColumn<qint64>("chapter");
    QTest::addColumn<QString>("copticPrefix");
    // Beyond a billion the sign of 900000 repeats; beyond what a text can hold
    // the digits stand in. Neither loses the book.
    QTest::newRow("ten billion") << qint64(10'000'000'000)
                                 << u"\u03E3\u033F"_s.repeated(11111) + u"\u2CA3\u033F:\u2C81\u0305"_s;
    QTest::newRow("the largest stored integer") << std::numeric_limits<qint64>::max()
                                                << QStringLiteral("9,223,372,036,854,775,807:\u2C81\u0305");
}

void TestBookView::anyStoredChapterOpens()
{
    QFETCH(qint64, chapter);
    QFETCH(QString, copticPrefix);
    _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(8, 1);
    _fixture->addSection(10, QStringLiteral("Genesis"));
    _fixture->addResponse(1, QStringLiteral("In the beginning"), QStringLiteral("Ϧⲉⲛ ⲧⲁⲣⲭⲏ"), QStringLiteral("في البدء"));
    _fixture->addLine(8, 1, int(Role::bible), 10, 1, chapter, 1);
    _reader = std::make_unique<BookReader>(route(QStringLiteral("8")));
    _reader->show();
    QTRY_COMPARE(_reader->currentPage(), BookReader::Page::content);
    const PageLine &line = _reader->bookView()->list()->rows().at(1);
    QCOMPARE(line.line.getVerseString(QStringLiteral("coptic")), copticPrefix + QLatin1Char(' '));
}

void TestBookView::unreadableReadingShowsTheErrorView()
{
    _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(8, 1);
    _fixture->addSection(10, QStringLiteral("Readings"));
    _fixture->addResponse(1, QStringLiteral("reading"), {}, {}, QStringLiteral("{not json"));
    _fixture->addLine(8, 1, int(Role::deacon), 10, 1);
    _reader = std::make_unique<BookReader>(route(QStringLiteral("8")));
    _reader->show();
    QTRY_COMPARE(_reader->currentPage(), BookReader::Page::error);
    QVERIFY(_fixture->hasDiagnosticStartingWith(QStringLiteral("Failed to fetch book data: ")));
}

void TestBookView::rowsReadFromTheStoreAreTheirLines()
{
    // The list lays a row out from the store's columns alone; a row made as a
    // whole line must look the same, whatever the row holds.
    _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(8, 5);
    _fixture->addSection(10, QStringLiteral("Genesis"));
    _fixture->addResponse(1, QStringLiteral("In the beginning"), QStringLiteral("Ϧⲉⲛ ⲧⲁⲣⲭⲏ"), QStringLiteral("في البدء"));
    _fixture->addResponse(2, QStringLiteral("Only English"));
    _fixture->addResponse(3, QString(), QStringLiteral("ⲁⲙⲏⲛ"), QStringLiteral("آمين"));
    _fixture->addLine(8, 1, int(Role::bible), 10, 1, 3, 16);
    _fixture->addLine(8, 2, int(Role::bible), 10, 1, {}, 7);
    _fixture->addLine(8, 3, int(Role::deacon), 10, 2);
    _fixture->addLine(8, 4, int(Role::comment), 10, 3);
    _fixture->addLine(8, 5, int(Role::priest), 10, 1);
    _fixture->preferences().setLanguages(
        {lang(LANGUAGES::en), lang(LANGUAGES::cop_t), lang(LANGUAGES::ar), lang(LANGUAGES::cop), lang(LANGUAGES::ar_t)});
    QVERIFY(openReader(route(QStringLiteral("8"))));
    BookListView *list = _reader->bookView()->list();
    const int width = list->viewport()->width();
    for (const bool collapseMissing : {true, false}) {
        _fixture->preferences().setCollapseMissingColumns(collapseMissing);
        const ReaderStyle style = list->readerStyle();
        QCOMPARE(style.collapseMissingColumns, collapseMissing);
        QCOMPARE(list->rows().size(), 6);
        for (qsizetype i = 0; i < list->rows().size(); ++i) {
            const RowLayout fromStore(list->rows().view(i), style, width);
            const RowLayout fromLine(list->rows().at(i), style, width);
            const QString row = QStringLiteral("row %1").arg(i);
            QVERIFY2(fromStore.height() == fromLine.height(), qPrintable(row));
            QVERIFY2(fromStore.roleLabelText() == fromLine.roleLabelText(), qPrintable(row));
            QVERIFY2(fromStore.showsCollapsed() == fromLine.showsCollapsed(), qPrintable(row));
            const auto &cells = fromStore.cellGeometry();
            QVERIFY2(cells.size() == fromLine.cellGeometry().size(), qPrintable(row));
            for (std::size_t c = 0; c < cells.size(); ++c) {
                QVERIFY2(cells[c].languageCode == fromLine.cellGeometry()[c].languageCode, qPrintable(row));
                QVERIFY2(cells[c].rect == fromLine.cellGeometry()[c].rect, qPrintable(row));
                QVERIFY2(fromStore.cellText(c).text() == fromLine.cellText(c).text(), qPrintable(row));
            }
        }
    }
    // The transliterated column is there, in Latin letters, after its raised prefix.
    const RowLayout first(list->rows().view(1), list->readerStyle(), width);
    QCOMPARE(first.cellGeometry().at(1).languageCode, lang(LANGUAGES::cop_t).iso());
    const QString transliterated = first.cellText(1).text();
    QVERIFY2(transliterated.startsWith(QStringLiteral("3:16")), qPrintable(transliterated));
    QVERIFY2(std::all_of(transliterated.cbegin(), transliterated.cend(), [](QChar c) { return c.unicode() < 0x2C80; }),
             qPrintable(transliterated));
}

void TestBookView::hostileStoredValuesNeverEndTheReader_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a text's time beyond any date")
        << u"UPDATE responses SET updated_at = 100000000000000000"_s << false;
    QTest::newRow("a role that is the text of a number") << u"UPDATE book_contents SET role = '3'"_s << true;
    QTest::newRow("a role that is no number") << u"UPDATE book_contents SET role = 'priest'"_s << false;
    QTest::newRow("a verse beyond any numeral") << u"UPDATE book_contents SET verse = 9223372036854775807"_s << true;
}

void TestBookView::hostileStoredValuesNeverEndTheReader()
{
    QFETCH(QString, update);
    QFETCH(bool, shown);
    _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(8, 2);
    _fixture->addSection(10, QStringLiteral("Genesis"));
    _fixture->addResponse(1, QStringLiteral("In the beginning"), QStringLiteral("Ϧⲉⲛ ⲧⲁⲣⲭⲏ"), QStringLiteral("في البدء"));
    _fixture->addLine(8, 1, int(Role::priest), 10, 1, 1, 1);
    _fixture->addLine(8, 2, int(Role::priest), 10, 1, 1, 2);
    _fixture->exec(update);
    _reader = std::make_unique<BookReader>(route(QStringLiteral("8")));
    _reader->resize(800, 600);
    _reader->show();
    // The rows are laid out and painted when they are shown: that is where a
    // value read late would have ended the app.
    QTRY_VERIFY(_reader->currentPage() != BookReader::Page::loading);
    QCOMPARE(_reader->currentPage(), shown ? BookReader::Page::content : BookReader::Page::error);
    QCOMPARE(_fixture->hasDiagnosticStartingWith(QStringLiteral("Failed to fetch book data: ")), !shown);
    if (shown) {
        BookListView *list = _reader->bookView()->list();
        QTRY_VERIFY(!list->visibleItems().isEmpty());
        QCOMPARE(list->rows().at(1).line.getLocalizedResponse(QStringLiteral("english")),
                 std::optional<QString>(u"In the beginning"_s));
    }
    QVERIFY(!_reader->grab().isNull());
}

void TestBookView::aBookTheCatalogueLacksShowsTheErrorView()
{
    _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(8, 1);
    _reader = std::make_unique<BookReader>(route(QStringLiteral("999-nothing")));
    _reader->show();
    QTRY_VERIFY(_fixture->hasDiagnosticStartingWith(QStringLiteral("Failed to fetch book data: Bad state: Book is null")));
    QTRY_COMPARE(_reader->currentPage(), BookReader::Page::error);
    auto *text = _reader->findChild<QLabel *>(QStringLiteral("errorText"));
    QVERIFY(text && text->isVisible());

    // Its bar reads the way the interface does: the app's (Latin) name beside the
    // back control, also right to left.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        _reader->setLayoutDirection(direction);
        QWidget *errorPage = text->parentWidget();
        QToolButton *back = errorPage->findChild<QToolButton *>(QStringLiteral("appBarBack"));
        QLabel *title = errorPage->findChild<QLabel *>(QStringLiteral("appBarTitle"));
        QVERIFY(back && title);
        const auto gap = [&] {
            return direction == Qt::LeftToRight ? title->x() - back->geometry().right()
                                                : back->x() - title->geometry().right();
        };
        QTRY_VERIFY2(gap() > 0 && gap() < 20, qPrintable(QString::number(gap())));
        QVERIFY(title->width() < _reader->width() / 2);
    }
}

void TestBookView::closingWhileLoadingIsSafe()
{
    fillBook();
    for (int wait : {0, 1, 5}) {
        auto reader = std::make_unique<BookReader>(route(QStringLiteral("7")));
        reader->show();
        QTest::qWait(wait);
        reader.reset();
    }
    // Whatever the loads were waiting for ends without a screen to report to. The
    // worker answers in order: once a statement made after the last close has its
    // answer, every load has had the answer it was waiting for and has looked for
    // its screen.
    runTask(_fixture->database().connection().select(QStringLiteral("SELECT 1")));
    QVERIFY(!_fixture->hasDiagnosticStartingWith(QStringLiteral("Failed to fetch book data: ")));
}

QTEST_MAIN(TestBookView)
#include "tst_book_view.moc"
