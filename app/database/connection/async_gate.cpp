#include "database/connection/async_gate.h"

void AsyncGate::open()
{
    _closed = false;
    if (_releasing)
        return;
    _releasing = true;
    // Each waiter runs until its first suspension (its statement is posted), so
    // the statements reach the worker in the order the callers issued them.
    while (!_closed && !_waiting.empty()) {
        auto next = _waiting.front();
        _waiting.pop_front();
        next.resume();
    }
    _releasing = false;
}
