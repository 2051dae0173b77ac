// The reader as a window shows it, with real widgets offscreen over a real
// database: the presentation keys through the window's own key routing (focus
// after window activations, a held key), what the top bar and the quick-settings
// panel leave in sight, a page step's first line, two readers open at once, the
// drawer's drag, and how the cells' text is justified and the header's chevron
// placed.

#include "common/coro_test.h"
#include "reader_fixture.h"

#include "controllers/book_reader_controller.h"
#include "controllers/preference_controller.h"
#include "engine/engine_host.h"
#include "engine/message_channel.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/book_reader_state.h"
#include "ui/book_viewer/book_rows.h"
#include "ui/book_viewer/book_view.h"
#include "ui/book_viewer/book_view_horizontal.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/book_viewer/reader_top_bar.h"
#include "ui/book_viewer/row_layout.h"
#include "ui/book_viewer/section_drawer.h"
#include "ui/core/app_theme.h"
#include "ui/core/navigator.h"
#include "ui/core/wakelock.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QThreadPool>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

Language lang(LANGUAGES value)
{
    return Language::defined(value);
}

RouteState route(const QString &bookSlug)
{
    RouteState state;
    state.parameters.insert(QStringLiteral("bookSlug"), bookSlug);
    return state;
}

QPair<int, int> place(const BookListView *list)
{
    return {list->anchorIndex(), list->anchorOffset()};
}

// A top-level window that, like the app's main window, hands the focus to its
// content whenever it is activated.
class FocusingWindow final : public QWidget
{
public:
    FocusingWindow()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        content = new QWidget(this);
        auto *inner = new QVBoxLayout(content);
        inner->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        resize(1000, 700);
    }
    QWidget *content;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            content->setFocus();
        return QWidget::event(event);
    }
};

// The engine side of the wake lock, recording what the reader asks.
class RecordingHost final : public EngineHost
{
public:
    RecordingHost()
    {
        EngineHost::setCurrent(this);
        _messenger.setMethodCallHandler(QStringLiteral("wakelock"),
                                        [this](const QString &method, const QVariant &, std::shared_ptr<MethodResult> r) {
                                            calls << method;
                                            r->success();
                                        });
    }
    ~RecordingHost() override { EngineHost::setCurrent(nullptr); }
    QStringList arguments() const override { return {}; }
    QString assetsPath() const override { return {}; }
    BinaryMessenger *messenger() const override { return const_cast<BinaryMessenger *>(&_messenger); }
    void setRootWidget(QWidget *) override {}
    QWidget *view() const override { return nullptr; }

    QStringList calls;

private:
    BinaryMessenger _messenger;
};

enum class KeyStep { press, repeatedPress, release, pause };

} // namespace

Q_DECLARE_METATYPE(QList<KeyStep>)

class TestReaderScreen : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void presentationKeysAfterEveryActivation();
    void heldPageKeyTurnsOnePage_data();
    void heldPageKeyTurnsOnePage();

    void topBarCoversNoRow();
    void barTogglesLeaveThePageAsItWas_data();
    void barTogglesLeaveThePageAsItWas();
    void pageStepStartsWithAWholeLine_data();
    void pageStepStartsWithAWholeLine();
    void quickSettingsPanelLeavesTheTextInSight();
    void drawerDragIsNotATap_data();
    void drawerDragIsNotATap();
    void drawerOpenedByDragTakesTheFirstTap_data();
    void drawerOpenedByDragTakesTheFirstTap();
    void drawerMarksOnlyTheCurrentSection();
    void stackedReadersKeepTheirBookAndTheWakelock();
    void aFilterBringsItsRowsWithTheirHeights_data();
    void aFilterBringsItsRowsWithTheirHeights();
    void aResizeWhileTheFilterRunsGetsHeightsOfTheNewWidth();

    void justifiedByWordSpacesOnly_data();
    void justifiedByWordSpacesOnly();
    void narrowColumnsBreakBetweenWords_data();
    void narrowColumnsBreakBetweenWords();
    void headerChevronComesFirstInReadingOrder_data();
    void headerChevronComesFirstInReadingOrder();
    void backPointsTheWayTheInterfaceReads();

private:
    // Book 7, sections 10 and 20; lines of several lines each when long.
    void fillBook(bool longLines = false, qint64 book = 7);
    bool openInWindow(bool presentation);
    bool openReader(bool presentation);
    BookListView *list() const { return _reader->bookView()->list(); }

    std::unique_ptr<ReaderFixture> _fixture;
    std::unique_ptr<FocusingWindow> _window;
    std::unique_ptr<BookReader> _reader;
};

void TestReaderScreen::cleanup()
{
    BookReader::setQuickSettingsFactory({});
    if (_window)
        _reader.release(); // owned by the window
    _window.reset();
    _reader.reset();
    _fixture.reset();
}

