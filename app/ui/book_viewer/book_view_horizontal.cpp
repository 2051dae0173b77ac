/*
 * Turns input on the reader's list into page turns, focus handling and menu requests for the paged
 * view. The constructor filters the list's and the viewport's events and connects the list's
 * press, long-press, context-menu and wheel signals. Presses in the side zones, page keys and
 * wheel steps all reach turnPage, which gets a pixel step from pageStepFor using the visible rows'
 * edges, the recorded height and the font size. A press stores tapPosition, which the release and
 * the menus then read. Nothing acts while `_active` is false, and setActive clears the key state,
 * records the size and retakes the focus.
 */
#include "ui/book_viewer/book_view_horizontal.h"

#include "controllers/preference_controller.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader_state.h"
#include "ui/book_viewer/book_view.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QResizeEvent>

#include <cmath>

namespace {
// A held key reaches X11 clients as a release and a press at the same instant,
// over and over, and the toolkit's guess of which of those are repeats fails
// whenever the press has not arrived yet when the release is read. No hand lets
// go of a key and presses it again this fast.
constexpr qint64 repeatGapMs = 10;
} // namespace

// The filter goes on both objects because resizes come from the viewport while key, show and focus
// events come from the list itself.
BookViewHorizontal::BookViewHorizontal(BookView *view)
    : QObject(view)
    , _view(view)
{
    BookListView *list = view->list();
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    connect(list, &BookListView::rowPressed, this, &BookViewHorizontal::rowPressed);
    connect(list, &BookListView::rowPressEnded, this, &BookViewHorizontal::rowPressEnded);
    connect(list, &BookListView::rowLongPressed, this, &BookViewHorizontal::openMenu);
    // The menu prefers where the last press began; with no press yet, QPoint() is passed, and
    // openMenu then falls back to that.
    connect(list, &BookListView::rowContextMenuRequested, this, [this](int index, const QPoint &) {
        if (_active)
            openMenu(index, tapPosition.value_or(QPoint()));
    });
    // The wheel delta is passed on unscaled, so one signal turns at most one page whatever its
    // size.
    connect(list, &BookListView::wheelTurned, this, [this](int delta) {
        if (_active)
            _handlePointerSignal(delta);
    });
    // The page keys need the keyboard focus, and the window that holds the reader
    // hands the focus to its own content on every activation: the list takes it
    // back whenever it goes to one of the widgets around it.
    connect(qApp, &QApplication::focusChanged, this, &BookViewHorizontal::focusChanged);
    // The clock supplies times for key events that carry a zero timestamp, so press and release
    // times can still be compared.
    _clock.start();
}

void BookViewHorizontal::setActive(bool active)
{
    _active = active;
    // Key releases are ignored while inactive, so a key left in `_keysDown` would make its next
    // press count as a repeat and turn no page.
    _keysDown.clear();
    if (active) {
        // Recording the size now gives the zones and the page step a size at once, without waiting
        // for the next Resize.
        recordSize();
        takeFocus();
    }
}

void BookViewHorizontal::takeFocus()
{
    BookListView *list = _view->list();
    // Focus is set only when the list is shown and lacks it, so repeated calls cause no extra
    // focus changes.
    if (_active && list->isVisible() && !list->hasFocus())
        list->setFocus(Qt::OtherFocusReason);
}

void BookViewHorizontal::focusChanged(QWidget *, QWidget *now)
{
    BookListView *list = _view->list();
    // The focus is taken back only when it went to a widget that contains the list. Focus moving
    // outside that tree, or to nothing, is left alone.
    if (!_active || !now || now == list || !now->isAncestorOf(list) || !list->isVisible())
        return;
    list->setFocus(Qt::OtherFocusReason);
}

void BookViewHorizontal::recordSize()
{
    const QWidget *viewport = _view->list()->viewport();
    // A zero or negative size comes from a viewport that is not laid out; skipping it keeps the
    // last usable size.
    if (viewport->width() <= 0 || viewport->height() <= 0)
        return;
    viewWidth = viewport->width();
    viewHeight = viewport->height();
}

