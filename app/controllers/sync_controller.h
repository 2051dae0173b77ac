#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "controllers/sync_job.h"
#include "enums/sync_status.h"
#include "platform/dependency_container.h"
#include "services/sync_request.h"
#include "services/sync_request_builder.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>

#include <memory>
#include <optional>

class AppDatabase;

// Downloads content into the local database as a queue of jobs that run one at a
// time, page by page, and publishes what the screens show: whether a download
// runs, its progress and state, and how many updates wait on the server.
class SyncController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(QList<SyncRequest> syncRequest READ syncRequest NOTIFY syncRequestChanged)
    Q_PROPERTY(qint64 updateCount READ updateCount NOTIFY updateCountChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(double syncProgress READ syncProgress NOTIFY syncProgressChanged)
    Q_PROPERTY(SyncStatus currentSyncStatus READ currentSyncStatus NOTIFY currentSyncStatusChanged)

public:
    // Rows per insert statement.
    static constexpr int rowsPerStatement = 1000;

    // Finds the registered AppDatabase.
    explicit SyncController(QObject *parent = nullptr);
    ~SyncController() override;

    // ---- observable state
    const QList<SyncRequest> &syncRequest() const { return _syncRequest; }
    qint64 updateCount() const { return _updateCount; }
    bool isSyncing() const { return _isSyncing; }
    double syncProgress() const { return _syncProgress; }
    SyncStatus currentSyncStatus() const { return _currentSyncStatus; }

    AppDatabase *database() const { return _database; }
    // The waiting jobs; the running one stays at the head until it ends.
    const QQueue<std::shared_ptr<SyncJob>> &syncQueue() const { return _syncQueue; }

    // ---- operations

    // Queues a job (no body: the full request of the last update check, as it
    // stands when the job's first page is asked for, kept to its last page) and
    // completes when it has ended; fails with its error.
    [[nodiscard]] QCoro::Task<void> syncBooks(std::optional<QList<SyncRequest>> syncRequestBody = std::nullopt,
                                              SyncStatus syncStatus = SyncStatus::downloadingBooks);
    [[nodiscard]] QCoro::Task<void> syncBooks(QList<SyncRequest> syncRequestBody,
                                              SyncStatus syncStatus = SyncStatus::downloadingBooks)
    {
        return syncBooks(std::optional<QList<SyncRequest>>(std::move(syncRequestBody)), syncStatus);
    }
    // The lines, sections and texts of the books; never fails.
    [[nodiscard]] QCoro::Task<void> downloadBooks(QStringList tables, bool ignoreDates = false);
    // The three lectionary tables, then today's date for the calendar; joins a
    // lectionary download already queued instead of adding one. Never fails.
    [[nodiscard]] QCoro::Task<void> downloadInternalTables();
    // Refreshes the full request and the number of updates waiting. Never fails.
    [[nodiscard]] QCoro::Task<void> checkForSyncUpdate();
    // Runs the queue until it is empty, then the final steps. Started by syncBooks.
    [[nodiscard]] QCoro::Task<void> processQueue();
    // Stores the rows of one answer: one transaction per table, in the order the
    // tables first appear, 1000 rows a statement.
    [[nodiscard]] QCoro::Task<void> parseAndLoadResponse(QJsonArray rows);

    // The application reset: empties the queue (every waiting caller gets an
    // error), progress 0, status done. A running job stops at its next step.
    void reset();

    // ---- the request builders, over this controller's database
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getBookSync() const;
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getBookContentsSyncForBooks(QStringList tables,
                                                                              bool ignoreDates = false) const;
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getSectionSyncForBooks(QStringList tables,
                                                                         bool ignoreDates = false) const;
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getResponsesSyncForBooks(QStringList tables,
                                                                           bool ignoreDates = false) const;
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getSubsectionSync() const;
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getInternalTablesSync() const;
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getSyncRequest() const;

    void onClose() override;

Q_SIGNALS:
    void syncRequestChanged();
    void updateCountChanged();
    void isSyncingChanged();
    void syncProgressChanged();
    void currentSyncStatusChanged();
    // Sent where the views rebuild on any change.
    void updated();

private:
    [[nodiscard]] QCoro::Task<void> runJob(std::shared_ptr<SyncJob> job);
    [[nodiscard]] static QCoro::Task<void> noteFinished(AppDatabase *database, SyncBookkeeping bookkeeping,
                                                        QList<SyncScope> scopes);
    [[nodiscard]] QCoro::Task<void> finalSteps();
    void endJob(const std::shared_ptr<SyncJob> &job, std::exception_ptr failure);
    void failAllJobs(const QString &reason);

    [[nodiscard]] static QCoro::Task<void> loadRows(AppDatabase *database, QJsonArray rows);
    // What storing these rows changes for the prunes and the update checks.
    void noteStoring(const QJsonArray &rows);
    // Whether storing these rows can leave something for the prunes.
    bool touchesBookContent(const QJsonArray &rows) const;
    [[nodiscard]] static QCoro::Task<void> awaitJob(std::shared_ptr<SyncJob> job);
    [[nodiscard]] static QCoro::Task<void> downloadBooksTask(QPointer<SyncController> self, AppDatabase *database,
                                                             QStringList tables, bool ignoreDates);
    [[nodiscard]] static QCoro::Task<void> downloadInternalTablesTask(QPointer<SyncController> self,
                                                                      AppDatabase *database);
    [[nodiscard]] static QCoro::Task<void> checkForSyncUpdateTask(QPointer<SyncController> self, AppDatabase *database);
    [[nodiscard]] static QCoro::Task<void> setCalendarToNow();

    void setSyncRequest(QList<SyncRequest> requests);
    void setUpdateCount(qint64 count);
    void setIsSyncing(bool syncing);
    void setSyncProgress(double progress);
    void setCurrentSyncStatus(SyncStatus status);

    AppDatabase *_database;
    QList<SyncRequest> _syncRequest;
    qint64 _updateCount = 0;
    QQueue<std::shared_ptr<SyncJob>> _syncQueue;
    bool _isSyncing = false;
    double _syncProgress = 0.0;
    SyncStatus _currentSyncStatus = SyncStatus::done;
    // True while processQueue's loop runs, final steps included: a job queued
    // then is taken by that loop rather than by a second one.
    bool _queueRunning = false;
    // Rows of the catalogue, a book's lines, sections or texts came since the last
    // prunes: only such rows leave lines, sections or texts for them to find. The
    // lectionary tables and the subsections are never pruned.
    bool _prunesDue = false;
    // Bumped before any rows are stored: an update check reads what was stored as
    // of one value of it.
    quint64 _storedRows = 0;
    // The update check under way, what it reads as of, and its end: a check asked
    // for meanwhile, with nothing stored since, takes that one's answer (the home
    // screen's refresh and the end of the queue often ask at once).
    struct RunningCheck
    {
        quint64 id = 0;
        quint64 storedRows = 0;
        QFuture<void> finished;
    };
    std::optional<RunningCheck> _runningCheck;
    quint64 _checks = 0;
};