void TestReaderScreen::fillBook(bool longLines, qint64 book)
{
    if (!_fixture)
        _fixture = std::make_unique<ReaderFixture>();
    _fixture->addBook(book, 60, QStringLiteral("Vespers"));
    if (book == 7) {
        _fixture->addSection(10, QStringLiteral("Opening"));
        _fixture->addSection(20, QStringLiteral("Psalm"));
    }
    for (int i = 1; i <= 60; ++i) {
        const qint64 section = i <= 30 ? 10 : 20;
        if (!longLines) {
            _fixture->addPlainLine(book, i, int(Role::priest), section);
            continue;
        }
        const qint64 response = book * 100000 + i;
        _fixture->addResponse(response, QStringLiteral("Let us stand with fear before God in repentance %1 ").arg(i).repeated(1 + i % 4),
                              QStringLiteral("ⲙⲁⲣⲉⲛⲟϩⲓ ⲉⲣⲁⲧⲉⲛ ϧⲉⲛ ⲟⲩϩⲟϯ %1 ").arg(i).repeated(1 + i % 3),
                              QStringLiteral("لنقف بخوف أمام الله بالتوبة %1 ").arg(i).repeated(2 + i % 3));
        _fixture->addLine(book, i, int(Role::priest), section, response);
    }
}

bool TestReaderScreen::openInWindow(bool presentation)
{
    _fixture->preferences().setPresentationMode(presentation);
    _window = std::make_unique<FocusingWindow>();
    _reader = std::make_unique<BookReader>(route(QStringLiteral("7")));
    _window->content->layout()->addWidget(_reader.get());
    _window->show();
    _window->activateWindow();
    return QTest::qWaitForWindowActive(_window.get())
        && QTest::qWaitFor([this] { return _reader->currentPage() == BookReader::Page::content; }, 10000);
}

bool TestReaderScreen::openReader(bool presentation)
{
    _fixture->preferences().setPresentationMode(presentation);
    _reader = std::make_unique<BookReader>(route(QStringLiteral("7")));
    _reader->resize(1000, 700);
    _reader->show();
    return QTest::qWaitFor([this] { return _reader->currentPage() == BookReader::Page::content; }, 10000)
        && QTest::qWaitForWindowExposed(_reader.get());
}

void TestReaderScreen::presentationKeysAfterEveryActivation()
{
    fillBook();
    QVERIFY(openInWindow(true));
    QWindow *window = _window->windowHandle();
    // Keys go where the window sends them: to the widget with the focus.
    QTest::keyClick(window, Qt::Key_Down);
    const auto afterOpening = place(list());
    QVERIFY2(afterOpening > qMakePair(0, 0), "the first key after opening turned no page");

    FocusingWindow other;
    for (int round = 0; round < 2; ++round) {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        const auto before = place(list());
        QTest::qWait(20);
        QTest::keyClick(window, Qt::Key_Down);
        QVERIFY2(place(list()) > before, qPrintable(QStringLiteral("no page turned after activation %1").arg(round + 1)));
    }
    // The drawer and the panel hand the focus back when they close.
    _reader->drawer()->open();
    _reader->drawer()->sectionList()->setFocus();
    _reader->drawer()->close();
    QVERIFY(list()->hasFocus());
    BookReaderController *controller = _reader->state()->bookReaderController();
    controller->setQuickSettingsOpen(true);
    _reader->quickSettingsPanel()->setFocus();
    controller->setQuickSettingsOpen(false);
    QVERIFY(list()->hasFocus());

    // The focus goes where the user takes it inside the reader, and stays there.
    _reader->topBar()->backButton()->setFocus();
    QVERIFY(_reader->topBar()->backButton()->hasFocus());
}

void TestReaderScreen::heldPageKeyTurnsOnePage_data()
{
    QTest::addColumn<QList<KeyStep>>("steps");
    QTest::addColumn<int>("pages");
    using K = KeyStep;
    QTest::newRow("repeats flagged as such") << QList<K>{K::press, K::repeatedPress, K::repeatedPress, K::release} << 1;
    QTest::newRow("presses without a release") << QList<K>{K::press, K::press, K::press, K::release} << 1;
    QTest::newRow("release and press pairs of X11")
        << QList<K>{K::press, K::release, K::press, K::release, K::press, K::release} << 1;
    QTest::newRow("two presses") << QList<K>{K::press, K::release, K::pause, K::press, K::release} << 2;
}

void TestReaderScreen::heldPageKeyTurnsOnePage()
{
    QFETCH(QList<KeyStep>, steps);
    QFETCH(int, pages);
    fillBook();
    QVERIFY(openInWindow(true));
    QWindow *window = _window->windowHandle();
    BookViewHorizontal *view = _reader->bookView()->horizontal();

    // Where the same number of separate presses lands.
    list()->jumpTo(0);
    for (int i = 0; i < pages; ++i)
        view->_goToNextPage();
    const auto expected = place(list());
    list()->jumpTo(0);
    QTest::qWait(50);

    for (KeyStep step : steps) {
        switch (step) {
        case KeyStep::press:
            qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            break;
        case KeyStep::repeatedPress:
            qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
            break;
        case KeyStep::release:
            qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
            break;
        case KeyStep::pause:
            QTest::qWait(60);
            break;
        }
    }
    QCOMPARE(place(list()), expected);
}

