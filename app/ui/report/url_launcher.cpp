#include "ui/report/url_launcher.h"

#include <QDesktopServices>

namespace {
UrlLauncher::Handler &handler()
{
    static UrlLauncher::Handler current;
    return current;
}
} // namespace

bool UrlLauncher::open(const QUrl &url)
{
    if (const Handler &custom = handler())
        return custom(url);
    return QDesktopServices::openUrl(url);
}

void UrlLauncher::setHandler(Handler handler)
{
    ::handler() = std::move(handler);
}
