#include "ui/home/home.h"

#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/navigation.h"
#include "ui/core/app_theme.h"
#include "ui/core/navigator.h"
#include "ui/core/text_theme.h"
#include "ui/home/banner_slot.h"
#include "ui/home/book_grid.h"
#include "ui/home/book_tile.h"
#include "ui/core/circular_progress_indicator.h"
#include "ui/home/home_icons.h"
#include "ui/home/home_state.h"
#include "ui/home/refresh_indicator.h"
#include "ui/home/sync_button.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The "Library" heading, sized and drawn by its glyphs' ink. Its tight letter
// spacing pulls the advances in while the glyphs keep their size, and Nastaliq's
// letters reach far past their advances: laid out by advances, as a plain label
// is, "کتب خانہ" was cut at the edge of its box.
class HeadingLabel final : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const QRectF ink = glyphs().boundingRect();
        return QSize(int(std::ceil(ink.width())) + 2 * inkPadding,
                     std::max(int(std::ceil(ink.height())), fontMetrics().height()) + 2 * inkPadding);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QPainterPath path = glyphs();
        const QRectF ink = path.boundingRect();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // At the start of the row, which right to left is its right end.
        const qreal x = layoutDirection() == Qt::RightToLeft ? width() - inkPadding - ink.width() : inkPadding;
        painter.translate(x - ink.left(), (height() - ink.height()) / 2.0 - ink.top());
        painter.fillPath(path, palette().color(foregroundRole()));
    }

private:
    static constexpr int inkPadding = 2;

    QPainterPath glyphs() const
    {
        QPainterPath path;
        path.addText(QPointF(), font(), text());
        // Nastaliq's letters overlap one another; with the even-odd rule every
        // overlap would be cut out of the ink.
        path.setFillRule(Qt::WindingFill);
        return path;
    }
};
} // namespace

Home::Home(QWidget *parent)
    : QWidget(parent)
    , _state(new HomeState(this))
    , _title(new QLabel(this))
    , _fullScreenButton(new QToolButton(this))
    , _settingsButton(new QToolButton(this))
    , _banner(new BannerSlot(_state->syncController(),
                             [this](SyncStatus status) { return _state->_localizeDownloadText(status); }, this))
    , _heading(new HeadingLabel(this))
    , _syncButton(new SyncButton(_state->syncController(), [this] { _state->refreshOnRequest(); }, this))
    , _body(new QStackedWidget(this))
    , _emptyArea(new QWidget(this))
    , _spinner(new CircularProgressIndicator(_emptyArea))
    , _errorLabel(new QLabel(_emptyArea))
    , _grid(new BookGrid([this](BookTile *tile) { configureTile(tile); }, this))
    , _refreshIndicator(nullptr)
{
    setObjectName(QStringLiteral("Home"));

    // App bar: the title, then the full-screen toggle and the settings button.
    auto *appBar = new QWidget(this);
    appBar->setObjectName(QStringLiteral("homeAppBar"));
    auto *bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(16, 6, 8, 6);
    _title->setObjectName(QStringLiteral("homeTitle"));
    for (QToolButton *button : {_fullScreenButton, _settingsButton}) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(40, 40);
        button->setCursor(Qt::PointingHandCursor);
    }
    _fullScreenButton->setObjectName(QStringLiteral("fullScreenButton"));
    _settingsButton->setObjectName(QStringLiteral("settingsButton"));
    bar->addWidget(_title);
    bar->addStretch();
    bar->addWidget(_fullScreenButton);
    bar->addWidget(_settingsButton);
    // The app bar's slight elevation, as a hairline under it.
    _appBarEdge = new QFrame(this);
    _appBarEdge->setFrameShape(QFrame::HLine);
    _appBarEdge->setFrameShadow(QFrame::Plain);
    _appBarEdge->setFixedHeight(1);

    connect(_fullScreenButton, &QToolButton::clicked, this,
            [this] { _state->setFullScreen(!_state->isFullScreen()); });
    connect(_settingsButton, &QToolButton::clicked, this, [] {
        if (Navigation *navigation = Navigation::current())
            navigation->pushNamed(QStringLiteral("/settings"));
    });

    // Heading row.
    auto *headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(16, 8, 16, 0);
    _heading->setObjectName(QStringLiteral("homeHeading"));
    QFont headingFont = _heading->font();
    headingFont.setPixelSize(32);
    headingFont.setWeight(QFont::Bold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, -1.6);
    _heading->setFont(headingFont);
    headingRow->addWidget(_heading);
    headingRow->addStretch();
    headingRow->addWidget(_syncButton);

    // The area below: a spinner or the error text while no book is listed.
    auto *empty = new QVBoxLayout(_emptyArea);
    _spinner->setFixedSize(40, 40);
    _spinner->setStrokeWidth(4);
    _errorLabel->setObjectName(QStringLiteral("homeError"));
    _errorLabel->setAlignment(Qt::AlignCenter);
    _errorLabel->setWordWrap(true);
    empty->addStretch();
    empty->addWidget(_spinner, 0, Qt::AlignCenter);
    // Full width, centred by its own alignment: a wrapping label placed by the
    // layout's alignment gets too little room and is cut at both ends.
    empty->addWidget(_errorLabel);
    empty->addStretch();
    _emptyArea->setAutoFillBackground(true);
    _body->addWidget(_emptyArea);
    _body->addWidget(_grid);
    // Pulling works on the grid at its top and on the empty area alike: an empty
    // screen is where a refresh is wanted most.
    _refreshIndicator = new RefreshIndicator(_body);
    _refreshIndicator->watch(_grid->viewport(), [this] {
        return _grid->verticalScrollBar()->value() == _grid->verticalScrollBar()->minimum();
    });
    _refreshIndicator->watch(_emptyArea, {});
    // The stack raises the page it turns to; the ring stays above whichever shows.
    connect(_body, &QStackedWidget::currentChanged, _refreshIndicator, &QWidget::raise);
    connect(_refreshIndicator, &RefreshIndicator::refreshRequested, this, [this] { _state->refreshOnRequest(); });
    connect(_state, &HomeState::refreshingChanged, this, [this](bool refreshing) {
        if (!refreshing)
            _refreshIndicator->setRefreshing(false);
        build();
    });
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] {
        _refreshIndicator->setRefreshing(true);
        _state->refreshOnRequest();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(_appBarEdge);
    layout->addWidget(_banner);
    layout->addLayout(headingRow);
    layout->addWidget(_body, 1);

    connect(_state, &HomeState::changed, this, &Home::build);
    if (PreferenceController *preferences = _state->preferences()) {
        // Tiles are named in the main language.
        connect(preferences, &PreferenceController::mainLanguageChanged, this,
                [this] { _grid->forEachTile([](BookTile *tile) { tile->update(); }); });
    }
    // The texts follow the UI language, which the root view sets from the main language.
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &Home::build);
    applyColors();
    build();
    _state->initState();
}