void TestReaderScreen::topBarCoversNoRow()
{
    fillBook();
    QVERIFY(openReader(false));
    ReaderTopBar *bar = _reader->topBar();
    const auto viewTop = [this] { return list()->viewport()->mapTo(_reader.get(), QPoint(0, 0)).y(); };
    const auto viewBottom = [this] {
        return list()->viewport()->mapTo(_reader.get(), QPoint(0, list()->viewport()->height())).y();
    };
    QCOMPARE(viewTop(), bar->geometry().bottom() + 1);
    QCOMPARE(viewBottom(), _reader->height());
    // A jump puts the row's top edge right under the bar.
    list()->jumpTo(31);
    QCOMPARE(list()->visibleItems().first().index, 31);
    QCOMPARE(list()->visibleItems().first().itemLeadingEdge, 0.0);

    // Hidden, the bar leaves only its progress strip over the rows' place.
    _reader->state()->_toggleMenu();
    QTRY_COMPARE(viewTop(), ReaderTopBar::visibleWhenHidden);
    QCOMPARE(viewBottom(), _reader->height());
    _reader->state()->_toggleMenu();
    QTRY_COMPARE(viewTop(), ReaderTopBar::barHeight);
}

void TestReaderScreen::barTogglesLeaveThePageAsItWas_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<bool>("toTheEnd");
    QTest::newRow("a page in the middle") << 3 << false;
    QTest::newRow("the last page") << 0 << true;
}

void TestReaderScreen::barTogglesLeaveThePageAsItWas()
{
    QFETCH(int, turns);
    QFETCH(bool, toTheEnd);
    fillBook(true);
    _fixture->preferences().setLanguages({lang(LANGUAGES::en), lang(LANGUAGES::cop), lang(LANGUAGES::ar)});
    QVERIFY(openReader(true));
    BookViewHorizontal *view = _reader->bookView()->horizontal();
    for (int turn = 0; toTheEnd ? turn < 500 : turn < turns; ++turn) {
        const auto before = place(list());
        view->_goToNextPage();
        if (place(list()) == before)
            break;
    }
    ReaderTopBar *bar = _reader->topBar();
    const auto barSettled = [&] { return bar->y() == ReaderTopBar::topFor(bar->isShown()); };
    QTRY_VERIFY(barSettled());
    // The rows and the bar; the scroll bar's handle follows the rows measured meanwhile.
    const auto picture = [&] { return std::make_pair(list()->viewport()->grab().toImage(), bar->grab().toImage()); };
    const auto before = picture();
    const auto shown = place(list());

    // Hidden and shown again, as a tap in the middle of the page does, with the
    // bar sliding over every step between.
    for (int toggle = 0; toggle < 2; ++toggle) {
        _reader->state()->_toggleMenu();
        QTRY_VERIFY(barSettled());
    }
    QCOMPARE(place(list()), shown);
    const auto after = picture();
    QCOMPARE(after.first, before.first);
    QCOMPARE(after.second, before.second);
    if (toTheEnd) {
        const ItemPosition last = list()->visibleItems().last();
        QCOMPARE(last.index, list()->count() - 1);
        QCOMPARE(last.itemTrailingEdge, 1.0);
    }
}

void TestReaderScreen::pageStepStartsWithAWholeLine_data()
{
    QTest::addColumn<double>("fontSize");
    QTest::newRow("14") << 14.0;
    QTest::newRow("19") << 19.0;
    QTest::newRow("26") << 26.0;
}

void TestReaderScreen::pageStepStartsWithAWholeLine()
{
    QFETCH(double, fontSize);
    fillBook(true);
    _fixture->preferences().setLanguages({lang(LANGUAGES::en), lang(LANGUAGES::cop), lang(LANGUAGES::ar)});
    _fixture->preferences().setFontSize(fontSize);
    QVERIFY(openReader(true));
    BookViewHorizontal *view = _reader->bookView()->horizontal();
    const int height = list()->viewport()->height();
    QCOMPARE(view->viewHeight, std::optional<double>(height));

    for (bool forward : {true, true, true, true, false, false}) {
        const auto before = place(list());
        forward ? view->_goToNextPage() : view->_goToPreviousPage();
        QVERIFY(forward ? place(list()) > before : place(list()) < before);
        const ItemPosition first = list()->visibleItems().first();
        const qreal cut = qRound(-first.itemLeadingEdge * height);
        const RowLayout row(list()->rows().at(first.index), list()->readerStyle(), list()->viewport()->width());
        QVERIFY2(row.lineTopAtOrAbove(cut) == cut,
                 qPrintable(QStringLiteral("row %1 cut at %2 inside a line").arg(first.index).arg(cut)));
    }

    // On to the end: the last page ends with the book's last row, whole.
    for (int turns = 0; turns < 500; ++turns) {
        const auto before = place(list());
        view->_goToNextPage();
        if (place(list()) == before)
            break;
    }
    const ItemPosition last = list()->visibleItems().last();
    QCOMPARE(last.index, list()->count() - 1);
    QCOMPARE(last.itemTrailingEdge, 1.0);
}

