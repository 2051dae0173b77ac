#include "platform/deep_link_source.h"

#include "platform/diagnostics.h"

#include <QMetaMethod>

namespace {
// Links are short; anything longer is not one of ours and is not parsed at all.
constexpr qsizetype kMaxLinkLength = 4096;
// Starts hand over a few links each; a start-up does not wait long enough for many.
constexpr qsizetype kMaxWaitingLinks = 8;

std::optional<QUrl> asLink(const QString &text)
{
    if (text.isEmpty() || text.size() > kMaxLinkLength || !text.contains(QLatin1Char(':')))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.isLocalFile())
        return std::nullopt;
    return url;
}
}

DeepLinkSource *DeepLinkSource::instance()
{
    static DeepLinkSource *source = new DeepLinkSource;
    return source;
}

void DeepLinkSource::setLaunchArguments(const QStringList &arguments)
{
    _arguments = arguments;
}

std::optional<QUrl> DeepLinkSource::initialLink() const
{
    for (const QString &argument : _arguments) {
        if (auto link = asLink(argument))
            return link;
    }
    return std::nullopt;
}

void DeepLinkSource::deliver(const QString &link)
{
    if (auto url = asLink(link)) {
        if (!isSignalConnected(QMetaMethod::fromSignal(&DeepLinkSource::linkReceived))) {
            if (_waiting.size() < kMaxWaitingLinks)
                _waiting << *url;
            else
                diagnostic(vmkLinks(), "deep link dropped: too many links before start-up finished");
            return;
        }
        Q_EMIT linkReceived(*url);
        return;
    }
    diagnostic(vmkLinks(), "deep link refused: not a link");
}

void DeepLinkSource::connectNotify(const QMetaMethod &signal)
{
    if (signal != QMetaMethod::fromSignal(&DeepLinkSource::linkReceived) || _waiting.isEmpty())
        return;
    // From the event loop: the listener is still being set up when this runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QList<QUrl> links = std::exchange(_waiting, {});
            for (const QUrl &link : links)
                Q_EMIT linkReceived(link);
        },
        Qt::QueuedConnection);
}
