#include "parent_watch.h"

#include <cerrno>
#include <chrono>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

ParentWatch::ParentWatch(pid_t parent, std::function<void()> onParentGone)
{
    // When the watched process is the real parent, the kernel tells us at once;
    // the polling below covers a parent further up (a script's caller).
    if (getppid() == parent)
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    _thread = std::thread([this, parent, onParentGone = std::move(onParentGone)] {
        while (!_stopping) {
            // Keeps calling: a stop that comes before the server listens is lost.
            if (::kill(parent, 0) != 0 && errno == ESRCH)
                onParentGone();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
}

ParentWatch::~ParentWatch()
{
    _stopping = true;
    if (_thread.joinable())
        _thread.join();
}