void TestReaderScreen::quickSettingsPanelLeavesTheTextInSight()
{
    fillBook();
    BookReader::setQuickSettingsFactory([](QWidget *parent) {
        auto *panel = new QLabel(QStringLiteral("font size and contrast"), parent);
        panel->setMinimumHeight(120);
        return panel;
    });
    QVERIFY(openReader(false));
    _reader->topBar()->quickSettingsButton()->click();
    QWidget *panel = _reader->quickSettingsPanel();
    QTRY_COMPARE(panel->y(), ReaderTopBar::barHeight);
    QTRY_VERIFY(!panel->findChild<QLabel *>()->visibleRegion().isEmpty());
    QVERIFY(panel->height() >= 120);
    // The rows under the panel stay in sight: at least half of the view.
    const int panelBottom = panel->geometry().bottom() + 1;
    const int viewBottom = list()->viewport()->mapTo(_reader.get(), QPoint(0, list()->viewport()->height())).y();
    QVERIFY2(viewBottom - panelBottom >= (viewBottom - ReaderTopBar::barHeight) / 2,
             qPrintable(QStringLiteral("the panel ends at %1 of %2").arg(panelBottom).arg(viewBottom)));

    // In a short window the panel takes at most half of the space under the bar.
    _reader->resize(1000, 260);
    QTRY_VERIFY(panel->height() <= (260 - ReaderTopBar::barHeight) / 2);
}

void TestReaderScreen::drawerDragIsNotATap_data()
{
    QTest::addColumn<bool>("presentation");
    QTest::newRow("scrolling view") << false;
    QTest::newRow("presentation view") << true;
}

void TestReaderScreen::drawerDragIsNotATap()
{
    QFETCH(bool, presentation);
    fillBook();
    QVERIFY(openReader(presentation));
    BookReaderController *controller = _reader->state()->bookReaderController();
    QWidget *viewport = list()->viewport();
    const int y = qRound(list()->visibleItems().at(2).itemLeadingEdge * viewport->height()) + 4;
    QVERIFY(!list()->rows().at(list()->visibleItems().at(2).index).isHeader);

    // A few pixels to the left: the drawer opens, and the release is no tap.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(500, y));
    QTest::mouseMove(viewport, QPoint(497, y));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(497, y));
    QVERIFY(_reader->drawer()->isOpen());
    QVERIFY(controller->menuShown());

    // A plain tap still shows or hides the bar.
    _reader->drawer()->close();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(500, y));
    QVERIFY(!controller->menuShown());
}

void TestReaderScreen::drawerOpenedByDragTakesTheFirstTap_data()
{
    QTest::addColumn<bool>("presentation");
    QTest::addColumn<int>("mainLanguage");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("held");
    // A long drag, or a short one held on past a long press: a press that opened
    // the drawer opens no line menu, which would take the tap meant for the drawer.
    QTest::newRow("scrolling view, Arabic") << false << int(LANGUAGES::ar) << 12 << false;
    QTest::newRow("presentation view, English") << true << int(LANGUAGES::en) << 12 << false;
    QTest::newRow("scrolling view, short drag held") << false << int(LANGUAGES::en) << 1 << true;
    QTest::newRow("presentation view, short drag held") << true << int(LANGUAGES::ar) << 1 << true;
}

