#pragma once

#include <QException>
#include <QFuture>

#include <qcorofuture.h>
#include <qcorotask.h>

#include <exception>
#include <utility>

// Awaits the result of work started on a thread pool. What the work threw is
// thrown here as it was thrown: the pool wraps any error that is not a
// QException, and its text would then say nothing of what went wrong.
template<typename T>
[[nodiscard]] QCoro::Task<T> workerResult(QFuture<T> future)
{
    try {
        co_return co_await std::move(future);
    } catch (const QUnhandledException &wrapped) {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

// The same for work already finished, read outside a coroutine.
template<typename T>
T finishedWorkerResult(const QFuture<T> &future)
{
    try {
        return future.result();
    } catch (const QUnhandledException &wrapped) {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}
