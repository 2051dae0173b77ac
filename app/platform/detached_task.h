#pragma once

#include <QString>

#include <qcorotask.h>

#include <utility>

class QLoggingCategory;

// Starts work that nobody awaits. A task dropped as it stands would lose its failure
// with it; started here, the failure ends in a diagnostic line of the caller's area:
// the prefix, then the error's text. The work runs on as it would have: a task's
// frame lives until its coroutine ends, whoever holds the task.
void startDetached(QCoro::Task<void> task, const QLoggingCategory &category, const QString &failurePrefix);

namespace detached_task {
template<typename T>
[[nodiscard]] QCoro::Task<void> withoutResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
}

template<typename T>
void startDetached(QCoro::Task<T> task, const QLoggingCategory &category, const QString &failurePrefix)
{
    startDetached(detached_task::withoutResult(std::move(task)), category, failurePrefix);
}