void TestReaderScreen::drawerOpenedByDragTakesTheFirstTap()
{
    QFETCH(bool, presentation);
    QFETCH(int, mainLanguage);
    QFETCH(int, steps);
    QFETCH(bool, held);
    fillBook();
    _fixture->preferences().setMainLang(lang(LANGUAGES(mainLanguage)));
    QVERIFY(openInWindow(presentation));
    SectionDrawer *drawer = _reader->drawer();
    QWidget *viewport = list()->viewport();

    // From near the side edge, a long way to the left, released over the drawer.
    const int y = viewport->height() / 2;
    QPoint at(viewport->width() - 20, y);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    for (int step = 0; step < steps; ++step) {
        at.rx() -= steps > 1 ? 10 : 3;
        QTest::mouseMove(viewport, at);
    }
    QVERIFY(drawer->isOpen());
    if (held) {
        // Held until the press would have become a long press: a timer started
        // after the list's own, of the same length, fires after it.
        QTimer heldLongEnough;
        heldLongEnough.setSingleShot(true);
        QSignalSpy fired(&heldLongEnough, &QTimer::timeout);
        heldLongEnough.start(BookListView::longPressMs);
        QVERIFY(fired.wait(BookListView::longPressMs * 10));
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QVERIFY(!_reader->bookView()->lineMenu() || !_reader->bookView()->lineMenu()->isVisible());
    // The tap comes once the drawer has slid in and centred its list.
    const auto *slide = drawer->findChild<QPropertyAnimation *>();
    QTRY_COMPARE(slide->state(), QAbstractAnimation::Stopped);
    QTRY_VERIFY(!drawer->scrollDrawerOnOpen());

    QSignalSpy chosen(drawer, &SectionDrawer::sectionChosen);
    QListWidget *sections = drawer->sectionList();
    const QRect second = sections->visualItemRect(sections->item(1));
    QTest::mouseClick(sections->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().value<UISection>().id(), std::optional<qint64>(20));
    QVERIFY(!drawer->isOpen());
}

void TestReaderScreen::drawerMarksOnlyTheCurrentSection()
{
    fillBook();
    QVERIFY(openReader(false));
    SectionDrawer *drawer = _reader->drawer();
    QListWidget *sections = drawer->sectionList();
    // Marked by a band of the primary colour across the entry, and in bold.
    const auto marked = [sections] {
        const QImage image = sections->viewport()->grab().toImage();
        const QRgb band = QColor::fromRgba(AppTheme::current().primary).rgb();
        QList<int> rows;
        for (int i = 0; i < sections->count(); ++i) {
            const QRect entry = sections->visualItemRect(sections->item(i));
            const bool filled = image.pixelColor(entry.left() + 2, entry.center().y()).rgb() == band
                && image.pixelColor(entry.right() - 2, entry.center().y()).rgb() == band;
            if (filled || sections->item(i)->font().bold())
                rows << i;
            if (filled != sections->item(i)->font().bold())
                rows << -1;
        }
        return rows;
    };
    // The last section collapsed: going there leaves the first one at the top.
    _fixture->preferences().toggleSectionCollapse(7, 20);
    QTRY_COMPARE(_reader->state()->currentSection->id(), std::optional<qint64>(10));
    drawer->open();
    QTRY_COMPARE(marked(), QList<int>{0});
    QTest::mouseClick(sections->viewport(), Qt::LeftButton, {}, sections->visualItemRect(sections->item(1)).center());
    QTRY_VERIFY(!list()->isAnimating());
    QCOMPARE(_reader->state()->currentSection->id(), std::optional<qint64>(10));
    // The entry clicked keeps no mark of its own.
    drawer->open();
    QCOMPARE(marked(), QList<int>{0});
    // The band takes the colour of a new scheme.
    AppTheme::apply(AppTheme::darkColorScheme());
    const auto restore = qScopeGuard([] { AppTheme::apply(AppTheme::lightColorScheme()); });
    QTRY_COMPARE(marked(), QList<int>{0});
}

void TestReaderScreen::stackedReadersKeepTheirBookAndTheWakelock()
{
    RecordingHost host;
    fillBook();
    fillBook(false, 9);
    BookReader first(route(QStringLiteral("7")));
    first.resize(800, 600);
    first.show();
    QTRY_COMPARE(first.currentPage(), BookReader::Page::content);
    QCOMPARE(host.calls, QStringList{QStringLiteral("enable")});

    // The first reader has been read a little way.
    first.bookView()->list()->jumpTo(first.bookView()->list()->count() / 3);
    const double firstProgress = first.topBar()->progress();
    QVERIFY(firstProgress > 0);

    auto second = std::make_unique<BookReader>(route(QStringLiteral("9")));
    second->resize(800, 600);
    second->show();
    QTRY_COMPARE(second->currentPage(), BookReader::Page::content);
    // Each has its own top bar, panel and progress: the second's never show in the first.
    BookReaderController *firstController = first.state()->bookReaderController();
    BookReaderController *secondController = second->state()->bookReaderController();
    QVERIFY(firstController != secondController);
    second->bookView()->list()->jumpTo(second->bookView()->list()->count() - 1);
    QCOMPARE(second->topBar()->progress(), 1.0);
    secondController->setQuickSettingsOpen(true);
    second->state()->_toggleMenu();
    QVERIFY(!firstController->quickSettingsOpen());
    QVERIFY(firstController->menuShown());
    QCOMPARE(first.topBar()->progress(), firstProgress);
    // The second book's section collapses; the first reader's header of the same
    // section, in its own book, stays open.
    _fixture->preferences().toggleSectionCollapse(9, 10);
    BookListView *firstList = first.bookView()->list();
    QCOMPARE(firstList->readerStyle().bookId, 7);
    QVERIFY(firstList->rows().first().isHeader);
    const RowLayout header(firstList->rows().first(), firstList->readerStyle(), firstList->viewport()->width());
    QVERIFY(!header.showsCollapsed());

    second.reset();
    // The second reader has let go of its hold; the first is still open, so the
    // screen stays awake.
    QTRY_COMPARE(Wakelock::Hold::count(), 1);
    QCOMPARE(host.calls, QStringList{QStringLiteral("enable")});
    first.hide();
    first.show();
    QCOMPARE(first.state()->bookReaderController()->currentBookId(), 7);
}

void TestReaderScreen::aFilterBringsItsRowsWithTheirHeights_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rows");
    QTest::newRow("collapse") << "collapse" << 32;
    QTest::newRow("hidden role") << "hide" << 2;
}

