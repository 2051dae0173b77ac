#pragma once

#include "models/ui_book.h"

#include <QList>
#include <QScrollArea>

#include <functional>

class BookTile;

// The grid of book tiles: row by row, as many columns as keep every tile at most
// 200 logical pixels wide, square tiles with 10 between them and around the grid.
// Tiles are made only once they scroll into view (and kept afterwards). Right to
// left, the rows run from the right edge.
class BookGrid final : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int maxTileExtent = 200;
    static constexpr int spacing = 10;
    static constexpr int padding = 10;

    // configure: runs on every tile as it is made.
    explicit BookGrid(std::function<void(BookTile *)> configure, QWidget *parent = nullptr);

    // Replaces every tile.
    void setBooks(QList<UIBook> books);
    const QList<UIBook> &books() const { return _books; }

    int columnCount() const;
    qreal tileExtent() const;
    // The tile of a book by its place in the list; none while it was never in view.
    BookTile *tileAt(int index) const;
    // Makes the tile if needed (scrolling it into view).
    BookTile *ensureTile(int index);
    int madeTileCount() const;
    void forEachTile(const std::function<void(BookTile *)> &action) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void layoutTiles();
    void makeVisibleTiles();
    QRect tileRect(int index) const;

    std::function<void(BookTile *)> _configure;
    QList<UIBook> _books;
    QList<BookTile *> _tiles;
    QWidget *_content;
};
