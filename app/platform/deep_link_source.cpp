#include "platform/deep_link_source.h"

#include "platform/diagnostics.h"

namespace {
// Links are short; anything longer is not one of ours and is not parsed at all.
constexpr qsizetype kMaxLinkLength = 4096;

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
        Q_EMIT linkReceived(*url);
        return;
    }
    diagnostic("deep link refused: not a link");
}
