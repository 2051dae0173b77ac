#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM (a logout, `kill`), SIGINT (Ctrl+C) and SIGHUP (a closed terminal)
// ask the app to quit instead of ending the process where it stands, so that it
// ends as after a close of its window: the stores written, downloads cancelled,
// the instance socket given back. The handler only writes to a pipe; `quit` runs
// on the event loop. Once the app ends (by a signal or otherwise), the signals
// act on the process as they did before, so one still stops an end that hangs.
class QuitSignals final : public QObject
{
public:
    explicit QuitSignals(std::function<void()> quit, QObject *parent = nullptr);
    // The signals do what they did before again.
    ~QuitSignals() override;

    bool isInstalled() const { return _notifier != nullptr; }

private:
    void requested();
    static void restorePrevious();

    std::function<void()> _quit;
    QSocketNotifier *_notifier = nullptr;
};
