#include "ui/book_viewer/book_reader_state.h"

#include "controllers/book_reader_controller.h"
#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "database/book_contents_queries.h"
#include "enums/errors.h"
#include "platform/dependency_container.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/worker_result.h"
#include "platform/navigation.h"
#include "ui/book_viewer/page_processor.h"
#include "ui/core/navigator.h"

#include <qcorofuture.h>
#include <qcorotimer.h>

#include <QtConcurrent>

#include <QSet>

#include <algorithm>

#include <chrono>
#include <ranges>

namespace {

// The book whose lines never show role labels.
constexpr qint64 bookWithoutRoleLabels = 29;

// The role labels of rows given one after the other by their roles and whether
// they carry a reading reference: a label where the role changes (the two
// congregations count as one) or where a Bible reading follows another, for
// roles that name a speaker, and never in the book without role labels.
class RoleLabeller
{
public:
    explicit RoleLabeller(bool bookShowsRoles) : _shows(bookShowsRoles) {}

    bool next(const std::optional<Role> &role, bool reference)
    {
        // The role as its index, -1 for none.
        const int index = role ? int(enumIndex(*role)) : -1;
        bool newRole = false;
        if (_lastLabelled >= 0 && _lastLabelled == index) {
            newRole = false;
        } else if (isCongregationIndex(_lastLabelled) && isCongregationIndex(index)) {
            newRole = false;
        } else {
            newRole = true;
            _lastLabelled = index;
        }
        const bool biblePair = !_first && _previousReference && reference;
        _previousReference = reference;
        _first = false;
        // A role that names nobody (the verses of a reading, the end of a
        // section) has no label to show.
        return (newRole || biblePair) && PageLine::namesSpeaker(role) && _shows;
    }

private:
    static bool isCongregationIndex(int index)
    {
        return index == int(enumIndex(Role::congregationNorth)) || index == int(enumIndex(Role::congregationSouth));
    }

    bool _shows;
    int _lastLabelled = -1;
    bool _previousReference = false;
    bool _first = true;
};

template<class RoleOf, class ReferenceOf>
std::vector<bool> roleLabels(qsizetype rows, RoleOf roleOf, ReferenceOf referenceOf, bool bookShowsRoles)
{
    std::vector<bool> labels(std::size_t(rows), false);
    RoleLabeller labeller(bookShowsRoles);
    for (qsizetype i = 0; i < rows; ++i)
        labels[std::size_t(i)] = labeller.next(roleOf(i), referenceOf(i));
    return labels;
}

// The controller of this visit. The first reader registers it, so that it goes
// with the reader's route and the lines reach its transliterations; a reader
// opened over another one (a link handed to the running app) gets one of its own,
// so that nothing of its top bar, panel or progress shows in the reader below.
BookReaderController *visitController(QObject *owner)
{
    DependencyContainer &container = DependencyContainer::instance();
    if (!container.isRegistered<BookReaderController>())
        return BookReaderController::registered();
    auto *own = new BookReaderController(owner);
    own->setTransliteratedLanguages(container.find<BookReaderController>()->transliteratedLanguages());
    return own;
}

} // namespace

BookReaderState::BookReaderState(const RouteState &route, QObject *parent)
    : QObject(parent)
    , _preferenceController(::preferenceController())
    , _bookReaderController(visitController(this))
    , _database(DependencyContainer::instance().find<AppDatabase>())
{
    bookID = idFromSlug(route.parameters.value(QStringLiteral("bookSlug")));
    sectionID = idFromSlug(route.parameters.value(QStringLiteral("sectionSlug")));
    bool ok = false;
    const qint64 line = route.query.value(QStringLiteral("lineID")).toLongLong(&ok);
    if (ok)
        lineID = line;
}

BookReaderState::~BookReaderState()
{
    _filterLane.supersede();
}

