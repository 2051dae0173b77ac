#pragma once

#include "ui/book_viewer/page_line.h"

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class BookListView;
class BookReaderState;
class BookViewHorizontal;
class BookViewVertical;

// The reader's view of its rows: one list, driven either as the scrolling view
// (BookViewVertical) or as the paged presentation view (BookViewHorizontal), by
// the presentation setting. Switching keeps the list, and so the place in the
// book. Both views share the line menu (report a problem, copy a link).
class BookView final : public QWidget
{
    Q_OBJECT

public:
    explicit BookView(BookReaderState *state, QWidget *parent = nullptr);
    ~BookView() override;

    BookListView *list() const { return _list; }
    BookReaderState *state() const { return _state; }
    BookViewVertical *vertical() const { return _vertical; }
    BookViewHorizontal *horizontal() const { return _horizontal; }

    void setPresentationMode(bool presentation);
    bool presentationMode() const { return _presentationMode; }

    // Shows or hides the top bar; closes the quick-settings panel either way.
    void _toggleMenu();
    // Collapses or expands a section of the open book.
    void toggleSection(std::optional<qint64> sectionId);

    // The line menu of a row, at a point on the screen.
    void _showDropDownMenu(int index, const QPoint &globalPosition);
    QMenu *lineMenu() const { return _menu; }
    // The shareable link of a row: the book, the row's section and, for a line
    // (not a header), its line id. Empty when the book has no id.
    QString linkFor(const PageLine &row) const;
    // Puts the row's link on the clipboard and says so in a snack bar (neither
    // when there is no link to copy).
    void copyLink(const PageLine &row);
    // Asks for the report page of the row (see reportRequested).
    void report(const PageLine &row);

    // Whether the press now ending opened the section drawer by its drag: such a
    // press is a gesture, not a tap.
    bool pressOpenedDrawer() const { return _pressOpenedDrawer; }

Q_SIGNALS:
    // The report page's entry point: the row and the table of the open book.
    void reportRequested(const PageLine &row, const QString &bookTable);

private:
    BookReaderState *_state = nullptr;
    BookListView *_list = nullptr;
    BookViewVertical *_vertical = nullptr;
    BookViewHorizontal *_horizontal = nullptr;
    bool _presentationMode = false;
    bool _pressOpenedDrawer = false;
    QPointer<QMenu> _menu;
};
