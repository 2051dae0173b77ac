#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include <coroutine>
#include <deque>

// A first-in-first-out gate for coroutines on one thread. While it is closed
// (a transaction holds the connection), those who pass() wait; opening it lets
// them through in the order they came, until one of them closes it again.
class AsyncGate
{
public:
    struct Awaiter
    {
        AsyncGate *gate;
        bool await_ready() const noexcept { return !gate->_closed && gate->_waiting.empty(); }
        void await_suspend(std::coroutine_handle<> handle) { gate->_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };

    Awaiter pass() { return Awaiter{this}; }
    bool isClosed() const { return _closed; }
    void close() { _closed = true; }
    void open();

private:
    bool _closed = false;
    bool _releasing = false;
    std::deque<std::coroutine_handle<>> _waiting;
};
