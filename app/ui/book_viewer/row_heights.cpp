#include "ui/book_viewer/row_heights.h"

#include "ui/book_viewer/row_layout.h"
#include "ui/book_viewer/ui_thread.h"

#include "platform/diagnostics.h"
#include "platform/worker_result.h"

#include <QFutureWatcher>

#include <optional>

namespace {

// The estimates of every row of the book, without role labels, from the lengths
// of its texts in the style's languages.
std::shared_ptr<const std::vector<int>> estimateEveryRow(const std::shared_ptr<const BookRows> &rows,
                                                        const ReaderStyle &style, int width)
{
    std::vector<int> columns;
    for (const Language &language : style.languages)
        columns.push_back(BookStore::columnOfKey(language.langKey()));
    std::vector<std::uint8_t> kinds;
    std::vector<int> lengths;
    PageLines(rows).describe(columns, kinds, lengths);
    const RowLayout::Estimate estimate(style, width);
    auto heights = std::make_shared<std::vector<int>>(kinds.size());
    int *height = heights->data();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        height[i] = estimate.height(kinds[i] & PageLines::headerKind, false, lengths.data() + i * columns.size());
    return heights;
}

} // namespace

RowHeights::RowHeights(Ready ready, QObject *parent)
    : QObject(parent)
    , _ready(std::move(ready))
{
}

RowHeights::~RowHeights()
{
    _lane.supersede();
}

void RowHeights::drop()
{
    ++_job;
    _lane.supersede();
}

void RowHeights::forgetEstimates()
{
    ++_generation;
    _base.reset();
    _baseRows.reset();
}

RowHeights::Inputs RowHeights::inputs(const ReaderStyle &style, int width, bool estimatesHold) const
{
    Inputs inputs{style, width, {}, {}};
    if (estimatesHold) {
        inputs.baseRows = _baseRows;
        inputs.base = _base;
    }
    return inputs;
}

void RowHeights::adopt(const Made &made)
{
    VMK_ASSERT_UI_THREAD();
    drop();
    _base = made.base;
    _baseRows = made.baseRows;
}

std::optional<RowHeights::Made> RowHeights::work(const RowWorkerLane::Ticket &ticket, const PageLines &rows,
                                                 Inputs inputs)
{
    // The steps: the estimates of every row (the long one, skipped when
    // known), then the list's heights, then their tree; a later job stops
    // it between them.
    Made made;
    made.baseRows = rows.rows();
    made.base = inputs.base && inputs.baseRows == rows.rows()
        ? std::move(inputs.base)
        : estimateEveryRow(rows.rows(), inputs.style, inputs.width);
    if (ticket.superseded())
        return std::nullopt;
    const int label =
        inputs.style.roleLabelsShown() ? RowLayout::Estimate(inputs.style, inputs.width).labelHeight() : 0;
    QList<int> heights(rows.size());
    int *height = heights.data();
    const std::vector<int> &every = *made.base;
    for (qsizetype i = 0; i < rows.size(); ++i)
        height[i] = every[std::size_t(rows.rowIndex(i))] + (label && rows.labelled(i) ? label : 0);
    if (ticket.superseded())
        return std::nullopt;
    made.tree.reset(std::move(heights));
    made.style = std::move(inputs.style);
    made.width = inputs.width;
    return made;
}

void RowHeights::request(PageLines rows, const ReaderStyle &style, int width)
{
    VMK_ASSERT_UI_THREAD();
    const quint64 job = ++_job;
    const quint64 generation = _generation;
    // Estimates of another book's rows say nothing of these.
    if (_baseRows != rows.rows()) {
        _base.reset();
        _baseRows.reset();
    }
    Inputs inputs{style, width, rows.rows(), _base};
    auto work = [rows, inputs = std::move(inputs)](const RowWorkerLane::Ticket &ticket) {
        return RowHeights::work(ticket, rows, inputs);
    };
    auto *watcher = new QFutureWatcher<std::optional<Made>>(this);
    connect(watcher, &QFutureWatcher<std::optional<Made>>::finished, this,
            [this, watcher, job, generation, rows]() mutable {
                watcher->deleteLater();
                std::optional<Made> made;
                try {
                    made = finishedWorkerResult(watcher->future());
                } catch (const std::exception &error) {
                    // The rows keep their guessed heights; those on screen are measured.
                    diagnostic(vmkReader(), QStringLiteral("Failed to work out the rows' heights: ")
                                                + QString::fromUtf8(error.what()));
                    return;
                }
                if (!made)
                    return;
                // The estimates hold for the style and width they were made for,
                // whichever list of those rows is asked for next.
                if (generation == _generation) {
                    _base = std::move(made->base);
                    _baseRows = rows.rows();
                }
                if (job == _job)
                    _ready(std::move(rows), std::move(made->tree));
            });
    watcher->setFuture(_lane.post<Made>(std::move(work)));
}
