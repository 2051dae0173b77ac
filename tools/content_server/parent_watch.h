#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include <sys/types.h>

// Calls a function once the given process has ended, so that a server started by a
// test or a script never outlives whoever started it.
class ParentWatch final
{
public:
    ParentWatch(pid_t parent, std::function<void()> onParentGone);
    ~ParentWatch();
    ParentWatch(const ParentWatch &) = delete;
    ParentWatch &operator=(const ParentWatch &) = delete;

private:
    std::atomic<bool> _stopping { false };
    std::thread _thread;
};
