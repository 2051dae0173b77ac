#include "controllers/sync_controller.h"

#include <qcorofuture.h>

#include "database/app_database.h"
#include "database/book_completeness.h"
#include "database/connection/database_connection.h"
#include "database/iso_date_text.h"
#include "database/server_row.h"
#include "database/sync_bookkeeping.h"
#include "enums/errors.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "services/error_text.h"
#include "services/service.h"
#include "tools/coptic_calendar_helper.h"

#include <QDateTime>
#include <QHash>
#include <QPromise>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QString pageKey = QStringLiteral("page");
const QString pagesKey = QStringLiteral("pages");
const QString dataKey = QStringLiteral("data");
const QString objectKey = QStringLiteral("object");
const QString totalKey = QStringLiteral("total");

std::optional<qint64> integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

qint64 integerMember(const QJsonObject &answer, const QString &key)
{
    const std::optional<qint64> value = integerValue(answer.value(key));
    if (!value)
        throw FormatError(QStringLiteral("the answer has no integer \"%1\"").arg(key));
    return *value;
}

QJsonArray arrayMember(const QJsonObject &answer, const QString &key)
{
    const QJsonValue value = answer.value(key);
    if (!value.isArray())
        throw FormatError(QStringLiteral("the answer has no array \"%1\"").arg(key));
    return value.toArray();
}

// A first answer of no pages (nothing selected) counts as a finished download.
double progressOf(qint64 page, qint64 pages)
{
    if (pages <= 0)
        return 1.0;
    return std::clamp(double(page) / double(pages), 0.0, 1.0);
}

// Stops a job whose controller has gone or that the reset took off the queue.
void ensureRunning(const QPointer<SyncController> &self, const std::shared_ptr<SyncJob> &job)
{
    if (!self)
        throw StateError(QStringLiteral("the sync controller was closed"));
    if (job->isCancelled())
        throw StateError(QStringLiteral("the download was cancelled"));
}

void showSnackbar(const QString &title)
{
    if (Navigation *navigation = Navigation::current())
        navigation->showSnackbar(title, QString());
}

QStringList columnSet(const ServerRow &row)
{
    QStringList keys = row.keys();
    keys.sort();
    return keys;
}

// Rows of one table nearly always repeat the keys of the row before in the same
// order; only rows that do not are compared as sets.
bool sameColumns(const ServerRow &a, const ServerRow &b)
{
    return a.keys() == b.keys() || (a.size() == b.size() && columnSet(a) == columnSet(b));
}

// The rows of one table may come with different columns: the lines of several
// books share "book_contents", and the Bible's carry chapter and verse. One
// statement takes one run of rows with the same columns (at most 1000), so no
// row gets NULL for a column it did not send (a missing subsection stays 0).
// The date memo serves the whole page.
[[nodiscard]] QCoro::Task<void> storeChunks(const AppDatabase *database, QString table, QList<ServerRow> rows,
                                            DatabaseTransaction *transaction, std::shared_ptr<IsoDateText> dates)
{
    qsizetype start = 0;
    while (start < rows.size()) {
        const ServerRow &first = rows.at(start);
        qsizetype end = start + 1;
        while (end < rows.size() && end - start < SyncController::rowsPerStatement && sameColumns(first, rows.at(end)))
            ++end;
        co_await database->customBulkInsert(table, rows.mid(start, end - start), transaction, dates);
        start = end;
    }
}

// Made outside any coroutine: GCC 12 miscompiles lambdas that capture by copy
// inside a coroutine body.
std::function<QCoro::Task<void>(DatabaseTransaction &)> tableLoader(const AppDatabase *database, QString table,
                                                                    QList<ServerRow> rows,
                                                                    std::shared_ptr<IsoDateText> dates)
{
    return [database, table = std::move(table), rows = std::move(rows),
            dates = std::move(dates)](DatabaseTransaction &transaction) {
        return storeChunks(database, table, rows, &transaction, dates);
    };
}