bool BookViewHorizontal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == _view->list()->viewport()) {
        recordSize();
    } else if (watched == _view->list()) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (_active && _handleKeyPress(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::KeyRelease:
            if (_active && handleKeyRelease(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::Show:
            // Built before the reader is on screen: the focus can only be taken now.
            takeFocus();
            break;
        case QEvent::FocusOut:
            // A key released while the focus was elsewhere never reports its release.
            _keysDown.clear();
            break;
        default:
            break;
        }
    }
    // Only the page keys handled above are consumed; every other event goes on to the list as
    // usual.
    return QObject::eventFilter(watched, event);
}

double BookViewHorizontal::localX(const QPoint &globalPosition) const
{
    return _view->list()->viewport()->mapFromGlobal(globalPosition).x();
}

std::optional<double> BookViewHorizontal::pageStep(bool forward) const
{
    // The first and last visible items give the top edge of the first row and the bottom edge of
    // the last, as fractions of the height.
    const QList<ItemPosition> &items = _view->list()->visibleItems();
    if (items.isEmpty() || !viewHeight)
        return std::nullopt;
    return pageStepFor(items.first().itemLeadingEdge, items.last().itemTrailingEdge, *viewHeight,
                       _view->state()->preferenceController()->fontSize(), forward);
}

double BookViewHorizontal::pageStepFor(double a, double b, double height, double fontSize, bool forward)
{
    // For example, with a = 0, b = 1.02, height 800 and font size 20, 816 mod 20 leaves r = 16. A
    // forward step is then 800 − 36 = 764 and a backward step is −764. fmod keeps the sign of a
    // negative product, and adding fontSize brings r back into [0, fontSize).
    double r = std::fmod((a + b) * height, fontSize);
    if (r < 0)
        r += fontSize;
    return forward ? height - (fontSize + r) : (fontSize + r) - height;
}

void BookViewHorizontal::_goToNextPage()
{
    turnPage(true);
}

void BookViewHorizontal::_goToPreviousPage()
{
    turnPage(false);
}

void BookViewHorizontal::turnPage(bool forward)
{
    if (const std::optional<double> step = pageStep(forward))
        _view->list()->turnPage(*step);
}

// With a width of 900, x ≥ 594 turns forward and x ≤ 306 turns back. A press between the two does
// nothing here; the release decides on the menu.
void BookViewHorizontal::_checkNavigation(double x, const QPoint &globalPosition)
{
    // The position is stored even before a width is known, because the release and the menus read
    // it.
    tapPosition = globalPosition;
    if (!viewWidth)
        return;
    if (x >= nextPageZone * *viewWidth)
        _goToNextPage();
    else if (x <= previousPageZone * *viewWidth)
        _goToPreviousPage();
}

void BookViewHorizontal::_checkMenuToggle()
{
    if (!viewWidth || !tapPosition)
        return;
    const double x = localX(*tapPosition);
    // The bounds are strict, so a press exactly on a zone edge, which already turned a page, does
    // not also toggle the menu.
    if (x > previousPageZone * *viewWidth && x < nextPageZone * *viewWidth)
        _view->_toggleMenu();
}

// On a header, the middle zone collapses or expands the section at once on press, rather than
// waiting for the release as other rows do.
void BookViewHorizontal::_checkHeaderNavigation(double x, const QPoint &globalPosition, std::optional<qint64> sectionId)
{
    tapPosition = globalPosition;
    if (!viewWidth)
        return;
    if (x >= nextPageZone * *viewWidth)
        _goToNextPage();
    else if (x > previousPageZone * *viewWidth)
        _view->toggleSection(sectionId);
    else
        _goToPreviousPage();
}

bool BookViewHorizontal::_handleKeyPress(QKeyEvent *event)
{
    const bool next = nextPageKeys.contains(event->key());
    // When a key is in both lists, `next` takes precedence.
    const bool previous = !next && previousPageKeys.contains(event->key());
    if (!next && !previous)
        return false;
    // Holding a key turns one page: only the key-down that follows the key's own
    // release counts.
    const int key = event->key();
    // The release times in `_keyReleasedAt` use the same rule, so both sides of the gap test come
    // from the same source.
    const qint64 now = event->timestamp() ? qint64(event->timestamp()) : _clock.elapsed();
    const auto released = _keyReleasedAt.constFind(key);
    // For example, if a key was released at 1000 ms, a press at 1005 ms counts as a repeat and a
    // press at 1200 ms turns a page.
    const bool repeated = event->isAutoRepeat() || _keysDown.contains(key)
        || (released != _keyReleasedAt.constEnd() && now - *released <= repeatGapMs);
    // The key is marked down even for a repeat, so only its real release lets it turn a page
    // again.
    _keysDown.insert(key);
    // Repeats are consumed so the list never acts on them itself.
    if (repeated)
        return true;
    if (next)
        _goToNextPage();
    else
        _goToPreviousPage();
    return true;
}

bool BookViewHorizontal::handleKeyRelease(QKeyEvent *event)
{
    const int key = event->key();
    if (!nextPageKeys.contains(key) && !previousPageKeys.contains(key))
        return false;
    // Auto-repeat releases leave the key marked down and record no release time, so a held key
    // does not pass the gap test.
    if (!event->isAutoRepeat()) {
        _keysDown.remove(key);
        _keyReleasedAt.insert(key, event->timestamp() ? qint64(event->timestamp()) : _clock.elapsed());
    }
    return true;
}

void BookViewHorizontal::_handlePointerSignal(int verticalDelta)
{
    if (verticalDelta > 0)
        _goToNextPage();
    else if (verticalDelta < 0)
        _goToPreviousPage();
}

void BookViewHorizontal::rowPressed(int index, const QPoint &globalPosition, Qt::MouseButton button)
{
    if (!_active || index < 0 || index >= _view->list()->count())
        return;
    // A right press only records where it happened; the context-menu signal that follows uses that
    // position.
    if (button == Qt::RightButton) {
        tapPosition = globalPosition;
        return;
    }
    if (button != Qt::LeftButton)
        return;
    const PageLine &row = _view->list()->rows().at(index);
    const double x = localX(globalPosition);
    if (row.isHeader)
        _checkHeaderNavigation(x, globalPosition, row.line.section ? row.line.section->id() : std::nullopt);
    else
        _checkNavigation(x, globalPosition);
}

void BookViewHorizontal::rowPressEnded(int index, const QPoint &)
{
    if (!_active || index < 0 || index >= _view->list()->count() || _view->pressOpenedDrawer())
        return;
    // Headers already acted on press, so their release does nothing.
    if (!_view->list()->rows().at(index).isHeader)
        _checkMenuToggle();
}

void BookViewHorizontal::openMenu(int index, const QPoint &globalPosition)
{
    if (_active)
        _view->_showDropDownMenu(index, tapPosition.value_or(globalPosition));
}
