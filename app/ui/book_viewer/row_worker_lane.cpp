/*
 * Runs a lane's waiting job on the row worker, with at most one task queued per lane at a time.
 */
#include "ui/book_viewer/row_worker_lane.h"

#include "ui/book_viewer/book_rows.h"

#include <QThreadPool>

void RowWorkerLane::schedule(const std::shared_ptr<State> &state)
{
    // Called with the lane's mutex held.
    if (std::exchange(state->queued, true))
        return;
    rowWorker()->start([state] {
        std::function<void()> job;
        {
            std::lock_guard lock(state->mutex);
            job = std::exchange(state->waiting, {});
            // Once taken, the job answers itself through its ticket, so a later post must not also
            // answer it with nothing.
            state->dropWaiting = {};
            state->queued = false;
        }
        if (job)
            job();
    });
}