// The most keys a row of that table can carry: one per column. A name that is no
// table gets the widest table's count; its insert is refused later all the same.
qsizetype columnLimit(const AppDatabase &database, const QString &table)
{
    if (const TableInfo *target = database.tableNamed(table))
        return target->columnList().size();
    qsizetype widest = 0;
    for (const TableInfo *any : database.allTables())
        widest = std::max(widest, qsizetype(any->columnList().size()));
    return widest;
}

// The server rows of one object nearly always carry the keys of the row before,
// in the same order. Such a row is filled into a copy of that row, so the rows
// share one list of keys (no key list built per row, and the bulk insert sees
// the first row's keys at once); any other row is read afresh and becomes the
// shape of the next.
class RowShapes
{
public:
    ServerRow make(const QString &name, const QJsonObject &data, qsizetype maxKeys, const QString &bookIdKey,
                   const std::optional<qint64> &bookId)
    {
        auto shape = _shapes.find(name);
        if (shape != _shapes.end() && shape->dataKeys == data.size() && shape->hasBookId == bookId.has_value()) {
            ServerRow row = shape->row;
            const QStringList &keys = row.keys();
            qsizetype i = 0;
            bool same = true;
            for (auto it = data.constBegin(); it != data.constEnd(); ++it, ++i) {
                const QString key = it.key();
                if (key != keys.at(i)) {
                    same = false;
                    break;
                }
                row.insert(key, it.value().toVariant());
            }
            if (same) {
                if (bookId)
                    row.insert(bookIdKey, *bookId);
                shape->row = row;
                return row;
            }
        }
        ServerRow row = ServerRow::fromJson(data, maxKeys);
        if (bookId)
            row.insert(bookIdKey, *bookId);
        _shapes.insert(name, Shape{row, data.size(), bookId.has_value()});
        return row;
    }

private:
    struct Shape
    {
        ServerRow row;
        qsizetype dataKeys = 0;
        bool hasBookId = false;
    };
    QHash<QString, Shape> _shapes;
};

struct TableRows
{
    QString table;
    QList<ServerRow> rows;
    // The most keys a row of the table may carry (see columnLimit).
    qsizetype maxKeys = 0;
};

} // namespace

SyncController::SyncController(QObject *parent)
    : QObject(parent)
    , _database(DependencyContainer::instance().find<AppDatabase>())
{
}

SyncController::~SyncController()
{
    failAllJobs(QStringLiteral("the sync controller was closed"));
}

void SyncController::onClose()
{
    failAllJobs(QStringLiteral("the sync controller was closed"));
}

void SyncController::failAllJobs(const QString &reason)
{
    const std::exception_ptr error = std::make_exception_ptr(StateError(reason));
    for (const std::shared_ptr<SyncJob> &job : std::as_const(_syncQueue))
        job->cancel(error);
    _syncQueue.clear();
}

// ---------------------------------------------------------------- observable state

void SyncController::setSyncRequest(QList<SyncRequest> requests)
{
    if (_syncRequest == requests)
        return;
    _syncRequest = std::move(requests);
    Q_EMIT syncRequestChanged();
}

void SyncController::setUpdateCount(qint64 count)
{
    if (_updateCount == count)
        return;
    _updateCount = count;
    Q_EMIT updateCountChanged();
}

void SyncController::setIsSyncing(bool syncing)
{
    if (_isSyncing == syncing)
        return;
    _isSyncing = syncing;
    Q_EMIT isSyncingChanged();
}

void SyncController::setSyncProgress(double progress)
{
    if (_syncProgress == progress)
        return;
    _syncProgress = progress;
    Q_EMIT syncProgressChanged();
}

void SyncController::setCurrentSyncStatus(SyncStatus status)
{
    if (_currentSyncStatus == status)
        return;
    _currentSyncStatus = status;
    Q_EMIT currentSyncStatusChanged();
}

// ---------------------------------------------------------------- the queue

QCoro::Task<void> SyncController::syncBooks(std::optional<QList<SyncRequest>> syncRequestBody, SyncStatus syncStatus)
{
    auto job = std::make_shared<SyncJob>(std::move(syncRequestBody), syncStatus);
    _syncQueue.enqueue(job);
    if (!_queueRunning)
        startDetached(processQueue(), vmkSync(), QStringLiteral("An error occurred running the sync queue: "));
    return awaitJob(std::move(job));
}