void TestReaderScreen::aFilterBringsItsRowsWithTheirHeights()
{
    // The worker is busy when the change comes; when the filter has run, the
    // view gets the rows with their heights at once: they are never shown at
    // a guess, and no second job works their heights out.
    QFETCH(QString, change);
    QFETCH(int, rows);
    fillBook(true);
    QVERIFY(openReader(false));
    QTRY_VERIFY(list()->heightsEstimated());
    list()->jumpTo(45);
    const int topKey = list()->rows().key(list()->anchorIndex());
    const int filters = _reader->state()->filterJobsRun();
    const int heights = list()->heightsJobsRun();
    std::optional<bool> estimatedWhenShown;
    int countWhenShown = -1;
    // After the screen's own slot: what the view holds as the rows arrive.
    connect(_reader->state(), &BookReaderState::contentChanged, list(), [&] {
        estimatedWhenShown = list()->heightsEstimated();
        countWhenShown = list()->count();
    });
    {
        HeldRowWorker held;
        if (change == QLatin1String("collapse"))
            _fixture->preferences().toggleSectionCollapse(7, 10);
        else
            _fixture->preferences().setRoleVisibilities({{Role::priest, false}});
    }
    QTRY_VERIFY(estimatedWhenShown.has_value());
    QCOMPARE(countWhenShown, rows);
    QVERIFY(*estimatedWhenShown);
    QVERIFY(rowWorker()->waitForDone(10000));
    QCoreApplication::processEvents();
    QCOMPARE(_reader->state()->filterJobsRun() - filters, 1);
    QCOMPARE(list()->heightsJobsRun() - heights, 0);
    if (change == QLatin1String("collapse"))
        QCOMPARE(list()->rows().key(list()->anchorIndex()), topKey);
}

void TestReaderScreen::aResizeWhileTheFilterRunsGetsHeightsOfTheNewWidth()
{
    // The filter's heights are for the width the view had when it started; the
    // view, narrower by then, works out its own instead of placing the rows by
    // heights of another width.
    fillBook(true);
    QVERIFY(openReader(false));
    QTRY_VERIFY(list()->heightsEstimated());
    const int wide = list()->viewport()->width();
    QSignalSpy shown(_reader->state(), &BookReaderState::contentChanged);
    {
        HeldRowWorker held;
        _fixture->preferences().toggleSectionCollapse(7, 10);
        _reader->resize(640, 700);
        QTRY_VERIFY(list()->viewport()->width() < wide);
    }
    QTRY_COMPARE(shown.size(), 1);
    QTRY_VERIFY(list()->heightsEstimated());
    // The same rows in a view of that size from the start: the same heights.
    BookListView fresh;
    fresh.resize(list()->size());
    fresh.setContent(list()->rows(), list()->readerStyle());
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QCOMPARE(fresh.viewport()->size(), list()->viewport()->size());
    QTRY_VERIFY(fresh.heightsEstimated());
    QVERIFY(list()->verticalScrollBar()->maximum() > 0);
    QCOMPARE(list()->verticalScrollBar()->maximum(), fresh.verticalScrollBar()->maximum());
}

void TestReaderScreen::justifiedByWordSpacesOnly_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("oneWordLines");
    // Four columns in the row's width: the text of each is a quarter of it.
    QTest::newRow("arabic in a narrow column")
        << int(LANGUAGES::ar) << QStringLiteral("لنقف بخوف أمام الله بالتوبة والانتباه ولنصل لكي يرحمنا الرب ").repeated(3)
        << 520 << false;
    QTest::newRow("one long word per line")
        << int(LANGUAGES::en) << QStringLiteral("wālābnšwālābnš wālābnšwālābnš wālābnšwālābnš wālābnšwālābnš") << 400
        << true;
    QTest::newRow("english") << int(LANGUAGES::en)
                             << QStringLiteral("Let us stand with fear before God in repentance and attention, and pray ")
                                    .repeated(3)
                             << 520 << false;
    QTest::newRow("coptic") << int(LANGUAGES::cop)
                            << QStringLiteral("ⲙⲁⲣⲉⲛⲟϩⲓ ⲉⲣⲁⲧⲉⲛ ϧⲉⲛ ⲟⲩϩⲟϯ ⲛ̀ⲧⲉ Ⲫϯ ϧⲉⲛ ⲟⲩⲙⲉⲧⲁⲛⲟⲓⲁ ").repeated(3) << 520
                            << false;
}

