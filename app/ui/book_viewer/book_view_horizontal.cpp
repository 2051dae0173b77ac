#include "ui/book_viewer/book_view_horizontal.h"

#include "controllers/preference_controller.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader_state.h"
#include "ui/book_viewer/book_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QResizeEvent>

#include <cmath>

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
    connect(list, &BookListView::rowContextMenuRequested, this, [this](int index, const QPoint &) {
        if (_active)
            openMenu(index, tapPosition.value_or(QPoint()));
    });
    connect(list, &BookListView::wheelTurned, this, [this](int delta) {
        if (_active)
            _handlePointerSignal(delta);
    });
}

void BookViewHorizontal::setActive(bool active)
{
    _active = active;
    if (active)
        recordSize();
}

void BookViewHorizontal::recordSize()
{
    const QWidget *viewport = _view->list()->viewport();
    if (viewport->width() <= 0 || viewport->height() <= 0)
        return;
    viewWidth = viewport->width();
    viewHeight = viewport->height();
}

bool BookViewHorizontal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == _view->list()->viewport()) {
        recordSize();
    } else if (_active && event->type() == QEvent::KeyPress && watched == _view->list()) {
        if (_handleKeyPress(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

double BookViewHorizontal::localX(const QPoint &globalPosition) const
{
    return _view->list()->viewport()->mapFromGlobal(globalPosition).x();
}

std::optional<double> BookViewHorizontal::pageStep(bool forward) const
{
    const QList<ItemPosition> &items = _view->list()->visibleItems();
    if (items.isEmpty() || !viewHeight)
        return std::nullopt;
    return pageStepFor(items.first().itemLeadingEdge, items.last().itemTrailingEdge, *viewHeight,
                       _view->state()->preferenceController()->fontSize(), forward);
}

double BookViewHorizontal::pageStepFor(double a, double b, double height, double fontSize, bool forward)
{
    double r = std::fmod((a + b) * height, fontSize);
    if (r < 0)
        r += fontSize;
    return forward ? height - (fontSize + r) : (fontSize + r) - height;
}

void BookViewHorizontal::_goToNextPage()
{
    if (const std::optional<double> step = pageStep(true))
        _view->list()->scrollBy(*step);
}

void BookViewHorizontal::_goToPreviousPage()
{
    if (const std::optional<double> step = pageStep(false))
        _view->list()->scrollBy(*step);
}

void BookViewHorizontal::_checkNavigation(double x, const QPoint &globalPosition)
{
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
    if (x > previousPageZone * *viewWidth && x < nextPageZone * *viewWidth)
        _view->_toggleMenu();
}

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
    const bool previous = !next && previousPageKeys.contains(event->key());
    if (!next && !previous)
        return false;
    // Holding a key turns one page: only the first key-down counts.
    if (event->isAutoRepeat())
        return true;
    if (next)
        _goToNextPage();
    else
        _goToPreviousPage();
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
    if (!_active || index < 0 || index >= _view->list()->count())
        return;
    if (!_view->list()->rows().at(index).isHeader)
        _checkMenuToggle();
}

void BookViewHorizontal::openMenu(int index, const QPoint &globalPosition)
{
    if (_active)
        _view->_showDropDownMenu(index, tapPosition.value_or(globalPosition));
}
