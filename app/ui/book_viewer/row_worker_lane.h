#pragma once

#include <QFuture>
#include <QPromise>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// One kind of work on the row worker where the latest request wins. Of the
// jobs of one lane posted while the worker is busy only the last one waits: an
// earlier one is answered at once with nothing, so that a burst of resizes or
// filters costs one job, not one each. A job that runs asks its ticket between
// its steps whether a later one was posted meanwhile, and then stops with
// nothing, which its caller takes as "a newer answer is on its way".
class RowWorkerLane final
{
    struct State;

public:
    // What a job asks between its steps.
    class Ticket final
    {
    public:
        bool superseded() const { return _state->latest.load() != _own; }

    private:
        friend class RowWorkerLane;
        Ticket(std::shared_ptr<State> state, quint64 own) : _state(std::move(state)), _own(own) {}
        std::shared_ptr<State> _state;
        quint64 _own = 0;
    };

    RowWorkerLane() = default;
    RowWorkerLane(const RowWorkerLane &) = delete;
    RowWorkerLane &operator=(const RowWorkerLane &) = delete;

    // `work(ticket)` on the row worker, unless a later post comes before it
    // starts; it returns nothing when it stops early. What it throws is thrown
    // where the future is read.
    template<typename Result, typename Work>
    QFuture<std::optional<Result>> post(Work work);
    // Whatever waits or runs is not wanted any more.
    void supersede() { ++_state->latest; }
    // How many jobs started their work (for tests and the benchmark).
    int jobsRun() const { return _state->ran.load(); }

private:
    struct State
    {
        std::mutex mutex;
        // The job that waits, and how to answer it with nothing instead.
        std::function<void()> waiting;
        std::function<void()> dropWaiting;
        // A task that runs whatever waits is in the worker's queue.
        bool queued = false;
        std::atomic<quint64> latest = 0;
        std::atomic<int> ran = 0;
    };
    // Queues the task that runs the waiting job, unless one is queued already.
    static void schedule(const std::shared_ptr<State> &state);

    std::shared_ptr<State> _state = std::make_shared<State>();
};

template<typename Result, typename Work>
QFuture<std::optional<Result>> RowWorkerLane::post(Work work)
{
    auto promise = std::make_shared<QPromise<std::optional<Result>>>();
    promise->start();
    QFuture<std::optional<Result>> future = promise->future();
    const Ticket ticket(_state, ++_state->latest);
    std::function<void()> dropped;
    {
        std::lock_guard lock(_state->mutex);
        dropped = std::exchange(_state->dropWaiting, [promise] {
            promise->addResult(std::optional<Result>());
            promise->finish();
        });
        _state->waiting = [promise, ticket, work = std::move(work)]() mutable {
            try {
                if (ticket.superseded()) {
                    promise->addResult(std::optional<Result>());
                } else {
                    ++ticket._state->ran;
                    promise->addResult(work(ticket));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        };
        schedule(_state);
    }
    if (dropped)
        dropped();
    return future;
}
