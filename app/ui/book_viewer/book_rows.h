#pragma once

#include "models/book_line.h"
#include "models/book_store.h"
#include "ui/book_viewer/page_line.h"
#include "ui/book_viewer/ui_thread.h"

#include <QList>
#include <QPointer>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

class BookReaderController;
class QThreadPool;

// The one thread that the reader's work over every row of a book runs on (the
// rows made, filtered, their heights worked out): those jobs follow one another
// anyway, and one thread keeps what they allocate in one heap rather than
// spread over a pool's.
QThreadPool *rowWorker();

// Every display row of an open book, in order, before any filter: a header per
// section run and a row per line, as references into the book's store, and the
// lines that readings add (citations and verses), which the store does not
// hold. Never changed once made; a PageLine is made only for a row asked for.
class BookRows final
{
public:
    struct Row
    {
        // The store's line (header and line rows), or the index of an added line.
        std::uint32_t source = 0;
        // The row's section run in the store, -1 when it has none there.
        std::int32_t run = -1;
        bool added = false;
        bool header = false;
        // The role the row takes part in the labels with (a header's is sectionTitle); -1: none.
        std::int8_t role = -1;
        // The row's response carries a reading reference that is not empty.
        bool readingReference = false;
    };

    BookRows() = default;
    BookRows(std::shared_ptr<const BookStore> store, QPointer<BookReaderController> controller);
    // Rows made elsewhere, as they are (tests, the settings preview).
    static std::shared_ptr<const BookRows> fromPageLines(const QList<PageLine> &rows);

    qsizetype size() const { return qsizetype(_rows.size()); }
    const Row &row(qsizetype index) const { return _rows[std::size_t(index)]; }
    const BookStore *store() const { return _store.get(); }

    // The row as the views show it (without its role label; the filter decides that).
    PageLine pageLine(qsizetype index) const;
    BookLine bookLine(qsizetype index) const;
    // What the layout reads of a row, straight from the store for the book's own
    // lines: a language's text as BookLine::getLocalizedResponse gives it, and
    // the chapter and verse prefix as BookLine::getVerseString does.
    std::optional<QString> localizedResponse(qsizetype index, const QString &langKey) const;
    std::optional<QString> verseString(qsizetype index, const QString &langKey) const;
    std::optional<Role> role(qsizetype index) const
    {
        const std::int8_t stored = row(index).role;
        return stored < 0 ? std::nullopt : std::optional<Role>(static_cast<Role>(stored));
    }
    // Whether the row's line has a section, and its id.
    bool hasSection(qsizetype index) const;
    // The section of the row's line, as a record (without making the line).
    SharedRecord<UISection> section(qsizetype index) const;
    std::optional<qint64> sectionId(qsizetype index) const;
    std::optional<qint64> lineId(qsizetype index) const;
    // The length of a column's text (BookStore::columnOfKey), 0 when absent.
    int textLength(qsizetype index, int column) const
    {
        const Row &at = row(index);
        return at.added ? addedTextLength(at, column) : _store->textLength(at.source, column);
    }
    // The key of a row: its place among all rows, or the key a row made elsewhere came with.
    int key(qsizetype index) const { return _keys.empty() ? int(index) : _keys[std::size_t(index)]; }
    bool keysAscending() const { return _keysAscending; }

    // A run's first line as the section's header: its id, text and section with
    // the role of a section title and nothing else of the line.
    static BookLine headerLineOf(BookLine line);

    // Building, for the page processor.
    void appendHeader(qsizetype storeLine);
    void appendLine(qsizetype storeLine);
    void appendAdded(BookLine line, int run, bool header = false);
    void reserve(qsizetype rows) { _rows.reserve(std::size_t(rows)); }

private:
    int addedTextLength(const Row &row, int column) const;

    std::shared_ptr<const BookStore> _store;
    QPointer<BookReaderController> _controller;
    std::vector<Row> _rows;
    QList<BookLine> _added;
    // The keys a list of rows made elsewhere came with.
    std::vector<int> _keys;
    bool _keysAscending = true;

    friend class PageLines;
};

// One row as the list lays it out and paints it: a line's texts in the
// languages shown, read from the book's store as they are asked for (no other
// column, no date made), or from the line itself for a row made elsewhere. It
// refers to the rows or the line it was made from, which must outlive it.
class RowView final
{
public:
    RowView(const BookRows &rows, qsizetype index, bool showRole)
        : _rows(&rows)
        , _index(index)
        , _header(rows.row(index).header)
        , _showRole(showRole)
    {
        VMK_ASSERT_UI_THREAD();
    }
    explicit RowView(const PageLine &row)
        : _line(&row.line)
        , _header(row.isHeader)
        , _showRole(row.showRole)
    {
        VMK_ASSERT_UI_THREAD();
    }