void TestReaderScreen::justifiedByWordSpacesOnly()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, oneWordLines);
    _fixture = std::make_unique<ReaderFixture>();
    ReaderStyle style;
    style.languages = {lang(LANGUAGES::en), lang(LANGUAGES::cop), lang(LANGUAGES::ar), lang(LANGUAGES::en)};
    style.mainLanguage = lang(LANGUAGES::en);
    style.fontSize = 16;
    const Language column = lang(LANGUAGES(language));
    Response::Fields fields;
    fields.english = text;
    fields.coptic = text;
    fields.arabic = text;
    const PageLine row(BookLine(Response(fields), Role::priest, {.lineId = 1, .section = UISection(SectionData({.id = 1}))}),
                       false);
    const RowLayout laid(row, style, width);
    const std::size_t cell = language == int(LANGUAGES::ar) ? 2 : language == int(LANGUAGES::cop) ? 1 : 0;
    const QTextLayout &layout = laid.cellText(cell);
    QVERIFY(layout.lineCount() > 2);
    const bool rightToLeft = column.textDirection() == Qt::RightToLeft;
    const QFontMetricsF metrics(ReaderStyle::fontFor(column, style.fontSize));
    const qreal lineWidth = layout.lineAt(0).width();
    int justified = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        int end = line.textStart() + line.textLength();
        while (end > line.textStart() && text.at(end - 1).isSpace())
            --end;
        const QStringList words = text.mid(line.textStart(), end - line.textStart()).split(QLatin1Char(' '));
        if (oneWordLines)
            QCOMPARE(words.size(), 1);
        // Every word keeps its own width: no letter moved apart from the next.
        int from = line.textStart();
        for (const QString &word : words) {
            const qreal drawn = qAbs(line.cursorToX(from + int(word.size())) - line.cursorToX(from));
            QVERIFY2(qAbs(drawn - metrics.horizontalAdvance(word)) < 1.0,
                     qPrintable(QStringLiteral("line %1: \"%2\" drawn %3 px wide, %4 px as set")
                                    .arg(i)
                                    .arg(word)
                                    .arg(drawn)
                                    .arg(metrics.horizontalAdvance(word))));
            from += int(word.size()) + 1;
        }
        // Lines start at the cell's starting edge (the right one for Arabic);
        // lines of several words but the last also reach the other edge.
        const qreal startX = line.cursorToX(line.textStart());
        const qreal start = rightToLeft ? lineWidth - startX : startX;
        QVERIFY2(qAbs(start) < 1.0, qPrintable(QStringLiteral("line %1 starts %2 px in").arg(i).arg(start)));
        const qreal endX = line.cursorToX(end);
        const qreal reach = rightToLeft ? lineWidth - endX : endX;
        if (i < layout.lineCount() - 1 && words.size() > 1) {
            ++justified;
            QVERIFY2(qAbs(reach - lineWidth) < 1.6,
                     qPrintable(QStringLiteral("line %1 reaches %2 of %3").arg(i).arg(reach).arg(lineWidth)));
        }
    }
    QCOMPARE(justified > 0, !oneWordLines);
}

void TestReaderScreen::narrowColumnsBreakBetweenWords_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");

    // Four columns at 520 px, the fifth's text widths at 14 to 20 px: words that fit
    // stay whole; a word wider than its column is cut, but never into a lone stop
    // or a letter or two.
    for (const int width : {400, 460, 520, 600}) {
        QTest::addRow("coptic at %d", width) << int(LANGUAGES::cop)
                                             << QStringLiteral("Ⲡ̀ⲣⲟⲥⲉⲩⲝⲁⲥⲑⲉ. Ⲕⲩⲣⲓⲉ ⲉ̀ⲗⲉⲏ̀ⲥⲟⲛ. Ⲡ̀ⲣⲟⲥⲉⲩⲝⲁⲥⲑⲉ.") << width;
        QTest::addRow("transliterated at %d", width)
            << int(LANGUAGES::en) << QStringLiteral("Pray. eProsevxasthe. Kerie eleeson. eProsevxasthe.") << width;
    }
}

