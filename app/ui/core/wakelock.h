#pragma once

#include <qcorotask.h>

// Keeping the screen awake (the reader asks for it while it is open). Failures
// (no desktop service) are written as a diagnostic line and never reach the caller.
namespace Wakelock {
[[nodiscard]] QCoro::Task<void> enable();
[[nodiscard]] QCoro::Task<void> disable();

// One holder's wish to keep the screen awake: the first hold enables the lock, and
// the screen may sleep again only when the last one is gone (two readers open
// at once both hold it).
class Hold final
{
public:
    Hold();
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

    // How many holds there are.
    static int count();
};
}
