/*
 * Defines the area logging categories, each at the build's default level, and sends each enabled
 * line either to a replaceable sink or to Qt's logger under the category's name. One mutex guards
 * the sink slot that diagnostic() and setDiagnosticSink() share.
 */
#include "platform/diagnostics.h"

#include <mutex>

namespace {
#ifdef NDEBUG
constexpr QtMsgType defaultLevel = QtInfoMsg;
#else
constexpr QtMsgType defaultLevel = QtDebugMsg;
#endif

std::mutex sinkMutex;
DiagnosticSink &currentSink()
{
    static DiagnosticSink sink;
    return sink;
}
}

Q_LOGGING_CATEGORY(vmkShell, "vmk.shell", defaultLevel)
Q_LOGGING_CATEGORY(vmkDatabase, "vmk.database", defaultLevel)
Q_LOGGING_CATEGORY(vmkStore, "vmk.store", defaultLevel)
Q_LOGGING_CATEGORY(vmkSync, "vmk.sync", defaultLevel)
Q_LOGGING_CATEGORY(vmkLinks, "vmk.links", defaultLevel)
Q_LOGGING_CATEGORY(vmkAccount, "vmk.account", defaultLevel)
Q_LOGGING_CATEGORY(vmkReader, "vmk.reader", defaultLevel)
Q_LOGGING_CATEGORY(vmkHome, "vmk.home", defaultLevel)
Q_LOGGING_CATEGORY(vmkSettings, "vmk.settings", defaultLevel)
Q_LOGGING_CATEGORY(vmkReport, "vmk.report", defaultLevel)

void diagnostic(const QLoggingCategory &category, const QString &line)
{
    if (!category.isDebugEnabled())
        return;
    DiagnosticSink sink;
    {
        std::lock_guard lock(sinkMutex);
        // The sink is copied under the lock and called after it is released, so a sink that logs
        // or calls setDiagnosticSink() does not deadlock on the non-recursive mutex.
        sink = currentSink();
    }
    if (sink) {
        sink(line);
        return;
    }
    QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote() << line;
}

void setDiagnosticSink(DiagnosticSink sink)
{
    std::lock_guard lock(sinkMutex);
    currentSink() = std::move(sink);
}
