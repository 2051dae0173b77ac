#pragma once

#include <QUrl>

#include <functional>

// Hands links (web pages, mail drafts) to the system's handler. Tests replace the
// handler to see the exact link instead of starting a browser or a mail program.
class UrlLauncher final
{
public:
    using Handler = std::function<bool(const QUrl &url)>;

    UrlLauncher() = delete;

    // True when the handler accepted the link.
    static bool open(const QUrl &url);
    // An empty handler restores the system's.
    static void setHandler(Handler handler);
};
