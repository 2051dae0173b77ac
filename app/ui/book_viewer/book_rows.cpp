/*
 * Builds and reads the reader's display rows. BookRows keeps a compact Row record per row that
 * points either into the shared BookStore or into its own list of added lines. Each query (text,
 * verse prefix, section, ids, text lengths) is answered from whichever source the row names, so a
 * full BookLine is built only when asked for. PageLines lays a filter over one BookRows: when
 * `_all` is set its places are the row indices, otherwise a shared Kept list maps each place to a
 * row and a label flag. rowWorker hands out one pool held to a single thread.
 */
#include "ui/book_viewer/book_rows.h"

#include "controllers/book_reader_controller.h"

#include <QThreadPool>

#include <algorithm>
#include <ranges>

namespace {

// The pool is built on its first use; rowWorker caps it at one thread before handing it out.
Q_GLOBAL_STATIC(QThreadPool, rowThread)

bool readingReferenceOf(const BookLine &line)
{
    // Each link of the chain is checked before the next is dereferenced, and an empty reference
    // counts the same as none.
    return line.response && line.response->bibleReference() && !line.response->bibleReference()->isEmpty();
}

std::int8_t storedRole(const std::optional<Role> &role)
{
    // The role is kept as its enum index in one signed byte, with -1 for no role, which
    // BookRows::role turns back into nullopt.
    return role ? std::int8_t(enumIndex(*role)) : std::int8_t(-1);
}

} // namespace

QThreadPool *rowWorker()
{
    QThreadPool *pool = rowThread();
    // The cap is set only when it differs, so every call returns the same pool held to one thread.
    if (pool->maxThreadCount() != 1)
        pool->setMaxThreadCount(1);
    return pool;
}

BookRows::BookRows(std::shared_ptr<const BookStore> store, QPointer<BookReaderController> controller)
    : _store(std::move(store))
    , _controller(std::move(controller))
{
}

std::shared_ptr<const BookRows> BookRows::fromPageLines(const QList<PageLine> &rows)
{
    auto made = std::make_shared<BookRows>();
    made->reserve(rows.size());
    // One key per row, in the same order as `_rows`, so key(i) can index it directly.
    made->_keys.reserve(std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PageLine &row = rows.at(i);
        // Run -1, since these rows have no store: their section comes from the line itself.
        made->appendAdded(row.line, -1, row.isHeader);
        // A row's own rowKey when set, else its place. Example: rowKeys 5, -1, 7 give keys 5, 1,
        // 7; 1 <= 5 clears `_keysAscending`, so indexOfKey falls back to a linear scan.
        made->_keys.push_back(row.rowKey >= 0 ? row.rowKey : int(i));
        if (i > 0 && made->_keys[std::size_t(i)] <= made->_keys[std::size_t(i - 1)])
            made->_keysAscending = false;
    }
    return made;
}

BookLine BookRows::headerLineOf(BookLine line)
{
    // The header keeps the line's id, text and section; its numbers, date and citation range are
    // cleared so none of them shows on the header.
    line.role = Role::sectionTitle;
    line.season.reset();
    line.chapter.reset();
    line.verse.reset();
    line.updatedAt.reset();
    line.citationRange.reset();
    return line;
}

PageLine BookRows::pageLine(qsizetype index) const
{
    const Row &at = row(index);
    PageLine page(bookLine(index), at.header);
    page.rowKey = key(index);
    return page;
}

BookLine BookRows::bookLine(qsizetype index) const
{
    const Row &at = row(index);
    // Added rows hold their line ready; store rows build a new line on each call, which is why the
    // layout uses the narrower readers below.
    if (at.added)
        return _added.at(at.source);
    BookLine line = _store->line(at.source, _controller);
    // A header row's source is its run's first line, reshaped into a header.
    return at.header ? headerLineOf(std::move(line)) : line;
}

