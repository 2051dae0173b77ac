#include "platform/detached_task.h"

#include "platform/diagnostics.h"

#include <exception>

namespace {
[[nodiscard]] QCoro::Task<void> reportingFailure(QCoro::Task<void> task, const QLoggingCategory *category,
                                                 QString failurePrefix)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        diagnostic(*category, failurePrefix + QString::fromUtf8(error.what()));
    } catch (...) {
        diagnostic(*category, failurePrefix + QStringLiteral("unknown error"));
    }
}
}

void startDetached(QCoro::Task<void> task, const QLoggingCategory &category, const QString &failurePrefix)
{
    // The one task dropped on purpose: it cannot fail, and runs the work to its end.
    (void)reportingFailure(std::move(task), &category, failurePrefix);
}
