#pragma once

#include "database/row_records.g.h"
#include "enums/role.h"
#include "models/book_line.h"
#include "models/shared_record.h"
#include "models/ui_section.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

class BookReaderController;

// The stored lines of one open book, in line order, as the database worker reads
// them: the texts of every line packed into large blocks, one slot per line and
// language, and the roles, numbers, sections and ids as plain arrays. A section
// run (the lines from one change of section to the next) holds one section
// record, shared by its lines. Never changed once made, so the reader's rows, its
// filters and the worker can all hold it at once; a BookLine is made from it only
// for a line that is asked for.
class BookStore final
{
public:
    // The texts of a response: the fifteen languages in the order of a
    // response's fields, then its reading reference.
    static constexpr int languageCount = 15;
    static constexpr int readingReferenceColumn = languageCount;
    static constexpr int textColumns = languageCount + 1;
    // The column of a language key's text ("coptic-t" reads "coptic"), or -1.
    static int columnOfKey(const QString &langKey);
    // A response's text of a column.
    static const std::optional<QString> &textOf(const Response &response, int column);
    static void setText(Response::Fields &fields, int column, std::optional<QString> text);

    qsizetype size() const { return qsizetype(_lineIds.size()); }
    bool isEmpty() const { return _lineIds.empty(); }

    std::optional<qint64> lineId(qsizetype line) const { return optionalOf(_lineIds.at(line)); }
    std::optional<Role> role(qsizetype line) const;
    std::optional<qint64> chapter(qsizetype line) const { return optionalOf(_chapters.at(line)); }
    std::optional<qint64> verse(qsizetype line) const { return optionalOf(_verses.at(line)); }
    bool hasSeason(qsizetype line) const { return _flags[std::size_t(line)] & seasonFlag; }
    bool hasResponse(qsizetype line) const { return _flags[std::size_t(line)] & responseFlag; }
    // A present, non-empty reading reference: the line stands for a reading.
    bool hasReadingReference(qsizetype line) const { return textLength(line, readingReferenceColumn) > 0; }

    // The text of a column; absent when the line has no text there.
    std::optional<QString> text(qsizetype line, int column) const;
    // Its length in UTF-16 code units, 0 when absent.
    int textLength(qsizetype line, int column) const
    {
        const Slot *slot = slotOf(line, column);
        return slot ? int(slot->length & ~(latin1Text | windowText)) : 0;
    }

    // The section run of a line: -1 for a line without a section at all (only
    // lines made outside the database); a line whose section row is not stored
    // has a run of its own, whose section has every field absent.
    int runOf(qsizetype line) const { return _runs[std::size_t(line)]; }
    qsizetype runCount() const { return qsizetype(_runSections.size()); }
    // The section of a run, its firstLineId that of the run's first line.
    const SharedRecord<UISection> &runSection(int run) const { return _runSections[std::size_t(run)]; }
    // Its id, from a plain array: a pass over every run needs no record.
    std::optional<qint64> runSectionId(int run) const { return optionalOf(_runSectionIds[std::size_t(run)]); }
    qsizetype runStart(int run) const { return qsizetype(_runStarts[std::size_t(run)]); }

    // The line itself, made now: its response and section shared with nothing but
    // the lines made from it.
    BookLine line(qsizetype line, QPointer<BookReaderController> controller) const;
    // The controller a line made elsewhere came with (its transliterations), or none.
    const BookReaderController *controllerOf(qsizetype line) const;

    // The store of lines made elsewhere (tests, the settings preview), with the
    // runs as the reader groups them and each line's own reader controller.
    static std::shared_ptr<const BookStore> fromLines(const QList<BookLine> &lines);

    // Fills a store line by line, on whichever thread reads them.
    class Builder;

private:
    static constexpr qint64 absent = INT64_MIN;
    static constexpr std::uint8_t seasonFlag = 1;
    static constexpr std::uint8_t responseFlag = 2;
    static constexpr std::uint32_t absentText = UINT32_MAX;
    // A text of Latin-1 letters alone (English, the transliterations, most
    // numbers) is kept a byte a letter; so is a text whose other letters all lie
    // in one run of 128 code points (Arabic, Thai and most scripts of one
    // block), after the two bytes of the run's first code point; any other in
    // UTF-16.
    static constexpr std::uint32_t latin1Text = 1u << 31;
    static constexpr std::uint32_t windowText = 1u << 30;
    // Texts are never split across blocks; a block holds at least this many bytes.
    static constexpr qsizetype blockSize = 2 << 20;

    static std::optional<qint64> optionalOf(qint64 value)
    {
        return value == absent ? std::nullopt : std::optional<qint64>(value);
    }

    struct Slot
    {
        std::uint32_t block = 0;
        std::uint32_t offset = 0; // in bytes
        std::uint32_t length = absentText; // in letters, with latin1Text for a text of bytes
    };
    const Slot *slotOf(qsizetype line, int column) const
    {
        if (column < 0 || column >= textColumns)
            return nullptr;
        const std::vector<Slot> &cells = _slots[column];
        if (std::size_t(line) >= cells.size() || cells[std::size_t(line)].length == absentText)
            return nullptr;
        return &cells[std::size_t(line)];
    }

