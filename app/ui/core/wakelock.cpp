/*
 * Keeps the screen awake through the "wakelock" method channel. A shared count of holds makes only
 * the first hold send enable and only the last release send disable. Each request runs detached,
 * and a failed call is written as a diagnostic line instead of reaching the caller.
 */
#include "ui/core/wakelock.h"

#include "engine/message_channel.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"

#include <qcorofuture.h>

namespace {
QFuture<QVariant> call(const char *method)
{
    return MethodChannel(QStringLiteral("wakelock")).invokeMethod(QString::fromLatin1(method));
}

[[nodiscard]] QCoro::Task<void> guarded(QFuture<QVariant> answer)
{
    try {
        co_await answer;
    } catch (const std::exception &e) {
        diagnostic(vmkReader(), QStringLiteral("wakelock: ") + QString::fromUtf8(e.what()));
    }
}
}

namespace Wakelock {
[[nodiscard]] QCoro::Task<void> enable() { return guarded(call("enable")); }
[[nodiscard]] QCoro::Task<void> disable() { return guarded(call("disable")); }

namespace {
int holds = 0;
}

Hold::Hold()
{
    // Post-increment: the test sees the count before this hold, so only the step from 0 to 1
    // enables.
    if (holds++ == 0)
        startDetached(enable(), vmkReader(), QStringLiteral("wakelock: "));
}

Hold::~Hold()
{
    if (--holds == 0)
        startDetached(disable(), vmkReader(), QStringLiteral("wakelock: "));
}

int Hold::count()
{
    return holds;
}
}