std::optional<QString> BookRows::localizedResponse(qsizetype index, const QString &langKey) const
{
    // Transliterations ask the reader's controller.
    VMK_ASSERT_UI_THREAD();
    const Row &at = row(index);
    if (at.added)
        return _added.at(at.source).getLocalizedResponse(langKey);
    // For a key with no store column, the answer is whatever an empty BookLine gives for that key,
    // so store rows and added rows agree on such keys.
    const int column = BookStore::columnOfKey(langKey);
    if (column < 0)
        return BookLine({}, std::nullopt, {}, nullptr).getLocalizedResponse(langKey);
    // A line without a response has no text in any language.
    if (!_store->hasResponse(at.source))
        return std::nullopt;
    // As BookStore::line makes the line: the rows' controller, else the line's own.
    const BookReaderController *controller = _controller ? _controller.data() : _store->controllerOf(at.source);
    return BookLine::localizedText(_store->text(at.source, column), langKey, controller);
}

std::optional<QString> BookRows::verseString(qsizetype index, const QString &langKey) const
{
    const Row &at = row(index);
    if (at.added)
        return _added.at(at.source).getVerseString(langKey);
    // A header carries no numbers of its line.
    if (at.header)
        return std::nullopt;
    return BookLine::verseText(_store->chapter(at.source), _store->verse(at.source), langKey);
}

SharedRecord<UISection> RowView::section() const
{
    return _rows ? _rows->section(_index) : _line->section;
}

SharedRecord<UISection> BookRows::section(qsizetype index) const
{
    const Row &at = row(index);
    // A row inside a store run takes the run's shared section record, added rows included; only
    // added rows outside any run fall back to their line's own section.
    if (at.run >= 0 && _store)
        return _store->runSection(at.run);
    if (at.added)
        return _added.at(at.source).section;
    return {};
}

bool BookRows::hasSection(qsizetype index) const
{
    const Row &at = row(index);
    // Any run implies a section, without asking the store.
    if (at.run >= 0)
        return true;
    return at.added && _added.at(at.source).section.has_value();
}

std::optional<qint64> BookRows::sectionId(qsizetype index) const
{
    const Row &at = row(index);
    if (at.run >= 0)
        return _store->runSectionId(at.run);
    if (at.added && _added.at(at.source).section)
        return _added.at(at.source).section->id();
    return std::nullopt;
}

std::optional<qint64> BookRows::lineId(qsizetype index) const
{
    const Row &at = row(index);
    return at.added ? _added.at(at.source).lineId : _store->lineId(at.source);
}

int BookRows::addedTextLength(const Row &at, int column) const
{
    const BookLine &line = _added.at(at.source);
    // No response, or a column outside the store's text columns, counts as length 0, as for absent
    // text.
    if (!line.response || column < 0 || column >= BookStore::textColumns)
        return 0;
    const std::optional<QString> &text = BookStore::textOf(*line.response, column);
    return text ? int(text->size()) : 0;
}

void BookRows::appendHeader(qsizetype storeLine)
{
    Row row;
    row.source = std::uint32_t(storeLine);
    row.run = _store->runOf(storeLine);
    row.header = true;
    // A header always takes the section-title role, whatever its line's role.
    row.role = storedRole(Role::sectionTitle);
    row.readingReference = _store->hasReadingReference(storeLine);
    _rows.push_back(row);
}

void BookRows::appendLine(qsizetype storeLine)
{
    Row row;
    row.source = std::uint32_t(storeLine);
    row.run = _store->runOf(storeLine);
    row.role = storedRole(_store->role(storeLine));
    row.readingReference = _store->hasReadingReference(storeLine);
    _rows.push_back(row);
}

void BookRows::appendAdded(BookLine line, int run, bool header)
{
    Row row;
    // The index `_added` will give the line appended below.
    row.source = std::uint32_t(_added.size());
    row.run = run;
    row.added = true;
    row.header = header;
    row.role = storedRole(header ? std::optional<Role>(Role::sectionTitle) : line.role);
    row.readingReference = readingReferenceOf(line);
    _added.append(std::move(line));
    _rows.push_back(row);
}

