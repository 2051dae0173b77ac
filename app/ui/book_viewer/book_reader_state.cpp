#include "ui/book_viewer/book_reader_state.h"

#include "controllers/book_reader_controller.h"
#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "database/book_contents_queries.h"
#include "enums/errors.h"
#include "platform/dependency_container.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "ui/book_viewer/page_processor.h"
#include "ui/core/navigator.h"

#include <qcorotimer.h>

#include <QSet>

#include <chrono>

namespace {

// The book whose lines never show role labels.
constexpr qint64 bookWithoutRoleLabels = 29;

bool isCongregation(const std::optional<Role> &role)
{
    return role == Role::congregationNorth || role == Role::congregationSouth;
}

bool hasReadingReference(const PageLine &row)
{
    return row.line.response && row.line.response->bibleReference() && !row.line.response->bibleReference()->isEmpty();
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

BookReaderState::~BookReaderState() = default;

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

QCoro::Task<QList<BookLine>> BookReaderState::getData()
{
    return loadBook(QPointer<BookReaderState>(this));
}

QCoro::Task<QList<BookLine>> BookReaderState::loadBook(QPointer<BookReaderState> self)
{
    QList<BookLine> lines;
    if (!self)
        co_return lines;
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
            co_return lines;
        if (!row) {
            const QString message = QStringLiteral("Book is null");
            throw StateError(message);
        }
        self->book = UIBook::fromBook(*row);
        self->_bookReaderController->setCurrentBookId(row->id().value_or(0));
        Q_EMIT self->changed();

        const UIBook book = *self->book;
        const bool present = co_await isBookPresent(*database, book);
        if (!self)
            co_return lines;
        if (!present) {
            self->isDownloading = true;
            Q_EMIT self->changed();
            SyncController *sync = self->syncController();
            QStringList tables;
            tables << book.table().value_or(QString());
            co_await sync->downloadBooks(tables);
            if (!self)
                co_return lines;
            self->isDownloading = false;
            Q_EMIT self->changed();
        }

        // Guarded: a load the user walked away from builds no line (building one
        // would register a reader controller on whatever route is current).
        lines = co_await getBookContents(*database, book, self.data());
        if (!self)
            co_return lines;
        self->bookLines = std::move(lines);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return lines;
        // Runs before the rows are made (not after): the rows share their line's
        // section, so the run's first line must be in it when the rows are made.
        self->buildSections();
        QList<PageLine> rows =
            co_await PageProcessor::getAllPageLinesVerticalScroll(database, self->bookLines, self.data());
        if (!self)
            co_return lines;
        for (qsizetype i = 0; i < rows.size(); ++i)
            rows[i].rowKey = int(i);
        self->pageLines = std::move(rows);
        lines = self->bookLines;
        // Filtering and showing a long book are steps of their own, so that none
        // holds the screen together with the last rows made.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return lines;
    } catch (const std::exception &error) {
        failed = true;
        diagnostic(vmkReader(), QStringLiteral("Failed to fetch book data: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return lines;
    self->isLoading = false;
    self->hasError = failed;
    if (!failed) {
        self->filterRows();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return lines;
        Q_EMIT self->contentChanged();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return lines;
    }
    Q_EMIT self->changed();
    if (!self)
        co_return lines;
    // A copy: the task's result is moved out of whatever is returned.
    co_return QList<BookLine>(self->bookLines);
}

void BookReaderState::buildSections()
{
    const qint64 bookId = book && book->id() ? *book->id() : 0;
    bool started = false;
    std::optional<qint64> previous;
    // The lines of a run carry the same joined section row, so once the run's
    // first line is in it they are equal and share the run's one record.
    SharedRecord<UISection> run;
    for (BookLine &line : bookLines) {
        if (!line.section)
            continue;
        const std::optional<qint64> id = line.section->id();
        if (started && id == previous) {
            line.section = run;
            continue;
        }
        started = true;
        previous = id;
        UISection section = *line.section;
        section.setFirstLineId(line.lineId);
        line.section = std::move(section);
        run = line.section;
        // A line whose section row is not stored has nothing to name in the
        // drawer or to collapse.
        if (!id)
            continue;
        sections.append(*run);
        if (run->isCollapsed() == 1 && !_preferenceController->isSectionCollapsed(int(bookId), int(*id)))
            _preferenceController->toggleSectionCollapse(int(bookId), int(*id));
    }
}

QList<PageLine> BookReaderState::_generatePageLines() const
{
    const qint64 bookId = book && book->id() ? *book->id() : 0;
    QSet<Role> hidden;
    for (const auto &[role, visible] : _preferenceController->roleVisibilities()) {
        if (!visible)
            hidden.insert(role);
    }
    // The collapse keys of this book, read once rather than once per row.
    QSet<qint64> collapsed;
    const QString prefix = QString::number(bookId) + QLatin1Char('_');
    for (const QString &key : _preferenceController->collapsedSections()) {
        if (!key.startsWith(prefix))
            continue;
        bool ok = false;
        const qint64 section = key.mid(prefix.size()).toLongLong(&ok);
        if (ok)
            collapsed.insert(section);
    }

    // The rows are new on every run, but their storage is the list of the run
    // before last, which the view has let go by now: a book's worth of fresh
    // memory on every settings change costs more than making the rows.
    QList<PageLine> rows = std::move(_spareRows);
    rows.clear();
    rows.reserve(pageLines.size());
    for (const PageLine &row : pageLines) {
        const std::optional<qint64> section = row.line.section ? row.line.section->id() : std::nullopt;
        if (row.isHeader) {
            // The run of a section whose row is not stored keeps its lines but
            // gets no header: there is no name to show and nothing to collapse.
            if (!section)
                continue;
        } else {
            if (!row.line.section)
                continue;
            if (section && collapsed.contains(*section))
                continue;
        }
        if (row.line.role && hidden.contains(*row.line.role))
            continue;
        rows.append(row);
    }
    return _addRolesToLines(std::move(rows));
}

QList<PageLine> BookReaderState::_addRolesToLines(QList<PageLine> rows) const
{
    const bool bookShowsRoles = !(book && book->id() == bookWithoutRoleLabels);
    std::optional<Role> lastLabelled;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        PageLine &row = rows[i];
        const std::optional<Role> role = row.line.role;
        bool newRole = false;
        if (lastLabelled && lastLabelled == role) {
            newRole = false;
        } else if (isCongregation(lastLabelled) && isCongregation(role)) {
            newRole = false;
        } else {
            newRole = true;
            lastLabelled = role;
        }
        const bool biblePair = i > 0 && hasReadingReference(rows.at(i - 1)) && hasReadingReference(row);
        // A role that names nobody (the verses of a reading, the end of a
        // section) has no label to show.
        row.showRole = (newRole || biblePair) && PageLine::namesSpeaker(role) && bookShowsRoles;
    }
    return rows;
}

void BookReaderState::rebuildContent()
{
    filterRows();
    Q_EMIT contentChanged();
}

void BookReaderState::filterRows()
{
    QList<PageLine> rows = _generatePageLines();
    _spareRows = std::move(filteredPageLines);
    filteredPageLines = std::move(rows);
    decideInitialIndex();
}

void BookReaderState::decideInitialIndex()
{
    if (initialIndex || (!lineID && !sectionID))
        return;
    initialIndex = 0;
    for (qsizetype i = 0; i < filteredPageLines.size(); ++i) {
        const BookLine &line = filteredPageLines.at(i).line;
        if (lineID ? line.lineId == lineID : (line.section && line.section->id() == sectionID)) {
            initialIndex = int(i);
            return;
        }
    }
}

std::optional<UISection> BookReaderState::getVisibleSection(const QList<PageLine> &rows,
                                                            const QList<ItemPosition> &positions)
{
    for (const ItemPosition &position : positions) {
        if (position.index < 0 || position.index >= rows.size()) {
            diagnostic(vmkReader(), QStringLiteral("Can't find current section: no row %1").arg(position.index));
            return std::nullopt;
        }
        const PageLine &row = rows.at(position.index);
        if (!row.isHeader)
            return row.line.section;
    }
    return std::nullopt;
}

std::optional<double> BookReaderState::getBookProgress(const QList<PageLine> &rows,
                                                       const QList<ItemPosition> &positions)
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
    for (qsizetype i = 0; i < filteredPageLines.size(); ++i) {
        const BookLine &line = filteredPageLines.at(i).line;
        if (line.section && *line.section == section)
            return int(i);
    }
    return std::nullopt;
}
