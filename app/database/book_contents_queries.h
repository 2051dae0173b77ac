#pragma once

#include <qcorotask.h>

#include "database/row_records.g.h"
#include "models/book_line.h"
#include "models/ui_book.h"

#include <QList>
#include <QPointer>

#include <memory>

#include <optional>

class AppDatabase;
class BookReaderController;
class BookStore;
class QObject;

// What the reader asks of the content database when it opens a book. Each runs
// on the database worker; the database must outlive the returned task.

// Every stored line of the book in ascending line order, each with its section
// (every field absent when the line's section is not stored) and its response
// (absent when not stored), read by one query with two left joins. The lines of
// one stored section hold the one record of it: records are never changed
// through a line, so a line given another section leaves the others as they are.
// A stored role outside 0 to 14 fails the whole book with a RangeError; a book
// without an id has no lines. Each line holds the reader controller that the
// reader asking for them passes in (none: no transliterations); the read itself
// looks up and registers nothing.
[[nodiscard]] QCoro::Task<QList<BookLine>> getBookContents(const AppDatabase &database, const UIBook &book,
                                                           QPointer<BookReaderController> controller = {});

// The same lines as the reader keeps them: one store, filled on the worker, with
// the lines grouped into section runs. Empty once `caller` (when given) is gone.
[[nodiscard]] QCoro::Task<std::shared_ptr<const BookStore>>
getBookStore(const AppDatabase &database, const UIBook &book, const QObject *caller = nullptr);

// A book as the reader opens it: its store, and whether the book is present as
// isBookPresent answers. The store's own pass over the lines finds a whole book
// (enough lines, each finding the section and the text it names) without a query
// of its own; only a book that does not look whole there is weighed by
// isBookPresent, which also knows what the server lacks. Empty and not present
// once `caller` (when given) is gone.
struct OpenedBook
{
    std::shared_ptr<const BookStore> store;
    bool present = false;
};
[[nodiscard]] QCoro::Task<OpenedBook> openBookStore(const AppDatabase &database, const UIBook &book,
                                                    const QObject *caller = nullptr);

// Whether at least as many lines are stored as the catalogue row announces (a
// book that announces none has enough; a book without an id counts none) and
// every stored line finds the section and the text it names. One aggregate
// query, without reading the lines.
[[nodiscard]] QCoro::Task<bool> isBookPresent(const AppDatabase &database, const UIBook &book);

// The statements a book's open runs on the worker, in their order, each with
// the book's id bound to ?1: the count of its lines, the section rows its lines
// name, and its lines with their texts (see getBookStore).
struct BookReadStatements
{
    QString count;
    QString sections;
    QString lines;
};
[[nodiscard]] BookReadStatements bookReadStatements(const AppDatabase &database);

// The section row of that id, or none.
[[nodiscard]] QCoro::Task<std::optional<SectionData>> getSection(const AppDatabase &database, qint64 id);