PageLines::PageLines(std::shared_ptr<const BookRows> rows)
    : _rows(std::move(rows))
{
}

PageLines::PageLines(std::shared_ptr<const BookRows> rows, std::vector<std::uint32_t> keys, std::vector<bool> labels)
    : _rows(std::move(rows))
    , _all(false)
    , _kept(std::make_shared<const Kept>(Kept{std::move(keys), std::move(labels)}))
{
}

PageLines::PageLines(const QList<PageLine> &rows)
    : _rows(BookRows::fromPageLines(rows))
    , _all(false)
{
    Kept kept;
    kept.keys.reserve(std::size_t(rows.size()));
    kept.labels.reserve(std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // One row was made per list entry in order, so each kept key is simply its place; the
        // label flags come from each entry's showRole.
        kept.keys.push_back(std::uint32_t(i));
        kept.labels.push_back(rows.at(i).showRole);
    }
    _kept = std::make_shared<const Kept>(std::move(kept));
}

qsizetype PageLines::firstIndexFrom(int key) const
{
    const auto places = std::views::iota(qsizetype(0), size());
    // Binary search over the places, valid only while keys ascend. Example: keys 0, 3, 8 and key
    // 4: the predicate holds at places 0 and 1 and fails at 2, so 2 is returned.
    return std::ranges::partition_point(places, [&](qsizetype i) { return this->key(i) < key; }) - places.begin();
}

qsizetype PageLines::indexOfKey(int key) const
{
    if (keysAscending()) {
        const qsizetype at = firstIndexFrom(key);
        return at < size() && this->key(at) == key ? at : -1;
    }
    // Linear fallback for unordered keys; the first match wins.
    for (qsizetype i = 0; i < size(); ++i) {
        if (this->key(i) == key)
            return i;
    }
    return -1;
}

PageLine PageLines::at(qsizetype index) const
{
    PageLine page = _rows->pageLine(rowIndex(index));
    // The label is the filter's decision, not the rows'.
    page.showRole = showRole(index);
    return page;
}

SharedRecord<UISection> PageLines::section(qsizetype index) const
{
    return _rows->section(rowIndex(index));
}

void PageLines::describe(const std::vector<int> &columns, std::vector<std::uint8_t> &kinds,
                         std::vector<int> &lengths) const
{
    const qsizetype count = size();
    const std::size_t languages = columns.size();
    kinds.resize(std::size_t(count));
    // Lengths are row-major: entry (i, l) sits at i × languages + l. Example: 3 rows and 2
    // languages make 6 ints, and row 1's second language is at index 3.
    lengths.resize(std::size_t(count) * languages);
    const BookRows &rows = *_rows;
    for (qsizetype i = 0; i < count; ++i) {
        const BookRows::Row &at = rows.row(rowIndex(i));
        const bool label = labelled(i);
        // A bit mask: header 1, label 2. labelled is false for headers, so a header always gets
        // exactly 1.
        kinds[std::size_t(i)] = std::uint8_t((at.header ? headerKind : 0) | (label ? labelKind : 0));
        int *into = lengths.data() + std::size_t(i) * languages;
        if (at.header) {
            // Headers have no texts to measure: zero for every language.
            std::fill(into, into + languages, 0);
            continue;
        }
        for (std::size_t l = 0; l < languages; ++l) {
            const int column = columns[l];
            // A column of -1 marks a language with no text column.
            into[l] = column < 0 ? 0 : at.added ? rows.addedTextLength(at, column) : rows._store->textLength(at.source, column);
        }
    }
}

QList<PageLine> PageLines::toList() const
{
    QList<PageLine> list;
    list.reserve(size());
    // Each at builds a full PageLine, store line included, so this is the costly way to read the
    // list.
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i));
    return list;
}
