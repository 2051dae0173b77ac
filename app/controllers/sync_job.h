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
    // No body: the job takes the controller's full request as it stands when its
    // first page is asked for (takeBody).
    SyncJob(std::optional<QList<SyncRequest>> syncRequestBody, SyncStatus syncStatus);
    ~SyncJob();
    SyncJob(const SyncJob &) = delete;
    SyncJob &operator=(const SyncJob &) = delete;

    const std::optional<QList<SyncRequest>> &syncRequestBody() const { return _syncRequestBody; }
    // What every page of the job sends: its own body, else `fullRequest`, which it
    // keeps from then on. The pages of one result are numbered for one request: a
    // later page asked of a request rebuilt meanwhile (after the earlier pages were
    // stored) would start further on and skip rows.
    const QList<SyncRequest> &takeBody(const QList<SyncRequest> &fullRequest);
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
