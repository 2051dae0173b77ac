#include "controllers/sync_job.h"

#include "enums/errors.h"

#include <qcorofuture.h>

namespace {
[[nodiscard]] QCoro::Task<void> waitForCompletion(QFuture<void> future)
{
    co_await future;
    // Awaiting a void future does not rethrow; waiting on the finished one does.
    future.waitForFinished();
}
}

SyncJob::SyncJob(std::optional<QList<SyncRequest>> syncRequestBody, SyncStatus syncStatus)
    : _syncRequestBody(std::move(syncRequestBody))
    , _syncStatus(syncStatus)
{
    _future = _completer.future();
    _completer.start();
}

SyncJob::~SyncJob()
{
    // A job nobody ended must not look like a success to whoever still waits.
    fail(std::make_exception_ptr(StateError(QStringLiteral("the download ended without a result"))));
}

const QList<SyncRequest> &SyncJob::takeBody(const QList<SyncRequest> &fullRequest)
{
    if (!_syncRequestBody)
        _syncRequestBody = fullRequest;
    return *_syncRequestBody;
}

void SyncJob::complete()
{
    if (_completed)
        return;
    _completed = true;
    _completer.finish();
}

void SyncJob::fail(std::exception_ptr error)
{
    if (_completed)
        return;
    _completed = true;
    _completer.setException(error);
    _completer.finish();
}

QCoro::Task<void> SyncJob::completed() const
{
    return waitForCompletion(_future);
}

void SyncJob::cancel(std::exception_ptr error)
{
    _cancelled = true;
    fail(error);
}
