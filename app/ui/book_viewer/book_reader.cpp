#include "ui/book_viewer/book_reader.h"

#include "ui/core/app_theme.h"
#include "ui/core/back_arrow.h"
#include "ui/core/circular_progress_indicator.h"

#include "ui/core/wakelock.h"

#include "controllers/book_reader_controller.h"
#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "i18n/app_localizations.h"
#include "platform/dependency_container.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader_state.h"
#include "ui/book_viewer/book_view.h"
#include "ui/book_viewer/book_view_horizontal.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/book_viewer/reader_top_bar.h"
#include "ui/book_viewer/row_layout.h"
#include "ui/book_viewer/section_drawer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int quickSettingsSlideMs = 500;

BookReader::QuickSettingsFactory &quickSettingsFactory()
{
    static BookReader::QuickSettingsFactory factory;
    return factory;
}

BookReader::ReportPageOpener &reportPageOpener()
{
    static BookReader::ReportPageOpener opener;
    return opener;
}

// Where the drawer opens the view at a section: a short animation.
constexpr int sectionJumpMs = 100;
} // namespace

BookReader::BookReader(const RouteState &route, QWidget *parent)
    : QWidget(parent)
    , _state(new BookReaderState(route, this))
{
    setObjectName(QStringLiteral("BookReader"));
    const AppLocalizations &texts = AppLocalizations::of(this);
    _pages = new QStackedLayout(this);

    _loadingPage = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(_loadingPage);
    loadingColumn->setContentsMargins(0, 0, 0, 0);
    loadingColumn->addWidget(appBar(QString(), _loadingPage));
    _spinner = new CircularProgressIndicator(_loadingPage);
    _spinner->setObjectName(QStringLiteral("loadingSpinner"));
    _spinner->setFixedSize(48, 48);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(_spinner, 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);

    _errorPage = new QWidget(this);
    auto *errorColumn = new QVBoxLayout(_errorPage);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->addWidget(appBar(texts.appName(), _errorPage));
    auto *errorText = new QLabel(texts.errorLoadingBook(), _errorPage);
    errorText->setObjectName(QStringLiteral("errorText"));
    errorText->setAlignment(Qt::AlignCenter);
    errorText->setWordWrap(true);
    errorColumn->addWidget(errorText, 1);

    _contentPage = new QWidget(this);
    _contentPage->setObjectName(QStringLiteral("readerContent"));
    _view = new BookView(_state, _contentPage);
    _quickSettingsPanel = new QWidget(_contentPage);
    _quickSettingsPanel->setObjectName(QStringLiteral("quickSettingsPanel"));
    _quickSettingsPanel->setAutoFillBackground(true);
    new QVBoxLayout(_quickSettingsPanel);
    _quickSettingsPanel->layout()->setContentsMargins(0, 0, 0, 0);
    _quickSettingsScroll = new QScrollArea(_quickSettingsPanel);
    _quickSettingsScroll->setFrameShape(QFrame::NoFrame);
    _quickSettingsScroll->setWidgetResizable(true);
    _quickSettingsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _quickSettingsPanel->layout()->addWidget(_quickSettingsScroll);
    _quickSettingsSlide = new QPropertyAnimation(_quickSettingsPanel, "pos", this);
    _quickSettingsSlide->setDuration(quickSettingsSlideMs);
    // Out of sight the panel is hidden too: its settings are laid out when it
    // first slides in, not with the book, and the focus never lands in it.
    _quickSettingsPanel->hide();
    connect(_quickSettingsSlide, &QPropertyAnimation::finished, this, [this] {
        if (!_state->bookReaderController()->quickSettingsOpen())
            _quickSettingsPanel->hide();
    });
    _topBar = new ReaderTopBar(_contentPage);
    // The view follows the bar as it slides.
    _topBar->installEventFilter(this);
    _drawer = new SectionDrawer(_state->preferenceController(), _contentPage);

    // Watched only once everything the overlays' layout reads exists.
    _contentPage->installEventFilter(this);

    _pages->addWidget(_loadingPage);
    _pages->addWidget(_errorPage);
    _pages->addWidget(_contentPage);

    BookReaderController *controller = _state->bookReaderController();
    PreferenceController *preferences = _state->preferenceController();
    connect(_state, &BookReaderState::changed, this, &BookReader::rebuild);
    connect(_state, &BookReaderState::contentChanged, this, &BookReader::applyContent);
    _state->heightsInputs = [this] { return _view->list()->heightsInputs(readerStyle()); };
    // While the database reads the book: finding the fonts of its rows would
    // otherwise hold the first frame of the text. In two steps, the second in a
    // turn of the event loop of its own, so that neither holds the screen long.
    connect(_state, &BookReaderState::linesRequested, this, [this] {
        const ReaderStyle style = readerStyle();
        RowLayout::prepareFonts(style, width(), 0);
        QTimer::singleShot(0, this, [this, style] { RowLayout::prepareFonts(style, width(), 1); });
    });
    connect(preferences, &PreferenceController::updated, this, &BookReader::preferencesChanged);
    connect(_view->list(), &BookListView::visibleItemsChanged, _state, &BookReaderState::_scrollListener);
    connect(_view->list(), &BookListView::leftSwipe, _drawer, &SectionDrawer::open);
    connect(_view, &BookView::reportRequested, this, &BookReader::reportRequested);
    connect(_topBar, &ReaderTopBar::tapped, _state, &BookReaderState::_toggleMenu);
    connect(_topBar, &ReaderTopBar::backRequested, this, &BookReader::goBack);
    connect(_topBar, &ReaderTopBar::drawerRequested, _drawer, &SectionDrawer::open);
    connect(_topBar, &ReaderTopBar::quickSettingsToggleRequested, this, [this, controller] {
        controller->setQuickSettingsOpen(!controller->quickSettingsOpen());
        Q_EMIT quickSettingsToggled(controller->quickSettingsOpen());
    });
    connect(controller, &BookReaderController::menuShownChanged, _topBar,
            [this](bool shown) { _topBar->setShown(shown); });
    connect(controller, &BookReaderController::quickSettingsOpenChanged, this, &BookReader::slideQuickSettings);
    // The drawer and the panel slide away without hiding what had the focus in
    // them: the page keys get it back.
    connect(controller, &BookReaderController::quickSettingsOpenChanged, this, [this](bool open) {
        if (!open)
            _view->horizontal()->takeFocus();
    });
    connect(_drawer, &SectionDrawer::openedChanged, this, [this](bool open) {
        if (!open)
            _view->horizontal()->takeFocus();
    });
    connect(controller, &BookReaderController::readingProgressChanged, _topBar, &ReaderTopBar::setProgress);
    connect(_drawer, &SectionDrawer::sectionChosen, this, &BookReader::chooseSection);
    // The drawer keeps the pending centring itself; the state shows it as it
    // stood at the last opening or closing.
    connect(_drawer, &SectionDrawer::openedChanged, this,
            [this] { _state->scrollDrawerOnOpen = _drawer->scrollDrawerOnOpen(); });

    connect(this, &BookReader::reportRequested, this, [this](const PageLine &row, const QString &table) {
        if (const ReportPageOpener &open = reportPageOpener())
            open(this, row, table);
    });
    if (const QuickSettingsFactory &factory = quickSettingsFactory()) {
        if (QWidget *panel = factory(_quickSettingsPanel))
            setQuickSettingsWidget(panel);
    }

    _topBar->setShown(controller->menuShown(), false);
    applyColors();
    rebuild();
    // The load starts once the screen is up, after its first frame.
    QTimer::singleShot(0, this, [this] {
        startDetached(_state->getData(), vmkReader(), QStringLiteral("Failed to fetch book data: "));
    });
}

