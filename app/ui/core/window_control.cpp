/*
 * Wraps the desktop window's plug-in calls as awaitable tasks. Size, state and readiness go over
 * the "window_manager" channel, and full screen goes over "full_screen_window". Each task builds
 * its method's arguments, awaits the channel's future and, for isFullScreen, turns the reply into
 * a bool.
 */
#include "ui/core/window_control.h"

#include "engine/message_channel.h"

#include <QVariantMap>

#include <qcorofuture.h>

namespace {
// Plain functions: the channel call is made before any coroutine frame exists.
QFuture<QVariant> call(const char *method, const QVariant &arguments = {})
{
    const MethodChannel channel(QStringLiteral("window_manager"));
    return channel.invokeMethod(QString::fromLatin1(method), arguments);
}

QFuture<QVariant> callFullScreen(const char *method, const QVariant &arguments = {})
{
    const MethodChannel channel(QStringLiteral("full_screen_window"));
    return channel.invokeMethod(QString::fromLatin1(method), arguments);
}

QVariantMap sizeArguments(QSize size)
{
    // Sizes travel as a map of integer width and height; QSize(800, 600) becomes {width: 800,
    // height: 600}.
    return {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
}
}

namespace WindowControl {
[[nodiscard]] QCoro::Task<void> ensureInitialized() { co_await call("ensureInitialized"); }
[[nodiscard]] QCoro::Task<void> waitUntilReadyToShow() { co_await call("waitUntilReadyToShow"); }
[[nodiscard]] QCoro::Task<void> setMinimumSize(QSize size) { co_await call("setMinimumSize", sizeArguments(size)); }
[[nodiscard]] QCoro::Task<void> setSize(QSize size) { co_await call("setSize", sizeArguments(size)); }
[[nodiscard]] QCoro::Task<void> maximize() { co_await call("maximize"); }
[[nodiscard]] QCoro::Task<void> setFullScreen(bool fullScreen)
{
    QVariantMap arguments;
    // The full-screen plug-in takes its flag under the key isFullScreen, not as a bare value.
    arguments.insert(QStringLiteral("isFullScreen"), fullScreen);
    co_await callFullScreen("setFullScreen", arguments);
}
// The reply is read with toBool, so an empty reply gives false.
[[nodiscard]] QCoro::Task<bool> isFullScreen() { co_return (co_await callFullScreen("isFullScreen")).toBool(); }
}
