#pragma once

#include <qcorotask.h>

// Keeping the screen awake (the reader asks for it while it is open). Failures
// (no desktop service) are written as a diagnostic line and never reach the caller.
namespace Wakelock {
QCoro::Task<void> enable();
QCoro::Task<void> disable();
}
