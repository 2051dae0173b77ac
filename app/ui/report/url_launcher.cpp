/*
 * Opens a link through a replaceable handler or, when none is set, by calling the "launch" method
 * of the "url_launcher" channel and awaiting its answer. The handler is one process-wide function
 * held in a local static, and an empty one selects the channel path.
 */
#include "ui/report/url_launcher.h"

#include "engine/message_channel.h"
#include "platform/diagnostics.h"

#include <QVariantMap>

#include <qcorofuture.h>

namespace {
UrlLauncher::Handler &handler()
{
    static UrlLauncher::Handler current;
    return current;
}

// A plain function: the channel call is made before any coroutine frame exists.
QFuture<QVariant> launch(const QUrl &url)
{
    // The link is sent as fully encoded text, so the percent escapes the caller built into it stay
    // in the string.
    const QVariantMap arguments{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}};
    return MethodChannel(QStringLiteral("url_launcher")).invokeMethod(QStringLiteral("launch"), arguments);
}
} // namespace

QCoro::Task<bool> UrlLauncher::open(const QUrl &url)
{
    if (const Handler &custom = handler())
        co_return custom(url);
    QFuture<QVariant> answer = launch(url);
    try {
        // An exception raised while awaiting the answer becomes false and a diagnostic line, so it
        // does not escape into the caller's coroutine.
        co_return (co_await answer).toBool();
    } catch (const std::exception &e) {
        diagnostic(vmkReport(), QStringLiteral("url launcher: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

void UrlLauncher::setHandler(Handler handler)
{
    ::handler() = std::move(handler);
}