std::optional<qint64> BookReaderState::idFromSlug(const QString &slug)
{
    if (slug.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 id = slug.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

SyncController *BookReaderState::syncController() const
{
    DependencyContainer &container = DependencyContainer::instance();
    if (container.isRegistered<SyncController>())
        return container.find<SyncController>();
    return container.put(std::make_unique<SyncController>());
}

QCoro::Task<BookLines> BookReaderState::getData()
{
    return loadBook(QPointer<BookReaderState>(this));
}

QCoro::Task<BookLines> BookReaderState::loadBook(QPointer<BookReaderState> self)
{
    if (!self)
        co_return BookLines();
    bool failed = false;
    self->isLoading = true;
    Q_EMIT self->changed();
    try {
        if (!self->bookID) {
            if (Navigation *navigation = Navigation::current())
                navigation->offAllNamed(QStringLiteral("/"));
            const QString message = QStringLiteral("Book ID is null or invalid");
            throw ArgumentError(message);
        }
        AppDatabase *database = self->_database;
        const qint64 id = *self->bookID;
        const std::optional<BookData> row = co_await database->getBookFromId(id);
        if (!self)
            co_return BookLines();
        if (!row) {
            const QString message = QStringLiteral("Book is null");
            throw StateError(message);
        }
        self->book = UIBook::fromBook(*row);
        self->_bookReaderController->setCurrentBookId(row->id().value_or(0));
        Q_EMIT self->changed();

        const UIBook book = *self->book;
        // Read first: the pass over the lines also tells whether the book is
        // whole, so a stored book needs no query of its own to say so.
        QCoro::Task<OpenedBook> reading = openBookStore(*database, book, self.data());
        Q_EMIT self->linesRequested();
        if (!self)
            co_return BookLines();
        OpenedBook opened = co_await std::move(reading);
        if (!self)
            co_return BookLines();
        std::shared_ptr<const BookStore> store = std::move(opened.store);
        if (!opened.present) {
            store.reset();
            self->isDownloading = true;
            Q_EMIT self->changed();
            SyncController *sync = self->syncController();
            QStringList tables;
            tables << book.table().value_or(QString());
            co_await sync->downloadBooks(tables);
            if (!self)
                co_return BookLines();
            self->isDownloading = false;
            Q_EMIT self->changed();
            // Guarded: a load the user walked away from keeps nothing.
            store = co_await getBookStore(*database, book, self.data());
            if (!self)
                co_return BookLines();
        }
        const QPointer<BookReaderController> controller(BookReaderController::registered());
        self->bookLines = BookLines(store, controller);
        self->buildSections();
        // The rows are made in steps of their own.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return BookLines();
        std::shared_ptr<const BookRows> rows =
            co_await PageProcessor::rowsOf(database, store, controller, self.data());
        if (!self)
            co_return BookLines();
        self->pageLines = PageLines(std::move(rows));
        // Gone, or overtaken by a change of settings while the rows were
        // filtered, whose own filter shows them.
        const bool filtered = co_await filterRows(self, false);
        if (!filtered && !self)
            co_return BookLines();
    } catch (const std::exception &error) {
        failed = true;
        diagnostic(vmkReader(), QStringLiteral("Failed to fetch book data: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return BookLines();
    self->isLoading = false;
    self->hasError = failed;
    if (!failed) {
        // Showing the rows is a step of its own, after the filtering.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return BookLines();
        Q_EMIT self->contentChanged();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return BookLines();
    }
    Q_EMIT self->changed();
    if (!self)
        co_return BookLines();
    // A copy: the task's result is moved out of whatever is returned.
    co_return BookLines(self->bookLines);
}

void BookReaderState::buildSections()
{
    const qint64 bookId = book && book->id() ? *book->id() : 0;
    const BookStore *store = bookLines.store().get();
    if (!store)
        return;
    // The store grouped the lines into runs as it read them, each run's section
    // holding the run's first line.
    QList<int> collapsedByContent;
    sections.reserve(sections.size() + store->runCount());
    for (qsizetype run = 0; run < store->runCount(); ++run) {
        const UISection &section = *store->runSection(int(run));
        const std::optional<qint64> id = section.id();
        // A line whose section row is not stored has nothing to name in the
        // drawer or to collapse.
        if (!id)
            continue;
        sections.append(section);
        if (section.isCollapsed() == 1)
            collapsedByContent.append(int(*id));
    }
    // Collapsed again on every opening; a section the user collapsed stays so.
    _preferenceController->collapseSections(int(bookId), collapsedByContent);
}

BookReaderState::Filter BookReaderState::currentFilter() const
{
    Filter filter;
    for (const auto &[role, visible] : _preferenceController->roleVisibilities()) {
        if (!visible)
            filter.hiddenRoles.insert(role);
    }
    // The collapse keys of this book, read once rather than once per row.
    const qint64 bookId = book && book->id() ? *book->id() : 0;
    const QString prefix = QString::number(bookId) + QLatin1Char('_');
    for (const QString &key : _preferenceController->collapsedSections()) {
        if (!key.startsWith(prefix))
            continue;
        bool ok = false;
        const qint64 section = key.mid(prefix.size()).toLongLong(&ok);
        if (ok)
            filter.collapsed.insert(section);
    }
    return filter;
}

bool BookReaderState::bookShowsRoles() const
{
    return !(book && book->id() == bookWithoutRoleLabels);
}

bool BookReaderState::filterChanged() const
{
    return !_filtered || !(*_filtered == currentFilter());
}

PageLines BookReaderState::filterPageLines(const PageLines &all, const Filter &filter, bool bookShowsRoles)
{
    const BookRows &rows = *all.rows();
    // A row of the store is judged by its section run: whether the run's
    // section is stored and collapsed is looked up once per run, not per row.
    constexpr std::uint8_t named = 1;
    constexpr std::uint8_t collapsed = 2;
    std::vector<std::uint8_t> runs;
    if (const BookStore *store = rows.store()) {
        runs.resize(std::size_t(store->runCount()));
        for (qsizetype run = 0; run < store->runCount(); ++run) {
            if (const std::optional<qint64> id = store->runSectionId(int(run)))
                runs[std::size_t(run)] = named | (filter.collapsed.contains(*id) ? collapsed : 0);
        }
    }
    std::uint32_t hidden = 0;
    for (const Role role : filter.hiddenRoles)
        hidden |= 1u << enumIndex(role);

    // One pass: each row kept is labelled as it is kept.
    std::vector<std::uint32_t> kept;
    std::vector<bool> labels;
    kept.reserve(std::size_t(all.size()));
    labels.reserve(std::size_t(all.size()));
    RoleLabeller labeller(bookShowsRoles);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const qsizetype index = all.rowIndex(i);
        const BookRows::Row &row = rows.row(index);
        std::uint8_t section = 0;
        if (row.run >= 0 && std::size_t(row.run) < runs.size()) {
            section = runs[std::size_t(row.run)];
        } else if (all.hasSection(i)) {
            const std::optional<qint64> id = all.sectionId(i);
            section = id ? std::uint8_t(named | (filter.collapsed.contains(*id) ? collapsed : 0)) : std::uint8_t(0);
            if (!id && !row.header)
                section = named; // a line whose section row is not stored still shows
        } else if (!row.header) {
            continue;
        }
        // The run of a section whose row is not stored keeps its lines but gets
        // no header: there is no name to show and nothing to collapse.
        if (row.header ? !(section & named) : bool(section & collapsed))
            continue;
        if (row.role >= 0 && (hidden >> row.role) & 1u)
            continue;
        kept.push_back(std::uint32_t(index));
        labels.push_back(labeller.next(rows.role(index), row.readingReference));
    }
    return PageLines(all.rows(), std::move(kept), std::move(labels));
}

PageLines BookReaderState::_generatePageLines() const
{
    return filterPageLines(pageLines, currentFilter(), bookShowsRoles());
}

QList<PageLine> BookReaderState::_addRolesToLines(QList<PageLine> rows) const
{
    const std::vector<bool> labels = roleLabels(
        rows.size(), [&](qsizetype i) { return rows.at(i).line.role; },
        [&](qsizetype i) {
            const SharedRecord<Response> &response = rows.at(i).line.response;
            return response && response->bibleReference() && !response->bibleReference()->isEmpty();
        },
        bookShowsRoles());
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].showRole = labels[std::size_t(i)];
    return rows;
}

void BookReaderState::rebuildContent()
{
    startDetached(refilter(QPointer<BookReaderState>(this)), vmkReader(), QStringLiteral("Failed to filter the book: "));
}

QCoro::Task<void> BookReaderState::refilter(QPointer<BookReaderState> self)
{
    const bool filtered = co_await filterRows(self, true);
    if (filtered)
        Q_EMIT self->contentChanged();
}

namespace {

struct FilteredRows
{
    PageLines rows;
    std::optional<int> openingIndex;
    std::optional<RowHeights::Made> heights;
};

std::optional<FilteredRows> filterOnWorker(const RowWorkerLane::Ticket &ticket, const PageLines &all,
                                           const BookReaderState::Filter &filter, bool bookShowsRoles,
                                           std::optional<qint64> lineID, std::optional<qint64> sectionID,
                                           bool decideOpening, std::optional<RowHeights::Inputs> heights)
{
    FilteredRows made;
    made.rows = BookReaderState::filterPageLines(all, filter, bookShowsRoles);
    if (ticket.superseded())
        return std::nullopt;
    if (decideOpening)
        made.openingIndex = BookReaderState::openingIndex(made.rows, lineID, sectionID);
    // The heights in the same job: the view never shows these rows at a guess.
    if (heights && !made.rows.isEmpty()) {
        made.heights = RowHeights::work(ticket, made.rows, std::move(*heights));
        if (!made.heights)
            return std::nullopt;
    }
    return made;
}

QFuture<std::optional<FilteredRows>> postFilter(RowWorkerLane &lane, PageLines all, BookReaderState::Filter filter,
                                                bool bookShowsRoles, std::optional<qint64> lineID,
                                                std::optional<qint64> sectionID, bool decideOpening,
                                                std::optional<RowHeights::Inputs> heights)
{
    return lane.post<FilteredRows>([all = std::move(all), filter = std::move(filter), bookShowsRoles, lineID,
                                    sectionID, decideOpening,
                                    heights = std::move(heights)](const RowWorkerLane::Ticket &ticket) {
        return filterOnWorker(ticket, all, filter, bookShowsRoles, lineID, sectionID, decideOpening, heights);
    });
}

} // namespace

QCoro::Task<bool> BookReaderState::filterRows(QPointer<BookReaderState> self, bool withHeights)
{
    if (!self)
        co_return false;
    const Filter filter = self->currentFilter();
    self->_filtered = filter;
    const quint64 job = ++self->_filterJob;
    // The opening row is decided by the first filter that finds it undecided.
    const bool decideOpening = !self->initialIndex && (self->lineID || self->sectionID);
    // Of filters asked for while the worker is busy, only the last one runs.
    // (Posted outside the coroutine: a lambda's temporaries in an awaited
    // expression are not safe with every compiler.)
    QFuture<std::optional<FilteredRows>> filtering =
        postFilter(self->_filterLane, self->pageLines, filter, self->bookShowsRoles(), self->lineID, self->sectionID,
                   decideOpening, withHeights && self->heightsInputs ? self->heightsInputs() : std::nullopt);
    std::optional<FilteredRows> made = co_await workerResult(std::move(filtering));
    if (!self || job != self->_filterJob || !made)
        co_return false;
    self->filteredPageLines = std::move(made->rows);
    self->filteredHeights = std::move(made->heights);
    if (decideOpening && !self->initialIndex)
        self->initialIndex = made->openingIndex;
    co_return true;
}

int BookReaderState::openingIndex(const PageLines &rows, std::optional<qint64> lineID, std::optional<qint64> sectionID)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (lineID ? rows.lineId(i) == lineID : (rows.hasSection(i) && rows.sectionId(i) == sectionID))
            return int(i);
    }
    return 0;
}

std::optional<UISection> BookReaderState::getVisibleSection(const PageLines &rows, const QList<ItemPosition> &positions)
{
    for (const ItemPosition &position : positions) {
        if (position.index < 0 || position.index >= rows.size()) {
            diagnostic(vmkReader(), QStringLiteral("Can't find current section: no row %1").arg(position.index));
            return std::nullopt;
        }
        if (!rows.isHeader(position.index))
            return rows.section(position.index);
    }
    return std::nullopt;
}

std::optional<double> BookReaderState::getBookProgress(const PageLines &rows, const QList<ItemPosition> &positions)
{
    if (positions.isEmpty() || rows.isEmpty())
        return std::nullopt;
    const int last = positions.last().index;
    if (last == 0)
        return 0.0;
    return double(last + 1) / double(rows.size());
}

void BookReaderState::_scrollListener(const QList<ItemPosition> &positions)
{
    // With no line on screen (only headers, or nothing left after filtering) the
    // title and the progress keep what they showed last.
    if (const std::optional<UISection> section = getVisibleSection(filteredPageLines, positions)) {
        if (section != currentSection) {
            currentSection = section;
            currentSectionTitle = section->getSectionName();
            Q_EMIT currentSectionChanged();
            Q_EMIT changed();
        }
    }
    if (const std::optional<double> progress = getBookProgress(filteredPageLines, positions))
        _bookReaderController->setReadingProgress(*progress);
}

void BookReaderState::_toggleMenu()
{
    _bookReaderController->setMenuShown(!_bookReaderController->menuShown());
    if (_bookReaderController->quickSettingsOpen())
        _bookReaderController->setQuickSettingsOpen(false);
}

std::optional<int> BookReaderState::firstRowOfSection(const UISection &section) const
{
    const PageLines &rows = filteredPageLines;
    // The rows of the book's store follow its section runs in order: the run
    // that holds this section is found among the runs, its first row shown by
    // a binary search over the rows.
    if (const BookStore *store = rows.rows()->store()) {
        for (qsizetype run = 0; run < store->runCount(); ++run) {
            if (!(*store->runSection(int(run)) == section))
                continue;
            const auto places = std::views::iota(qsizetype(0), rows.size());
            const qsizetype low =
                std::ranges::partition_point(places, [&](qsizetype i) { return rows.run(i) < run; }) - places.begin();
            if (low < rows.size() && rows.run(low) == run)
                return int(low);
        }
        return std::nullopt;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.hasSection(i) && rows.sectionId(i) == section.id()) {
            const SharedRecord<UISection> own = rows.section(i);
            if (own && *own == section)
                return int(i);
        }
    }
    return std::nullopt;
}