QCoro::Task<void> SyncController::awaitJob(std::shared_ptr<SyncJob> job)
{
    co_await job->completed();
}

QCoro::Task<void> SyncController::processQueue()
{
    if (_queueRunning)
        co_return;
    _queueRunning = true;
    QPointer<SyncController> self(this);
    for (;;) {
        while (!_syncQueue.isEmpty()) {
            const std::shared_ptr<SyncJob> job = _syncQueue.head();
            setCurrentSyncStatus(job->syncStatus());
            setIsSyncing(true);
            Q_EMIT updated();

            std::exception_ptr failure;
            try {
                co_await runJob(job);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            endJob(job, failure);
        }
        co_await finalSteps();
        if (!self)
            co_return;
        // A job queued while the final steps ran found the loop still running and
        // did not start another, so this loop takes it.
        if (_syncQueue.isEmpty())
            break;
    }
    _queueRunning = false;
    setIsSyncing(false);
    setCurrentSyncStatus(SyncStatus::done);
    Q_EMIT updated();
}

QCoro::Task<void> SyncController::runJob(std::shared_ptr<SyncJob> job)
{
    QPointer<SyncController> self(this);
    AppDatabase *database = _database;
    setSyncProgress(0.0);

    // What the job brings up to date is on disk as unfinished before its first page
    // is asked for: a download cut off between pages, by the network or by a crash,
    // leaves the next request starting where this one did.
    SyncBookkeeping bookkeeping = co_await SyncBookkeeping::open();
    ensureRunning(self, job);
    // The update check may rebuild the full request while the pages come: the job
    // goes on with the one it started with.
    const QList<SyncRequest> body = job->takeBody(_syncRequest);
    const QList<SyncScope> scopes = SyncRequest::scopesOf(body);
    if (!scopes.isEmpty()) {
        bookkeeping.downloadStarted(scopes);
        co_await bookkeeping.flush();
        ensureRunning(self, job);
    }

    const QJsonObject first = co_await Service::instance().sync(false, body, 1);
    ensureRunning(self, job);
    qint64 page = integerMember(first, pageKey);
    const qint64 pages = integerMember(first, pagesKey);
    const QJsonArray firstRows = arrayMember(first, dataKey);
    noteStoring(firstRows);
    co_await loadRows(database, firstRows);
    ensureRunning(self, job);
    setSyncProgress(progressOf(page, pages));

    while (page < pages) {
        if (page >= std::numeric_limits<int>::max())
            throw FormatError(QStringLiteral("the answer's page number is out of range"));
        const QJsonObject answer = co_await Service::instance().sync(false, body, int(page + 1));
        ensureRunning(self, job);
        const QJsonArray rows = arrayMember(answer, dataKey);
        noteStoring(rows);
        co_await loadRows(database, rows);
        ensureRunning(self, job);
        const qint64 answered = integerMember(answer, pageKey);
        // A server that repeats a page would otherwise keep the job asking forever.
        if (answered <= page)
            throw FormatError(QStringLiteral("the server answered page %1 after page %2").arg(answered).arg(page));
        page = answered;
        setSyncProgress(progressOf(page, pages));
        Q_EMIT updated();
    }
    // Only now has the whole request arrived: until here the scopes stay unfinished.
    if (!scopes.isEmpty())
        co_await noteFinished(database, bookkeeping, scopes);
}

QCoro::Task<void> SyncController::noteFinished(AppDatabase *database, SyncBookkeeping bookkeeping,
                                               QList<SyncScope> scopes)
{
    try {
        bookkeeping.downloadFinished(scopes);
        // Every section or text of a book's lines that the server holds came: what
        // is still missing, the server lacks too. A book's sections and texts come
        // in one download: one query tells what is missing of both.
        QHash<QString, std::optional<std::pair<qint64, BookCompleteness>>> books;
        for (const SyncScope &scope : std::as_const(scopes)) {
            const bool sections = scope.kind == SyncScope::Kind::bookSections;
            if (!scope.whole || (!sections && scope.kind != SyncScope::Kind::bookResponses))
                continue;
            auto book = books.find(scope.table);
            if (book == books.end()) {
                std::optional<std::pair<qint64, BookCompleteness>> found;
                if (const std::optional<qint64> bookId = co_await database->getBookIdFromTable(scope.table))
                    found.emplace(*bookId, co_await getBookCompleteness(*database, bookId));
                book = books.insert(scope.table, found);
            }
            if (!*book)
                continue;
            const auto &[bookId, stored] = **book;
            bookkeeping.setAbsentFromServer(bookId, scope.kind,
                                            sections ? stored.missingSections : stored.missingResponses);
        }
    } catch (...) {
        // The rows are stored; what is not noted is asked for again next time.
        diagnostic(vmkSync(), QStringLiteral("An error occurred noting a finished download: ") + currentErrorText());
    }
}

void SyncController::endJob(const std::shared_ptr<SyncJob> &job, std::exception_ptr failure)
{
    if (job->isCancelled()) {
        // The reset took it off the queue and gave its caller the error already.
        diagnostic(vmkSync(), QStringLiteral("A download was cancelled: ") + errorText(failure));
    } else if (!failure) {
        job->complete();
        showSnackbar(LocalizationScope::instance()->localizations().downloadComplete());
    } else {
        diagnostic(vmkSync(), QStringLiteral("An error occurred requesting sync: ") + errorText(failure));
        job->fail(failure);
        showSnackbar(LocalizationScope::instance()->localizations().errorDownloadingBook());
    }
    setSyncProgress(0.0);
    Q_EMIT updated();
    // A job that the reset dropped is no longer at the head; the queue it left must
    // not lose a job queued after the reset.
    if (!_syncQueue.isEmpty() && _syncQueue.head() == job)
        _syncQueue.dequeue();
}

QCoro::Task<void> SyncController::finalSteps()
{
    QPointer<SyncController> self(this);
    AppDatabase *database = _database;
    // A run that stored nothing of the books (the lectionary alone, or a failed
    // download) leaves nothing to prune, and the prunes walk every stored line and
    // text, which is long for a long book. A crash before the prunes leaves what
    // they would find to the next run that stores book rows.
    if (_prunesDue) {
        _prunesDue = false;
        try {
            // Lines first: the sections and texts used only by pruned lines go in the
            // same run. A controller dropped meanwhile leaves the rest to the next run.
            co_await database->pruneOrphanedLines();
            if (!self)
                co_return;
            co_await database->pruneOrphanedSections();
            if (!self)
                co_return;
            co_await database->pruneOrphanedResponses();
        } catch (...) {
            // The queue must still end: a failed prune leaves rows to the next run.
            diagnostic(vmkSync(), QStringLiteral("An error occurred pruning orphaned rows: ") + currentErrorText());
            if (self)
                self->_prunesDue = true;
        }
    }
    if (!self)
        co_return;
    co_await checkForSyncUpdate();
}

void SyncController::reset()
{
    failAllJobs(QStringLiteral("the download was cancelled by the application reset"));
    setSyncProgress(0.0);
    setCurrentSyncStatus(SyncStatus::done);
    Q_EMIT updated();
}

// ---------------------------------------------------------------- storing rows

void SyncController::noteStoring(const QJsonArray &rows)
{
    // Noted before the rows are stored: a page stored in part counts too.
    _prunesDue = _prunesDue || touchesBookContent(rows);
    ++_storedRows;
}

bool SyncController::touchesBookContent(const QJsonArray &rows) const
{
    const AppDatabase &database = *_database;
    const QStringList untouched{database.internalDays().sqlName(), database.internalReadings().sqlName(),
                                database.internalSundays().sqlName(), database.subsection().sqlName()};
    for (const QJsonValue &element : rows) {
        // Anything else, a book's lines under their book's name included, counts.
        if (!untouched.contains(element.toObject().value(objectKey).toString()))
            return true;
    }
    return false;
}

QCoro::Task<void> SyncController::parseAndLoadResponse(QJsonArray rows)
{
    noteStoring(rows);
    return loadRows(_database, std::move(rows));
}

QCoro::Task<void> SyncController::loadRows(AppDatabase *database, QJsonArray rows)
{
    const QString lineTable = database->bookContents().sqlName();
    const QString bookIdKey = database->bookContents().bookId().name();
    QList<TableRows> groups;
    QHash<QString, qsizetype> groupOf;
    // Which object names are book tables, asked once per name and answer: the book
    // table cannot change while the answer is grouped, as nothing is stored yet.
    QHash<QString, std::optional<qint64>> bookIds;
    RowShapes shapes;

    for (const QJsonValue &element : std::as_const(rows)) {
        if (!element.isObject())
            continue;
        const QJsonObject item = element.toObject();
        if (!item.contains(objectKey) || !item.contains(dataKey))
            continue;
        const QJsonValue object = item.value(objectKey);
        if (!object.isString())
            throw FormatError(QStringLiteral("a row's \"object\" is not text"));
        const QString name = object.toString();
        std::optional<qint64> bookId;
        if (const auto known = bookIds.constFind(name); known != bookIds.constEnd()) {
            bookId = *known;
        } else {
            bookId = co_await database->getBookIdFromTable(name);
            bookIds.insert(name, bookId);
        }
        const QJsonValue data = item.value(dataKey);
        if (!data.isObject())
            throw FormatError(QStringLiteral("the \"data\" of a row of \"%1\" is not an object").arg(name));
        const QString table = bookId ? lineTable : name;
        auto at = groupOf.constFind(table);
        if (at == groupOf.constEnd()) {
            at = groupOf.insert(table, groups.size());
            groups.append(TableRows{table, {}, columnLimit(*database, table)});
            // A page holds a few thousand rows: room for all of them once, rather
            // than a reallocation of the list at every doubling.
            groups.last().rows.reserve(rows.size());
        }
        TableRows &group = groups[*at];
        group.rows.append(shapes.make(name, data.toObject(), group.maxKeys, bookIdKey, bookId));
    }

    // One memo of the local offsets of calendar days for the whole page.
    const auto dates = std::make_shared<IsoDateText>();
    for (const TableRows &group : std::as_const(groups))
        co_await database->transaction(tableLoader(database, group.table, group.rows, dates));
}

// ---------------------------------------------------------------- downloads

QCoro::Task<void> SyncController::downloadBooks(QStringList tables, bool ignoreDates)
{
    return downloadBooksTask(QPointer<SyncController>(this), _database, std::move(tables), ignoreDates);
}

QCoro::Task<void> SyncController::downloadBooksTask(QPointer<SyncController> self, AppDatabase *database,
                                                    QStringList tables, bool ignoreDates)
{
    try {
        const SyncRequestBuilder builder(database);
        QList<SyncRequest> body = co_await builder.getBookContentsSyncForBooks(tables, ignoreDates);
        body += co_await builder.getSectionSyncForBooks(tables, ignoreDates);
        body += co_await builder.getResponsesSyncForBooks(tables, ignoreDates);
        if (!self)
            throw StateError(QStringLiteral("the sync controller was closed"));
        co_await self->syncBooks(body, SyncStatus::downloadingBooks);
    } catch (...) {
        diagnostic(vmkSync(), QStringLiteral("An error occurred downloading books ") + currentErrorText());
    }
}

QCoro::Task<void> SyncController::downloadInternalTables()
{
    return downloadInternalTablesTask(QPointer<SyncController>(this), _database);
}

QCoro::Task<void> SyncController::downloadInternalTablesTask(QPointer<SyncController> self, AppDatabase *database)
{
    try {
        if (!self)
            throw StateError(QStringLiteral("the sync controller was closed"));
        std::shared_ptr<SyncJob> queued;
        for (const std::shared_ptr<SyncJob> &job : std::as_const(self->_syncQueue)) {
            if (job->syncStatus() == SyncStatus::downloadingReadings) {
                queued = job;
                break;
            }
        }
        if (queued) {
            co_await awaitJob(queued);
        } else {
            const QList<SyncRequest> body = co_await SyncRequestBuilder(database).getInternalTablesSync();
            if (!self)
                throw StateError(QStringLiteral("the sync controller was closed"));
            co_await self->syncBooks(body, SyncStatus::downloadingReadings);
        }
        // The day's readings are worked out again from the tables just stored. Not
        // awaited; it reports its own failure.
        startDetached(setCalendarToNow(), vmkSync(), QStringLiteral("An error occurred setting the calendar's date: "));
    } catch (...) {
        diagnostic(vmkSync(), QStringLiteral("An error occurred downloading internal tables ") + currentErrorText());
    }
}

QCoro::Task<void> SyncController::setCalendarToNow()
{
    try {
        co_await CopticCalendarHelper::instance().setDate(QDateTime::currentDateTime());
    } catch (...) {
        diagnostic(vmkSync(), QStringLiteral("An error occurred setting the calendar's date: ") + currentErrorText());
    }
}

QCoro::Task<void> SyncController::checkForSyncUpdate()
{
    return checkForSyncUpdateTask(QPointer<SyncController>(this), _database);
}

QCoro::Task<void> SyncController::checkForSyncUpdateTask(QPointer<SyncController> self, AppDatabase *database)
{
    if (!self)
        co_return;
    // The full request walks every line of every stored book: a check that reads
    // the same rows is not built twice.
    if (self->_runningCheck && self->_runningCheck->storedRows == self->_storedRows) {
        const QFuture<void> running = self->_runningCheck->finished;
        co_await running;
        co_return;
    }
    const auto finished = std::make_shared<QPromise<void>>();
    finished->start();
    const quint64 id = ++self->_checks;
    self->_runningCheck = RunningCheck{id, self->_storedRows, finished->future()};
    // Ends the check for those waiting on it, however it ends.
    struct End
    {
        QPointer<SyncController> self;
        quint64 id;
        std::shared_ptr<QPromise<void>> finished;
        ~End()
        {
            if (self && self->_runningCheck && self->_runningCheck->id == id)
                self->_runningCheck.reset();
            finished->finish();
        }
    } end{self, id, finished};
    try {
        const QList<SyncRequest> request = co_await SyncRequestBuilder(database).getSyncRequest();
        if (!self)
            co_return;
        self->setSyncRequest(request);
        const QJsonObject answer = co_await Service::instance().sync(true, request, 1);
        if (!self)
            co_return;
        if (const std::optional<qint64> total = integerValue(answer.value(totalKey))) {
            diagnostic(vmkSync(), QStringLiteral("# of updates from sync request: ") + QString::number(*total));
            self->setUpdateCount(*total);
            Q_EMIT self->updated();
        }
    } catch (...) {
        diagnostic(vmkSync(), QStringLiteral("An error occurred checking for sync update: ") + currentErrorText());
    }
}

// ---------------------------------------------------------------- builders

QCoro::Task<QList<SyncRequest>> SyncController::getBookSync() const
{
    return SyncRequestBuilder(_database).getBookSync();
}

QCoro::Task<QList<SyncRequest>> SyncController::getBookContentsSyncForBooks(QStringList tables, bool ignoreDates) const
{
    return SyncRequestBuilder(_database).getBookContentsSyncForBooks(std::move(tables), ignoreDates);
}

QCoro::Task<QList<SyncRequest>> SyncController::getSectionSyncForBooks(QStringList tables, bool ignoreDates) const
{
    return SyncRequestBuilder(_database).getSectionSyncForBooks(std::move(tables), ignoreDates);
}

QCoro::Task<QList<SyncRequest>> SyncController::getResponsesSyncForBooks(QStringList tables, bool ignoreDates) const
{
    return SyncRequestBuilder(_database).getResponsesSyncForBooks(std::move(tables), ignoreDates);
}

QCoro::Task<QList<SyncRequest>> SyncController::getSubsectionSync() const
{
    return SyncRequestBuilder(_database).getSubsectionSync();
}

QCoro::Task<QList<SyncRequest>> SyncController::getInternalTablesSync() const
{
    return SyncRequestBuilder(_database).getInternalTablesSync();
}

QCoro::Task<QList<SyncRequest>> SyncController::getSyncRequest() const
{
    return SyncRequestBuilder(_database).getSyncRequest();
}
