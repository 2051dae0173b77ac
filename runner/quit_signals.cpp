#include "runner/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <iterator>
#include <utility>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int signalCount = int(std::size(quitSignals));
// The pipe from the signal handler to the event loop; one per process.
int pipeEnds[2] = {-1, -1};
// What each signal did before, which it does again once a quit was asked for.
struct sigaction before[signalCount];
bool caught[signalCount] = {};

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request: this one adds nothing.
    (void)::write(pipeEnds[1], &byte, 1);
    errno = saved;
}
}

QuitSignals::QuitSignals(std::function<void()> quit, QObject *parent)
    : QObject(parent)
    , _quit(std::move(quit))
{
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action{};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < signalCount; ++i) {
        // A signal ignored by whoever started us (SIGHUP under nohup) stays ignored.
        if (caught[i] || ::sigaction(quitSignals[i], nullptr, &before[i]) != 0 || before[i].sa_handler == SIG_IGN)
            continue;
        caught[i] = ::sigaction(quitSignals[i], &action, nullptr) == 0;
    }
    _notifier = new QSocketNotifier(qintptr(pipeEnds[0]), QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &QuitSignals::requested);
    // However the app ends, no event loop is left to take a request while it does.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &QuitSignals::restorePrevious);
}

QuitSignals::~QuitSignals()
{
    restorePrevious();
}

void QuitSignals::requested()
{
    char drained[64];
    while (::read(pipeEnds[0], drained, sizeof(drained)) > 0) {
    }
    _notifier->setEnabled(false);
    restorePrevious();
    if (_quit)
        _quit();
}

void QuitSignals::restorePrevious()
{
    for (int i = 0; i < signalCount; ++i) {
        if (std::exchange(caught[i], false))
            ::sigaction(quitSignals[i], &before[i], nullptr);
    }
}