    bool isHeader() const { return _header; }
    bool showRole() const { return _showRole; }
    std::optional<Role> role() const { return _rows ? _rows->role(_index) : _line->role; }
    SharedRecord<UISection> section() const;
    std::optional<QString> localizedResponse(const QString &langKey) const
    {
        return _rows ? _rows->localizedResponse(_index, langKey) : _line->getLocalizedResponse(langKey);
    }
    std::optional<QString> verseString(const QString &langKey) const
    {
        return _rows ? _rows->verseString(_index, langKey) : _line->getVerseString(langKey);
    }

private:
    const BookRows *_rows = nullptr;
    qsizetype _index = 0;
    const BookLine *_line = nullptr;
    bool _header = false;
    bool _showRole = false;
};

// Rows as a view shows them: all of a book's rows, or those a filter kept, each
// with its role label decided, and each known by its key, its place among all
// the book's rows. Copies share the rows. Reads like a list of PageLine.
class PageLines final
{
public:
    PageLines() = default;
    // Every row, without role labels.
    explicit PageLines(std::shared_ptr<const BookRows> rows);
    // The rows of those keys (places among all rows, ascending), with their labels.
    PageLines(std::shared_ptr<const BookRows> rows, std::vector<std::uint32_t> keys, std::vector<bool> labels);
    // A list made elsewhere: its rows keep their keys (their place in the list when unset).
    PageLines(const QList<PageLine> &rows);

    qsizetype size() const { return _all ? _rows->size() : qsizetype(_kept->keys.size()); }
    bool isEmpty() const { return size() == 0; }
    PageLine at(qsizetype index) const;
    PageLine operator[](qsizetype index) const { return at(index); }
    PageLine first() const { return at(0); }
    PageLine last() const { return at(size() - 1); }

    // Cheap reads of one row, without making it.
    int key(qsizetype index) const { return _rows->key(rowIndex(index)); }
    bool isHeader(qsizetype index) const { return row(index).header; }
    bool showRole(qsizetype index) const { return !_all && _kept->labels[std::size_t(index)]; }
    // Whether a label is drawn above the row when role labels are shown: one is
    // asked for, the row is a line, and its line has a role.
    bool labelled(qsizetype index) const
    {
        const BookRows::Row &at = row(index);
        return showRole(index) && at.role >= 0 && !at.header;
    }
    std::optional<Role> role(qsizetype index) const { return _rows->role(rowIndex(index)); }
    bool hasSection(qsizetype index) const { return _rows->hasSection(rowIndex(index)); }
    std::optional<qint64> sectionId(qsizetype index) const { return _rows->sectionId(rowIndex(index)); }
    std::optional<qint64> lineId(qsizetype index) const { return _rows->lineId(rowIndex(index)); }
    int run(qsizetype index) const { return row(index).run; }
    int textLength(qsizetype index, int column) const { return _rows->textLength(rowIndex(index), column); }
    // The section of the row's line, as a record (without making the line).
    SharedRecord<UISection> section(qsizetype index) const;
    // The row as the list lays it out, without making its line.
    RowView view(qsizetype index) const { return RowView(*_rows, rowIndex(index), showRole(index)); }

    // For every row, in one pass: whether it is a header, whether it shows a
    // role label, and the lengths of its texts in the given columns (`columns`
    // of them a row, -1 for none), into arrays of size() and size() x columns.
    void describe(const std::vector<int> &columns, std::vector<std::uint8_t> &kinds, std::vector<int> &lengths) const;
    static constexpr std::uint8_t headerKind = 1;
    static constexpr std::uint8_t labelKind = 2;

    const std::shared_ptr<const BookRows> &rows() const { return _rows; }
    // The row of all the book's rows at this place.
    qsizetype rowIndex(qsizetype index) const { return _all ? index : qsizetype(_kept->keys[std::size_t(index)]); }
    // Whether the keys grow from row to row, as they do for every list the
    // reader makes (a filter keeps a subsequence of the book's rows); then a key
    // is found by a binary search.
    bool keysAscending() const { return _rows->keysAscending(); }
    // The row of a key, or -1; the first row whose key is at least `key` (for
    // rows in the order of their keys).
    qsizetype indexOfKey(int key) const;
    qsizetype firstIndexFrom(int key) const;

    using const_iterator = IndexIterator<PageLines, PageLine>;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // As a list of its own (tests, callers that keep a copy).
    QList<PageLine> toList() const;

private:
    const BookRows::Row &row(qsizetype index) const { return _rows->row(rowIndex(index)); }

    // What a filter kept, shared by the copies: a list is handed to workers and
    // views by value.
    struct Kept
    {
        std::vector<std::uint32_t> keys;
        std::vector<bool> labels;
    };

    std::shared_ptr<const BookRows> _rows = std::make_shared<const BookRows>();
    bool _all = true;
    std::shared_ptr<const Kept> _kept;
};

static_assert(std::forward_iterator<PageLines::const_iterator>);
