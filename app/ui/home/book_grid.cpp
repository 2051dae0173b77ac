/*
 * Lays book tiles out in a scrolled grid of square cells whose column count and size follow the
 * viewport width, and creates each tile only when needed. setBooks drops every tile and resets the
 * scroll. layoutTiles sizes the content widget and moves the tiles already made. makeVisibleTiles
 * then creates the tiles in and near the visible rows. Resize, show, scroll and direction changes
 * each rerun the layout or the creation step, and every new tile passes through the configure
 * callback before it is shown.
 */
#include "ui/home/book_grid.h"

#include "ui/home/book_tile.h"

#include <QEvent>
#include <QScrollBar>

#include <cmath>

BookGrid::BookGrid(std::function<void(BookTile *)> configure, QWidget *parent)
    : QScrollArea(parent)
    , _configure(std::move(configure))
    , _content(new QWidget)
{
    setObjectName(QStringLiteral("BookGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is not resized by the scroll area; layoutTiles sets it to the viewport width and
    // the grid's own height.
    setWidgetResizable(false);
    _content->setObjectName(QStringLiteral("BookGridContent"));
    _content->setAutoFillBackground(false);
    setWidget(_content);
    viewport()->setAutoFillBackground(false);
}

void BookGrid::setBooks(QList<UIBook> books)
{
    // Every old tile is deleted, and _tiles is refilled with one null entry per book so that its
    // indexes match _books.
    qDeleteAll(_tiles);
    _tiles.clear();
    _books = std::move(books);
    _tiles.resize(_books.size(), nullptr);
    verticalScrollBar()->setValue(0);
    layoutTiles();
}

int BookGrid::columnCount() const
{
    // The fewest columns at which no tile is wider than the maximum: n tiles and
    // n - 1 gaps fill the usable width.
    const qreal usable = std::max(1, viewport()->width() - 2 * padding);
    // For a 650-wide viewport the usable width is 630, and (630 + 10) / 210 = 3.05 rounds up to 4
    // columns; 3 columns would need tiles 203 wide.
    return std::max(1, int(std::ceil((usable + spacing) / (maxTileExtent + spacing))));
}

qreal BookGrid::tileExtent() const
{
    const int columns = columnCount();
    const qreal usable = std::max(1, viewport()->width() - 2 * padding);
    // With the 4 columns above, (630 − 3·10) / 4 = 150 pixels; the max keeps the extent positive
    // on a viewport narrower than the padding.
    return std::max<qreal>(1, (usable - spacing * (columns - 1)) / columns);
}

QRect BookGrid::tileRect(int index) const
{
    const int columns = columnCount();
    const qreal extent = tileExtent();
    const int row = index / columns;
    const int column = index % columns;
    const qreal x = padding + column * (extent + spacing);
    const qreal y = padding + row * (extent + spacing);
    // Whole pixels, with the rounding spread so that the gaps stay even.
    const int left = int(std::round(x));
    const int top = int(std::round(y));
    // Width and height come from rounding both edges, so neighbouring tiles keep the same rounded
    // gap; x from 10.4 to 160.4 gives left 10 and width 150.
    const QRect rect(left, top, int(std::round(x + extent)) - left, int(std::round(y + extent)) - top);
    // Right to left the first book stands at the right: the order reads the way
    // the script does.
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(_content->width() - rect.right() - 1, rect.top(), rect.width(), rect.height());
    return rect;
}

void BookGrid::layoutTiles()
{
    const int columns = columnCount();
    // Rows round up: 9 books in 4 columns give 3 rows.
    const int rows = (int(_books.size()) + columns - 1) / columns;
    const qreal extent = tileExtent();
    // Padding on both sides and gaps only between rows; an empty list gives a zero-height content.
    const int height = rows == 0 ? 0 : int(std::ceil(2 * padding + rows * extent + (rows - 1) * spacing));
    _content->resize(viewport()->width(), height);
    // Only tiles already made are moved; the others get their rect when ensureTile makes them.
    for (int i = 0; i < _tiles.size(); ++i)
        if (_tiles[i])
            _tiles[i]->setGeometry(tileRect(i));
    makeVisibleTiles();
}

BookTile *BookGrid::tileAt(int index) const
{
    return index >= 0 && index < _tiles.size() ? _tiles[index] : nullptr;
}

BookTile *BookGrid::ensureTile(int index)
{
    if (index < 0 || index >= _books.size())
        return nullptr;
    // A tile is made once and kept, so later calls return the same pointer.
    if (!_tiles[index]) {
        auto *tile = new BookTile(_books[index], _content);
        tile->setGeometry(tileRect(index));
        _tiles[index] = tile;
        if (_configure)
            _configure(tile);
        tile->show();
    }
    return _tiles[index];
}

int BookGrid::madeTileCount() const
{
    return int(std::count_if(_tiles.begin(), _tiles.end(), [](BookTile *tile) { return tile != nullptr; }));
}

void BookGrid::forEachTile(const std::function<void(BookTile *)> &action) const
{
    for (BookTile *tile : _tiles)
        if (tile)
            action(tile);
}

void BookGrid::makeVisibleTiles()
{
    if (_books.isEmpty())
        return;
    // The visible band and one row beyond it, so that a tile exists before it shows.
    const qreal rowHeight = tileExtent() + spacing;
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const int columns = columnCount();
    // The rows are found from the scroll offset less the padding, widened by one row on each side.
    // With offset 0, a row height of 160 and a 500-high viewport, this gives rows 0 to 4.
    const int firstRow = std::max(0, int((top - padding) / rowHeight) - 1);
    const int lastRow = int((bottom - padding) / rowHeight) + 1;
    const int first = firstRow * columns;
    // Capped at the last book so that a short list asks for no index past the end.
    const int last = std::min(int(_books.size()) - 1, (lastRow + 1) * columns - 1);
    for (int i = first; i <= last; ++i)
        ensureTile(i);
}

void BookGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The column count depends on the viewport width, so every resize lays the grid out again.
    layoutTiles();
}

void BookGrid::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Lays the grid out again on show, since the viewport width may have changed while the grid
    // was hidden.
    layoutTiles();
}

void BookGrid::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // Scrolling only creates tiles; the positions stay as they were laid out.
    makeVisibleTiles();
}

void BookGrid::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    // tileRect mirrors with the direction, so every tile already made has to be moved again.
    if (event->type() == QEvent::LayoutDirectionChange)
        layoutTiles();
}