Home::~Home()
{
    _state->dispose();
}

bool Home::showsGrid() const
{
    return _body->currentWidget() == _grid;
}

bool Home::showsError() const
{
    return !showsGrid() && _errorLabel->isVisibleTo(_emptyArea);
}

void Home::build()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    _title->setText(texts.appName());
    _title->setFont(textTheme(window()).titleLarge().font);
    _heading->setText(texts.homeLibrary());
    // Joined scripts are never letter-spaced: the pulled-in letters of Arabic and
    // Nastaliq would overlap and break their joins.
    QFont headingFont = _heading->font();
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, _heading->text().isRightToLeft() ? 0 : -1.6);
    _heading->setFont(headingFont);
    _heading->updateGeometry();
    _errorLabel->setText(texts.errorUnexpected());
    const QColor onSurface = QColor::fromRgba(AppTheme::current().onSurface);
    _fullScreenButton->setIcon(_state->isFullScreen() ? HomeIcons::fullscreenExit(onSurface)
                                                      : HomeIcons::fullscreen(onSurface));
    _settingsButton->setIcon(HomeIcons::settings(onSurface));

    const QList<UIBook> &books = _state->bookList();
    if (books.isEmpty()) {
        // The spinner only while something that can bring books runs: a download
        // that ended without them shows its failure, not endless loading.
        const bool loading = _state->isLoading();
        const bool error = !loading && (_state->catalogueError() || _state->internalTablesError());
        _spinner->setVisible(loading);
        _errorLabel->setVisible(error);
        if (!_grid->books().isEmpty())
            _grid->setBooks({});
        _body->setCurrentWidget(_emptyArea);
        return;
    }
    // A new list (a refresh) makes new tiles; the same list only changes their state.
    const bool sameList = _grid->books().size() == books.size()
        && std::equal(books.begin(), books.end(), _grid->books().begin(),
                      [](const UIBook &a, const UIBook &b) { return a.fields() == b.fields(); });
    if (!sameList)
        _grid->setBooks(books);
    else
        _grid->forEachTile([this](BookTile *tile) { applyTileState(tile); });
    _body->setCurrentWidget(_grid);
}

void Home::configureTile(BookTile *tile)
{
    applyTileState(tile);
    connect(tile, &BookTile::tapped, this, [this, tile] {
        if (_state->canOpen(tile->book()))
            _state->openBook(tile->book());
    });
    connect(tile, &BookTile::longPressed, this, [this, tile](QPoint position) {
        _state->setTapPosition(position);
        _state->_showDropDownMenu(tile, tile->book());
    });
}

void Home::applyTileState(BookTile *tile) const
{
    const UIBook &book = tile->book();
    tile->setColor(_state->getBookColor(book.id()));
    tile->setDownloaded(_state->getIsBookPresent(book.id()));
    tile->setOpenable(_state->canOpen(book));
}

void Home::applyColors()
{
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    _spinner->setValueColor(QColor::fromRgba(scheme.primary));
    QPalette surface = _emptyArea->palette();
    surface.setColor(QPalette::Window, QColor::fromRgba(scheme.surface));
    _emptyArea->setPalette(surface);
    QPalette edge = _appBarEdge->palette();
    edge.setColor(QPalette::WindowText, QColor::fromRgba(scheme.outlineVariant));
    _appBarEdge->setPalette(edge);
}

void Home::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (_scheme.changedBy(event)) {
        applyColors();
        build();
    } else if (event->type() == QEvent::LanguageChange) {
        build();
    }
}

bool Home::event(QEvent *event)
{
    // Coming back to the window is the moment a user expects a failed start to
    // have another go.
    if (event->type() == QEvent::WindowActivate)
        _state->retryFailedStart();
    return QWidget::event(event);
}

QWidget *createHomeScreen(const RouteState &)
{
    return new Home;
}