BookReader::~BookReader()
{
    // The pages call into the state as they go (the list reports its last
    // rows, the views read the settings): they go before it, unwatched.
    _topBar->removeEventFilter(this);
    _contentPage->removeEventFilter(this);
    _state->heightsInputs = {};
    delete _contentPage;
    _contentPage = nullptr;
    delete _loadingPage;
    _loadingPage = nullptr;
    delete _errorPage;
    _errorPage = nullptr;
}

QWidget *BookReader::appBar(const QString &title, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setFixedHeight(ReaderTopBar::barHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("appBarBack"));
    back->setText(backArrow(bar->layoutDirection()));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &BookReader::goBack);
    row->addWidget(back);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("appBarTitle"));
    label->setTextFormat(Qt::PlainText);
    // Beside the back control in either direction: a stretched label would take its
    // side from the text, and the app's Latin name would sit at the far end of a
    // right-to-left bar.
    row->addWidget(label);
    row->addStretch(1);
    return bar;
}

BookReader::Page BookReader::currentPage() const
{
    if (_pages->currentWidget() == _errorPage)
        return Page::error;
    if (_pages->currentWidget() == _contentPage)
        return Page::content;
    return Page::loading;
}

std::optional<double> BookReader::spinnerValue() const
{
    return _spinner->value();
}

