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
    return {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
}
}

namespace WindowControl {
QCoro::Task<void> ensureInitialized() { co_await call("ensureInitialized"); }
QCoro::Task<void> waitUntilReadyToShow() { co_await call("waitUntilReadyToShow"); }
QCoro::Task<void> setMinimumSize(QSize size) { co_await call("setMinimumSize", sizeArguments(size)); }
QCoro::Task<void> setSize(QSize size) { co_await call("setSize", sizeArguments(size)); }
QCoro::Task<void> maximize() { co_await call("maximize"); }
QCoro::Task<void> setFullScreen(bool fullScreen)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("isFullScreen"), fullScreen);
    co_await callFullScreen("setFullScreen", arguments);
}
QCoro::Task<bool> isFullScreen() { co_return (co_await callFullScreen("isFullScreen")).toBool(); }
}
