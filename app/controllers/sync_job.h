#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "enums/sync_status.h"
#include "services/sync_request.h"

#include <QFuture>
#include <QList>
#include <QPromise>

#include <exception>
#include <optional>

// One download of the sync queue: the requests sent for every page and the state
// shown while it runs, with a one-shot completion that its caller awaits.
class SyncJob final
{
public:
    // No body: each page sends what the controller's full request holds at that moment.
    SyncJob(std::optional<QList<SyncRequest>> syncRequestBody, SyncStatus syncStatus);
    ~SyncJob();
    SyncJob(const SyncJob &) = delete;
    SyncJob &operator=(const SyncJob &) = delete;

    const std::optional<QList<SyncRequest>> &syncRequestBody() const { return _syncRequestBody; }
    SyncStatus syncStatus() const { return _syncStatus; }

    // The completer. Only the first completion counts.
    void complete();
    void fail(std::exception_ptr error);
    bool isCompleted() const { return _completed; }
    // Completes when the job has ended; rethrows the job's error.
    [[nodiscard]] QCoro::Task<void> completed() const;

    // The job left the queue before it ended (the application reset): it stops at
    // its next step and fails with `error`, and nothing it fetched after that is kept.
    void cancel(std::exception_ptr error);
    bool isCancelled() const { return _cancelled; }

private:
    std::optional<QList<SyncRequest>> _syncRequestBody;
    SyncStatus _syncStatus;
    QPromise<void> _completer;
    QFuture<void> _future;
    bool _completed = false;
    bool _cancelled = false;
};