void BookReader::setQuickSettingsFactory(QuickSettingsFactory factory)
{
    quickSettingsFactory() = std::move(factory);
}

void BookReader::setReportPageOpener(ReportPageOpener opener)
{
    reportPageOpener() = std::move(opener);
}

void BookReader::setQuickSettingsWidget(QWidget *widget)
{
    _quickSettingsScroll->setWidget(widget);
    if (_contentShown || currentPage() == Page::content)
        layoutOverlays();
}

void BookReader::followSyncProgress()
{
    if (_sync || !DependencyContainer::instance().isPrepared<SyncController>())
        return;
    _sync = DependencyContainer::instance().find<SyncController>();
    connect(_sync, &SyncController::syncProgressChanged, this, &BookReader::rebuild);
}

void BookReader::rebuild()
{
    if (_state->isDownloading)
        followSyncProgress();
    Page page = Page::content;
    // A link to a book the catalogue does not hold fails before there is a book:
    // that says so too, rather than a spinner that never ends.
    if (_state->isLoading || (!_state->book && !_state->hasError))
        page = Page::loading;
    else if (_state->hasError)
        page = Page::error;
    // A download that failed leaves the reader with whatever lines are stored;
    // with none there is nothing to read, and an empty page would not say why.
    else if (_state->bookLines.isEmpty() && _state->pageLines.isEmpty())
        page = Page::error;
    const bool contentAppears = page == Page::content && currentPage() != Page::content;
    _pages->setCurrentWidget(page == Page::loading ? _loadingPage : page == Page::error ? _errorPage : _contentPage);

    const double progress = _sync ? _sync->syncProgress() : 0.0;
    if (_state->isDownloading && progress > 0) {
        _spinner->setValue(qBound(0.0, progress, 1.0));
    } else {
        _spinner->setValue(std::nullopt);
    }

    _topBar->setTitle(_state->currentSectionTitle);
    _drawer->setBookName(_state->book ? _state->book->getBookName() : QStringLiteral("..."));
    _drawer->setLoading(_state->isLoading);
    _drawer->setSections(_state->sections);
    _drawer->setCurrentSection(_state->currentSection);
    // Only when the content first shows: laying the overlays out again on every
    // change would cut the bar's and the panel's slides short.
    if (contentAppears)
        layoutOverlays();
}

void BookReader::preferencesChanged()
{
    if (!_state->book || _state->isLoading || _state->hasError)
        return;
    // Only hidden roles and collapsed sections change which rows show; any other
    // setting draws the same rows anew, the top row kept.
    if (_state->filterChanged()) {
        _state->rebuildContent();
        return;
    }
    _view->list()->setReaderStyle(readerStyle());
    _view->setPresentationMode(_state->preferenceController()->presentationMode());
}

ReaderStyle BookReader::readerStyle() const
{
    // The reader's own book: the collapse state of its headers is that book's.
    return ReaderStyle::fromPreferences(*_state->preferenceController(), ownBookId());
}