    // Whole numbers of one field for every line, 32 bits each as long as every
    // one fits (line and text ids, chapters, verses and times nearly always
    // do), else 64.
    class Integers
    {
    public:
        void reserve(std::size_t count) { _narrow.reserve(count); }
        std::size_t size() const { return _wide ? _wideValues.size() : _narrow.size(); }
        std::size_t capacity() const { return _wide ? _wideValues.capacity() : _narrow.capacity(); }
        bool empty() const { return size() == 0; }
        void push_back(qint64 value);
        qint64 at(qsizetype index) const
        {
            if (_wide)
                return _wideValues[std::size_t(index)];
            const std::int32_t value = _narrow[std::size_t(index)];
            return value == narrowAbsent ? absent : value;
        }

    private:
        static constexpr std::int32_t narrowAbsent = INT32_MIN;
        bool _wide = false;
        std::vector<std::int32_t> _narrow;
        std::vector<qint64> _wideValues;
    };

    Integers _lineIds;
    Integers _chapters;
    Integers _verses;
    Integers _responseIds;
    Integers _updatedAt; // the response's, in stored seconds
    std::vector<std::int8_t> _roles; // -1: none
    std::vector<std::uint8_t> _flags;
    std::vector<std::int32_t> _runs;
    // One vector of slots per column that any line has text in; the others hold
    // nothing.
    std::vector<Slot> _slots[textColumns];
    std::vector<std::unique_ptr<char[]>> _blocks;
    std::vector<qsizetype> _blockSizes;
    std::vector<SharedRecord<UISection>> _runSections;
    std::vector<qint64> _runSectionIds;
    std::vector<std::uint32_t> _runStarts;
    // Lines made outside the database keep the controller they were made with.
    std::vector<QPointer<BookReaderController>> _controllers;
};

class BookStore::Builder final
{
public:
    explicit Builder(qsizetype expectedLines = 0);

    struct Line
    {
        std::optional<qint64> lineId;
        std::optional<Role> role;
        std::optional<qint64> chapter;
        std::optional<qint64> verse;
        bool season = false;
        bool hasResponse = false;
        std::optional<qint64> responseId;
        // The response's update time, in stored seconds.
        std::optional<qint64> updatedAt;
        // A line of the database always has a section, whose id is absent when
        // its row is not stored.
        bool hasSection = true;
        std::optional<qint64> sectionId;
    };

    // Whether a line of that section starts a run, and so needs its section row.
    bool startsRun(const Line &line) const;
    // Starts the next line; `section` is the run's section when it starts one.
    void beginLine(const Line &line, std::optional<UISection> section,
                   QPointer<BookReaderController> controller = {});
    // A text of the line begun last: the stored UTF-8 bytes (a null view for an
    // absent text), or a text already decoded.
    void text(int column, QByteArrayView utf8);
    void text(int column, const std::optional<QString> &text);

    std::shared_ptr<const BookStore> finish();

private:
    // At least `bytes` free bytes in the current block, at an even offset.
    char *room(qsizetype bytes);
    void place(int column, const char *start, qsizetype bytes, qsizetype letters, std::uint32_t kind);
    // The UTF-16 text just written at `start`, with two bytes to spare after it:
    // kept a byte a letter when it can be.
    void placeUtf16(int column, char *start, qsizetype units);

    std::unique_ptr<BookStore> _store;
    bool _previousHadSection = false;
    bool _anyRun = false;
    std::optional<qint64> _previousSection;
    qsizetype _blockUsed = 0;
    bool _keepControllers = false;
};

// Walks a list whose elements are made on demand from an index: each step gives
// a new value rather than a reference into the list, so it is a forward
// iterator of C++20 (a multi-pass walk, equal positions giving equal values)
// and only an input iterator by the older rules, which want a reference.
template<typename List, typename Value>
class IndexIterator
{
public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = Value;
    using difference_type = qsizetype;
    using pointer = void;
    using reference = Value;
    IndexIterator() = default;
    IndexIterator(const List *list, qsizetype at) : _list(list), _at(at) {}
    Value operator*() const { return _list->at(_at); }
    IndexIterator &operator++()
    {
        ++_at;
        return *this;
    }
    IndexIterator operator++(int)
    {
        IndexIterator before = *this;
        ++_at;
        return before;
    }
    friend bool operator==(const IndexIterator &a, const IndexIterator &b) { return a._at == b._at; }

private:
    const List *_list = nullptr;
    qsizetype _at = 0;
};

// A store's lines, read like a list of BookLine: each is made when asked for,
// with the reader's controller. Copies share the store.
class BookLines final
{
public:
    BookLines() = default;
    BookLines(std::shared_ptr<const BookStore> store, QPointer<BookReaderController> controller)
        : _store(std::move(store))
        , _controller(std::move(controller))
    {
    }

    qsizetype size() const { return _store ? _store->size() : 0; }
    bool isEmpty() const { return size() == 0; }
    BookLine at(qsizetype index) const { return _store->line(index, _controller); }
    BookLine operator[](qsizetype index) const { return at(index); }
    const std::shared_ptr<const BookStore> &store() const { return _store; }

    using const_iterator = IndexIterator<BookLines, BookLine>;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    std::shared_ptr<const BookStore> _store;
    QPointer<BookReaderController> _controller;
};

static_assert(std::forward_iterator<BookLines::const_iterator>);
