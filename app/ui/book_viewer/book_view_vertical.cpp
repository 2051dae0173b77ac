/*
 * Maps presses on the scrolling view's rows to section toggles, the top bar and the line menu.
 * Unlike the paged view, it acts on completed taps rather than on presses, and it uses no zones or
 * keys. A press only records tapPosition, and the long-press and context-menu handlers open the
 * menu there.
 */
#include "ui/book_viewer/book_view_vertical.h"

#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_view.h"

BookViewVertical::BookViewVertical(BookView *view)
    : QObject(view)
    , _view(view)
{
    BookListView *list = view->list();
    connect(list, &BookListView::rowPressed, this, &BookViewVertical::rowPressed);
    connect(list, &BookListView::rowTapped, this, &BookViewVertical::rowTapped);
    connect(list, &BookListView::rowLongPressed, this, &BookViewVertical::rowLongPressed);
    connect(list, &BookListView::rowContextMenuRequested, this, &BookViewVertical::rowContextMenuRequested);
}

void BookViewVertical::rowPressed(int, const QPoint &globalPosition, Qt::MouseButton)
{
    if (_active)
        tapPosition = globalPosition;
}

void BookViewVertical::rowTapped(int index, const QPoint &)
{
    // The tap does nothing when it opened the view's drawer, so that one tap does not also toggle
    // the bar.
    if (!_active || index < 0 || index >= _view->list()->count() || _view->pressOpenedDrawer())
        return;
    const PageLine &row = _view->list()->rows().at(index);
    // A header with no section passes nullopt to toggleSection.
    if (row.isHeader)
        _view->toggleSection(row.line.section ? row.line.section->id() : std::nullopt);
    else
        _view->_toggleMenu();
}

void BookViewVertical::rowLongPressed(int index, const QPoint &globalPosition)
{
    if (_active)
        _view->_showDropDownMenu(index, tapPosition.value_or(globalPosition));
}

void BookViewVertical::rowContextMenuRequested(int index, const QPoint &globalPosition)
{
    if (_active)
        _view->_showDropDownMenu(index, tapPosition.value_or(globalPosition));
}