void BookReader::applyContent()
{
    // The list paints the book's background itself; the bar and the panel over
    // it keep the interface's colours.
    _view->list()->setContent(_state->filteredPageLines, readerStyle(), std::exchange(_state->filteredHeights, {}));
    _view->setPresentationMode(_state->preferenceController()->presentationMode());
    if (!_contentShown) {
        _contentShown = true;
        _view->list()->jumpTo(_state->initialIndex.value_or(0));
    }
}

qint64 BookReader::ownBookId() const
{
    return _state->book ? _state->book->id().value_or(0) : 0;
}

void BookReader::applyColors()
{
    _spinner->setValueColor(QColor::fromRgba(AppTheme::current().primary));
}

void BookReader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (_scheme.changedBy(event))
        applyColors();
}

bool BookReader::eventFilter(QObject *watched, QEvent *event)
{
    // The overlays follow the content's own size, whenever the stack sets it.
    if (watched == _contentPage && event->type() == QEvent::Resize)
        layoutOverlays();
    else if (watched == _topBar && event->type() == QEvent::Move)
        placeView();
    return QWidget::eventFilter(watched, event);
}

void BookReader::placeView()
{
    const QSize size = _contentPage->size();
    const int top = qBound(0, _topBar->y() + ReaderTopBar::barHeight, size.height());
    const QRect place(0, top, size.width(), size.height() - top);
    if (_view->geometry() != place)
        _view->setGeometry(place);
}

int BookReader::quickSettingsHeight() const
{
    const int available = qMax(0, _contentPage->height() - ReaderTopBar::barHeight);
    int wanted = 0;
    if (QWidget *widget = _quickSettingsScroll->widget()) {
        const int width = _contentPage->width();
        wanted = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    }
    return qMin(wanted, available / 2);
}

int BookReader::quickSettingsTop(bool open) const
{
    return open ? ReaderTopBar::barHeight : -(ReaderTopBar::barHeight + quickSettingsHeight());
}

void BookReader::layoutOverlays()
{
    const QSize size = _contentPage->size();
    _topBar->setGeometry(0, ReaderTopBar::topFor(_topBar->isShown()), size.width(), ReaderTopBar::barHeight);
    placeView();
    const bool open = _state->bookReaderController()->quickSettingsOpen();
    _quickSettingsPanel->setGeometry(0, quickSettingsTop(open), size.width(), quickSettingsHeight());
    if (_quickSettingsSlide->state() != QAbstractAnimation::Running)
        _quickSettingsPanel->setVisible(open);
    _drawer->setGeometry(0, 0, size.width(), size.height());
    _quickSettingsPanel->raise();
    _topBar->raise();
    if (_drawer->isOpen())
        _drawer->raise();
}

void BookReader::slideQuickSettings(bool open)
{
    _quickSettingsPanel->resize(_contentPage->width(), quickSettingsHeight());
    const QPoint target(0, quickSettingsTop(open));
    _quickSettingsSlide->stop();
    if (open)
        _quickSettingsPanel->show();
    if (!isVisible()) {
        _quickSettingsPanel->move(target);
        _quickSettingsPanel->setVisible(open);
        return;
    }
    _quickSettingsSlide->setStartValue(_quickSettingsPanel->pos());
    _quickSettingsSlide->setEndValue(target);
    _quickSettingsSlide->start();
}

void BookReader::goBack()
{
    Navigation *navigation = Navigation::current();
    if (!navigation)
        return;
    // The app's navigator stacks one screen per route: more than one means there
    // is a route to go back to.
    auto *stack = dynamic_cast<QStackedWidget *>(navigation);
    if (stack && stack->count() > 1)
        navigation->back();
    else
        navigation->offAllNamed(QStringLiteral("/"));
}

void BookReader::chooseSection(const UISection &section)
{
    if (const std::optional<int> row = _state->firstRowOfSection(section))
        _view->list()->scrollTo(*row, sectionJumpMs);
}

QWidget *createBookReader(const RouteState &route)
{
    return new BookReader(route);
}
