#pragma once

#include <QUrl>

#include <qcorotask.h>

#include <functional>

// Hands links (web pages, mail drafts) to the system's handler, through the
// URL-launching plug-in. Tests replace the handler to see the exact link instead
// of starting a browser or a mail program.
class UrlLauncher final
{
public:
    using Handler = std::function<bool(const QUrl &url)>;

    UrlLauncher() = delete;

    // True when a handler took the link; false when none did or the plug-in
    // could not be reached (written as a diagnostic line).
    [[nodiscard]] static QCoro::Task<bool> open(const QUrl &url);
    // An empty handler restores the system's.
    static void setHandler(Handler handler);
};