void TestReaderScreen::narrowColumnsBreakBetweenWords()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(int, width);
    _fixture = std::make_unique<ReaderFixture>();
    ReaderStyle style;
    style.languages = {lang(LANGUAGES::en), lang(LANGUAGES::cop), lang(LANGUAGES::ar), lang(LANGUAGES::en)};
    style.mainLanguage = lang(LANGUAGES::en);
    const std::size_t cell = language == int(LANGUAGES::cop) ? 1 : 0;
    for (const double size : {14.0, 16.0, 18.0, 20.0}) {
        style.fontSize = size;
        Response::Fields fields;
        fields.english = text;
        fields.coptic = text;
        const PageLine row(
            BookLine(Response(fields), Role::priest, {.lineId = 1, .section = UISection(SectionData({.id = 1}))}), false);
        const RowLayout laid(row, style, width);
        const QTextLayout &layout = laid.cellText(cell);
        const QFontMetricsF metrics(ReaderStyle::fontFor(lang(LANGUAGES(language)), size));
        const qreal lineWidth = layout.lineAt(0).width();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const QString shown = text.mid(line.textStart(), line.textLength()).trimmed();
            const QString context = QStringLiteral("%1 px, line %2: \"%3\"").arg(size).arg(i).arg(shown);
            QVERIFY2(!shown.isEmpty() && shown.front().isLetterOrNumber(), qPrintable(context));
            const int start = line.textStart();
            if (start == 0 || text.at(start - 1).isSpace())
                continue;
            // The line goes on with a word cut at its end: only a word wider than
            // the whole line is cut, and its piece here has a few letters.
            const int wordStart = int(text.lastIndexOf(QLatin1Char(' '), start) + 1);
            int wordEnd = int(text.indexOf(QLatin1Char(' '), start));
            if (wordEnd < 0)
                wordEnd = int(text.size());
            QVERIFY2(metrics.horizontalAdvance(text.mid(wordStart, wordEnd - wordStart)) > lineWidth, qPrintable(context));
            int letters = 0;
            for (const QChar c : text.mid(start, wordEnd - start))
                letters += c.isLetter() && c.category() != QChar::Mark_NonSpacing ? 1 : 0;
            QVERIFY2(letters >= 3, qPrintable(context));
        }
    }
}

void TestReaderScreen::backPointsTheWayTheInterfaceReads()
{
    QWidget window;
    auto *bar = new ReaderTopBar(&window);
    QCOMPARE(bar->backButton()->text(), QStringLiteral("\u2190"));
    // The interface turns right to left while the reader is open (a change of the main language).
    window.setLayoutDirection(Qt::RightToLeft);
    QCOMPARE(bar->backButton()->text(), QStringLiteral("\u2192"));
    window.setLayoutDirection(Qt::LeftToRight);
    QCOMPARE(bar->backButton()->text(), QStringLiteral("\u2190"));

    // The title sits beside the back control even when its script reads the other
    // way (an English section title in an Urdu interface, an Arabic one in English).
    const auto titleInk = [bar] {
        auto *label = bar->findChild<QLabel *>(QStringLiteral("sectionTitle"));
        const QImage image = label->grab().toImage();
        const QRgb background = image.pixel(0, 0);
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair(left, image.width() - 1 - right);
    };
    bar->resize(700, ReaderTopBar::barHeight);
    for (const QString &title : {QStringLiteral("Opening Responses"), QStringLiteral("\u0627\u0644\u0645\u0631\u062f\u0627\u062a")}) {
        bar->setTitle(title);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            window.setLayoutDirection(direction);
            const auto [fromLeft, fromRight] = titleInk();
            QVERIFY2(fromRight >= 0, "the title is drawn");
            const bool besideTheLeft = fromLeft < fromRight;
            QVERIFY2(besideTheLeft == (direction == Qt::LeftToRight), qPrintable(title));
        }
    }
}

void TestReaderScreen::headerChevronComesFirstInReadingOrder_data()
{
    QTest::addColumn<int>("mainLanguage");
    QTest::addColumn<bool>("atTheRight");
    QTest::newRow("left to right") << int(LANGUAGES::en) << false;
    QTest::newRow("right to left") << int(LANGUAGES::ar) << true;
}

void TestReaderScreen::headerChevronComesFirstInReadingOrder()
{
    QFETCH(int, mainLanguage);
    QFETCH(bool, atTheRight);
    _fixture = std::make_unique<ReaderFixture>();
    ReaderStyle style;
    style.languages = {lang(LANGUAGES::en), lang(LANGUAGES::ar)};
    style.mainLanguage = lang(LANGUAGES(mainLanguage));
    style.fontSize = 16;
    const int width = 800;
    Response::Fields fields;
    fields.english = QStringLiteral("Opening");
    const PageLine header(
        BookLine(Response(fields), Role::sectionTitle,
                 {.lineId = 1, .section = UISection(SectionData({.id = 1, .english = QStringLiteral("Opening")}))}),
        true);
    const RowLayout laid(header, style, width);
    const QRectF chevron = laid.chevronRect();
    QVERIFY(!chevron.isEmpty());
    if (atTheRight)
        QVERIFY2(chevron.left() > width / 2, qPrintable(QString::number(chevron.left())));
    else
        QVERIFY2(chevron.right() < width / 2, qPrintable(QString::number(chevron.right())));
}

QTEST_MAIN(TestReaderScreen)
#include "tst_reader_screen.moc"
