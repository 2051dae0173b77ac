/*
 * Bridges QCoro tasks into synchronous Qt test functions. A catcher coroutine awaits the task,
 * records its value or exception in an Outcome on runTask's stack, and then marks it done. runTask
 * polls that flag through QTest::qWaitFor until the timeout, then rethrows or returns.
 * VMK_EXPECT_THROW turns an expected exception into a QVERIFY2 check.
 */
#pragma once

// Runs a coroutine to completion from a test function: the event loop spins until
// the task is done, then its value is returned or its exception rethrown.
// (QCoro::waitFor would hang forever on a task that throws.)

#include <QTest>

#include <qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>

namespace coro_test {

template<typename T>
struct Outcome
{
    // Stays empty when the task threw.
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<void> catcher(QCoro::Task<T> task, Outcome<T> *out)
{
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    // done is set after both branches, so the wait ends on a value and on an exception alike.
    out->done = true;
}

inline QCoro::Task<void> voidCatcher(QCoro::Task<void> task, Outcome<bool> *out)
{
    try {
        co_await std::move(task);
        // co_await on a void task yields nothing to keep, so success is recorded by emplacing
        // true.
        out->value.emplace(true);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

class Timeout : public std::runtime_error
{
public:
    Timeout() : std::runtime_error("coroutine did not finish in time") {}
};

} // namespace coro_test

template<typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 20000)
{
    coro_test::Outcome<T> out;
    // The catcher is kept in a named variable so that it lives as long as the wait.
    auto running = coro_test::catcher<T>(std::move(task), &out);
    // qWaitFor processes events while polling, which lets queued work run and the coroutine
    // resume.
    if (!QTest::qWaitFor([&] { return out.done; }, timeoutMs))
        throw coro_test::Timeout();
    if (out.error)
        std::rethrow_exception(out.error);
    // value is set whenever error is not, because the catcher sets one of the two before done.
    return std::move(*out.value);
}

inline void runTask(QCoro::Task<void> task, int timeoutMs = 20000)
{
    coro_test::Outcome<bool> out;
    auto running = coro_test::voidCatcher(std::move(task), &out);
    if (!QTest::qWaitFor([&] { return out.done; }, timeoutMs))
        throw coro_test::Timeout();
    if (out.error)
        std::rethrow_exception(out.error);
}

// Asserts inside a test function that running the task throws E.
#define VMK_EXPECT_THROW(expr, E)                                                                  \
    do {                                                                                           \
        bool _vmk_thrown = false;                                                                  \
        try {                                                                                      \
            (void)(expr);                                                                          \
        } catch (const E &) {                                                                      \
            _vmk_thrown = true;                                                                    \
        }                                                                                          \
        QVERIFY2(_vmk_thrown, "expected " #E " from " #expr);                                      \
    } while (false)
