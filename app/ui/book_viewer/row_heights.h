#pragma once

#include "ui/book_viewer/book_rows.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/book_viewer/row_height_tree.h"
#include "ui/book_viewer/row_worker_lane.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Works out the heights of a list's rows for one style and width on the row
// worker, from the lengths of their texts, where the latest request wins: a
// request made while an earlier one waits or runs drops it. The estimates of
// every row of the book are kept for the style and width, so that a new filter
// of the same rows only picks its rows' heights from them. Lives on the UI
// thread; what it hands over is the tree of the list's heights, in the order of
// the rows asked for, for the caller to put its measured rows into.
//
// A job that makes new rows works out their heights with them (work()), from
// the inputs the view had when the job started, so that the rows and their
// heights arrive together.
class RowHeights final : public QObject
{
    Q_OBJECT

public:
    // What working out heights takes: the style and width, and the estimates
    // of every row of those rows already known for them (none: made anew).
    struct Inputs
    {
        ReaderStyle style;
        int width = 0;
        std::shared_ptr<const BookRows> baseRows;
        std::shared_ptr<const std::vector<int>> base;
    };
    // The heights of a list's rows, with what they were worked out for.
    struct Made
    {
        ReaderStyle style;
        int width = 0;
        std::shared_ptr<const BookRows> baseRows;
        std::shared_ptr<const std::vector<int>> base;
        RowHeightTree tree;
    };
    // On any thread: the heights of those rows; none when the ticket says a
    // later job was posted, asked between the steps.
    static std::optional<Made> work(const RowWorkerLane::Ticket &ticket, const PageLines &rows, Inputs inputs);

    using Ready = std::function<void(PageLines rows, RowHeightTree tree)>;
    RowHeights(Ready ready, QObject *parent = nullptr);
    ~RowHeights() override;

    // The heights of these rows are wanted; ready() follows unless a later
    // request or drop() comes first.
    void request(PageLines rows, const ReaderStyle &style, int width);
    // Nothing asked for before is wanted.
    void drop();
    // The style or width the estimates were made for is gone.
    void forgetEstimates();
    // The inputs for rows of the same book at this style and width; the
    // estimates known are passed on only when they were made for them.
    Inputs inputs(const ReaderStyle &style, int width, bool estimatesHold) const;
    // Heights worked out elsewhere, for the current style and width, are the
    // ones shown: nothing asked for before is wanted, and their estimates are
    // kept for the next filter.
    void adopt(const Made &made);

    // How many jobs ran on the worker (for tests and the benchmark).
    int jobsRun() const { return _lane.jobsRun(); }

private:
    Ready _ready;
    RowWorkerLane _lane;
    // The request's number: only the latest one's heights are handed over.
    quint64 _job = 0;
    std::shared_ptr<const std::vector<int>> _base;
    std::shared_ptr<const BookRows> _baseRows;
    // The generation of the style and width the estimates were asked for.
    quint64 _generation = 0;
};
