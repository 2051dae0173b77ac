#include "ui/book_viewer/book_list_view.h"

#include "ui/book_viewer/row_layout.h"
#include "ui/book_viewer/ui_thread.h"

#include <QApplication>
#include <QVarLengthArray>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace {

constexpr int animationFrameMs = 16;

// Settings alike in everything that decides a row's height.
bool sameHeights(const ReaderStyle &a, const ReaderStyle &b)
{
    if (a.languages.size() != b.languages.size())
        return false;
    for (qsizetype i = 0; i < a.languages.size(); ++i) {
        if (a.languages.at(i).langKey() != b.languages.at(i).langKey())
            return false;
    }
    return a.mainLanguage.langKey() == b.mainLanguage.langKey() && a.fontSize == b.fontSize
        && a.showLanguageDivider == b.showLanguageDivider && a.collapseMissingColumns == b.collapseMissingColumns
        && a.roleLabelsShown() == b.roleLabelsShown() && a.roleLabels == b.roleLabels;
}

// Settings that draw the lines alike (the headers' collapse marks aside).
bool sameLines(const ReaderStyle &a, const ReaderStyle &b)
{
    return sameHeights(a, b) && a.colors == b.colors;
}

} // namespace

BookListView::BookListView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , _heightsPipeline(new RowHeights(
          [this](PageLines rows, RowHeightTree tree) { applyHeights(std::move(rows), std::move(tree)); }, this))
    , _measured(measuredKept)
    , _layouts(layoutCacheSize)
{
    setFrameShape(QFrame::NoFrame);
    // Always there, so that no row is laid out for two widths as the bar comes and goes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    _width = viewport()->width();
    _animation.setInterval(animationFrameMs);
    connect(&_animation, &QTimer::timeout, this, &BookListView::animationStep);
    _longPress.setSingleShot(true);
    _longPress.setInterval(longPressMs);
    connect(&_longPress, &QTimer::timeout, this, &BookListView::longPressTimeout);
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        if (std::function<void()> held = std::exchange(_heldHeights, {}))
            held();
    });
}

BookListView::~BookListView() = default;

void BookListView::setRows(PageLines rows)
{
    replaceRows(std::move(rows));
    reestimate();
    relayout();
    rebaseAnimation();
}

bool BookListView::replaceRows(PageLines rows)
{
    std::optional<int> anchorKey;
    if (_anchor >= 0 && _anchor < _rows.size())
        anchorKey = _rows.key(_anchor);
    const std::optional<int> targetKey = isAnimating() ? std::optional<int>(_rows.key(_animationTarget)) : std::nullopt;
    // Keys name rows only among the rows of one list: what was laid out or
    // measured for another one says nothing of these.
    if (_rows.rows() != rows.rows())
        newGeneration();
    _rows = std::move(rows);
    // An animated jump goes on to the row it was asked for, wherever that row
    // is among the new rows (or the next one still shown).
    if (targetKey && !_rows.isEmpty()) {
        const qsizetype target = _rows.indexOfKey(*targetKey);
        _animationTarget = int(std::clamp<qsizetype>(
            target >= 0 ? target : _rows.keysAscending() ? _rows.firstIndexFrom(*targetKey) : 0, 0, _rows.size() - 1));
    } else if (targetKey) {
        _animation.stop();
    }
    if (!anchorKey)
        return false;
    const qsizetype found = _rows.indexOfKey(*anchorKey);
    if (found >= 0) {
        _anchor = int(found);
        return true;
    }
    // The top row was filtered away: the next row that is still shown.
    _anchor = int(_rows.keysAscending() ? _rows.firstIndexFrom(*anchorKey) : 0);
    _anchorOffset = 0;
    return false;
}

void BookListView::setMeasured(int layoutKey, int height)
{
    if (layoutKey < 0)
        return;
    if (const int *known = _measured.object(layoutKey)) {
        if (*known == height)
            return;
        _measured.remove(layoutKey);
    }
    _measured.insert(layoutKey, new int(height));
}

void BookListView::newGeneration()
{
    _measured.clear();
    _heightsPipeline->forgetEstimates();
    _layouts.clear();
}

int BookListView::applyStyle(const ReaderStyle &style)
{
    const int oldHeight = _anchor < count() ? _heights.height(_anchor) : 0;
    if (!sameHeights(style, _style)) {
        newGeneration();
    } else if (!sameLines(style, _style)) {
        _layouts.clear();
    } else if (style.collapsedSections != _style.collapsedSections || style.bookId != _style.bookId) {
        // A section collapsed or expanded: only the headers draw anything of it.
        for (const int key : _layouts.keys()) {
            const qsizetype index = _rows.indexOfKey(key / 2);
            if (index < 0 || _rows.isHeader(index))
                _layouts.remove(key);
        }
    }
    _style = style;
    return oldHeight;
}

void BookListView::keepAnchorProportion(int oldHeight)
{
    // The same place inside the top row, in proportion to its new height.
    if (oldHeight > 0 && _anchor < count())
        _anchorOffset = int(qint64(_anchorOffset) * measuredHeight(_anchor) / oldHeight);
}

void BookListView::setReaderStyle(const ReaderStyle &style)
{
    const bool heightsChange = !sameHeights(style, _style);
    const int oldHeight = applyStyle(style);
    if (heightsChange) {
        reestimate();
        keepAnchorProportion(oldHeight);
    }
    relayout();
    if (heightsChange)
        rebaseAnimation();
}

void BookListView::setContent(PageLines rows, const ReaderStyle &style, std::optional<RowHeights::Made> heights)
{
    const int oldHeight = applyStyle(style);
    const bool anchorKept = replaceRows(std::move(rows));
    const bool heightsTaken = takeHeights(std::move(heights));
    if (!heightsTaken)
        reestimate();
    if (anchorKept)
        keepAnchorProportion(oldHeight);
    relayout();
    rebaseAnimation();
    if (heightsTaken)
        Q_EMIT heightsChanged();
}

std::optional<RowHeights::Inputs> BookListView::heightsInputs(const ReaderStyle &style) const
{
    if (_width <= 0)
        return std::nullopt;
    return _heightsPipeline->inputs(style, _width, sameHeights(style, _style));
}

bool BookListView::takeHeights(std::optional<RowHeights::Made> heights)
{
    // Heights of another width or style would put the rows where they are
    // not drawn.
    if (!heights || _rows.isEmpty() || heights->width != _width || !sameHeights(heights->style, _style)
        || heights->baseRows != _rows.rows() || heights->tree.size() != _rows.size())
        return false;
    _heightsPipeline->adopt(*heights);
    _heights = std::move(heights->tree);
    _heldHeights = {};
    // What was measured with this style and width, before the job or meanwhile.
    takeMeasured();
    return true;
}

void BookListView::rebaseAnimation()
{
    if (!isAnimating())
        return;
    // Offsets of the old rows or heights mean nothing now: the rest of the
    // way goes from where the view stands, in the time that is left.
    _animationDuration = qMax(1, _animationDuration - int(_animationClock.elapsed()));
    _animationStart = absolutePosition();
    _animationClock.start();
}

void BookListView::reestimate()
{
    // Until the worker's heights come, every row stands at a plain guess; the
    // rows on screen are measured when they are laid out, so nothing visible
    // waits for them, and the position, a row and an offset, does not move
    // when they come.
    const std::vector<int> typical(std::size_t(_style.languages.size()), 60);
    _heights.reset(int(_rows.size()), RowLayout::Estimate(_style, _width).height(false, false, typical.data()));
    takeMeasured();
    _heldHeights = {};
    if (_rows.isEmpty() || _width <= 0) {
        _heightsPipeline->drop();
        return;
    }
    _heightsPipeline->request(_rows, _style, _width);
}

void BookListView::takeMeasured()
{
    // A handful of screens of rows: found by a binary search each.
    for (const int key : _measured.keys()) {
        const qsizetype index = _rows.indexOfKey(key / 2);
        if (index >= 0 && layoutKey(int(index)) == key)
            keepInTree(int(index), *_measured.object(key));
    }
}

void BookListView::applyHeights(PageLines rows, RowHeightTree tree)
{
    // Only the heights of the rows shown are taken (the pipeline hands over
    // the latest request's alone).
    if (rows.rows() != _rows.rows() || tree.size() != _rows.size())
        return;
    if (verticalScrollBar()->isSliderDown()) {
        _heldHeights = [this, rows = std::move(rows), tree = std::move(tree)]() mutable {
            applyHeights(std::move(rows), std::move(tree));
        };
        return;
    }
    _heights = std::move(tree);
    // What was measured, before the job or while the worker was at it.
    takeMeasured();
    // The position is a row and an offset into it: new heights of other rows
    // move nothing on screen, only the scroll bar's range and place.
    syncScrollBar();
    Q_EMIT heightsChanged();
}

void BookListView::keepInTree(int index, int height)
{
    if (_heights.height(index) != height)
        _heights.setHeight(index, height);
}

const RowLayout *BookListView::layoutOf(int index)
{
    VMK_ASSERT_UI_THREAD();
    const int key = layoutKey(index);
    if (RowLayout *cached = _layouts.object(key)) {
        keepInTree(index, cached->height());
        return cached;
    }
    auto *layout = new RowLayout(_rows.view(index), _style, _width);
    ++_layoutCount;
    setMeasured(key, layout->height());
    _heights.setHeight(index, layout->height());
    _layouts.insert(key, layout);
    return layout;
}

int BookListView::measuredHeight(int index)
{
    const int key = layoutKey(index);
    // The tree takes every height the view goes by, so that the offsets it
    // gives are those of the rows as they are drawn.
    if (const RowLayout *cached = _layouts.object(key)) {
        keepInTree(index, cached->height());
        return cached->height();
    }
    // Measured before with these settings: the height without laying it out again.
    if (const int *known = _measured.object(key)) {
        keepInTree(index, *known);
        return *known;
    }
    return layoutOf(index)->height();
}

qint64 BookListView::absolutePosition() const
{
    if (_rows.isEmpty())
        return 0;
    return _heights.offsetOf(_anchor) + _anchorOffset;
}

void BookListView::setAbsolutePosition(qint64 offset)
{
    if (_rows.isEmpty()) {
        _anchor = 0;
        _anchorOffset = 0;
        return;
    }
    offset = qMax<qint64>(0, offset);
    _anchor = _heights.rowAt(offset);
    _anchorOffset = int(qMin<qint64>(offset - _heights.offsetOf(_anchor), INT_MAX));
}

void BookListView::normalise()
{
    const int n = count();
    if (n == 0) {
        _anchor = 0;
        _anchorOffset = 0;
        return;
    }
    _anchor = std::clamp(_anchor, 0, n - 1);
    while (_anchorOffset < 0 && _anchor > 0) {
        --_anchor;
        _anchorOffset += measuredHeight(_anchor);
    }
    if (_anchorOffset < 0)
        _anchorOffset = 0;
    while (_anchor < n - 1 && _anchorOffset >= measuredHeight(_anchor)) {
        _anchorOffset -= measuredHeight(_anchor);
        ++_anchor;
    }
}

void BookListView::clampToEnd()
{
    const int viewHeight = viewport()->height();
    const int n = count();
    if (n == 0 || viewHeight <= 0)
        return;
    qint64 y = -_anchorOffset;
    for (int i = _anchor; i < n && y < viewHeight; ++i)
        y += measuredHeight(i);
    qint64 space = viewHeight - y;
    // Empty space under the last row: move up until the last row sits at the
    // bottom, or the first at the top.
    while (space > 0) {
        if (_anchorOffset >= space) {
            _anchorOffset -= int(space);
            break;
        }
        space -= _anchorOffset;
        _anchorOffset = 0;
        if (_anchor == 0)
            break;
        --_anchor;
        _anchorOffset = measuredHeight(_anchor);
    }
}

void BookListView::updateVisible()
{
    QList<ItemPosition> visible;
    const qreal viewHeight = qMax(1, viewport()->height());
    qint64 y = -_anchorOffset;
    for (int i = _anchor; i < count() && y < viewHeight; ++i) {
        const int height = measuredHeight(i);
        visible.append({i, qreal(y) / viewHeight, qreal(y + height) / viewHeight});
        y += height;
    }
    if (visible != _visible) {
        _visible = visible;
        Q_EMIT visibleItemsChanged(_visible);
    }
}

void BookListView::syncScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    _syncingScrollBar = true;
    bar->setRange(0, int(std::clamp<qint64>(_heights.total() - viewHeight, 0, INT_MAX)));
    bar->setPageStep(viewHeight);
    bar->setSingleStep(qMax(1, qRound(_style.fontSize * 3)));
    bar->setValue(int(qMin<qint64>(absolutePosition(), INT_MAX)));
    _syncingScrollBar = false;
}

void BookListView::relayoutMoved(int oldAnchor, int oldOffset)
{
    normalise();
    clampToEnd();
    _shownHeight = viewport()->height();
    updateVisible();
    syncScrollBar();
    // Only the position changed (same rows, same layouts): the pixels on screen
    // are still right, just shifted, so move them and paint the strip that comes
    // into view. How far is walked over the heights the rows are drawn with,
    // never read from estimates, which may stand for rows on screen.
    if (const std::optional<qint64> shift = shiftSince(oldAnchor, oldOffset)) {
        if (*shift == 0)
            return;
        // A second move before the first is painted would shift a strip that is
        // still waiting for its paint along with the rest: paint it all instead.
        if (!_paintPending && qAbs(*shift) < viewport()->height()) {
            _paintPending = true;
            viewport()->scroll(0, int(*shift));
            return;
        }
    }
    repaintAll();
}

std::optional<qint64> BookListView::shiftSince(int oldAnchor, int oldOffset)
{
    if (oldAnchor < 0 || oldAnchor >= count())
        return std::nullopt;
    // The old top row's top, from the new one's: only rows within a screen of
    // each other are walked; any further and everything is painted anyway.
    const qint64 limit = viewport()->height();
    qint64 between = 0;
    for (int i = qMin(oldAnchor, _anchor); i < qMax(oldAnchor, _anchor); ++i) {
        between += measuredHeight(i);
        if (between > limit + qMax(oldOffset, _anchorOffset))
            return std::nullopt;
    }
    const qint64 oldTopNow = (oldAnchor >= _anchor ? between : -between) - _anchorOffset;
    return oldTopNow + oldOffset;
}

void BookListView::repaintAll()
{
    _paintPending = true;
    viewport()->update();
}

void BookListView::relayout()
{
    normalise();
    clampToEnd();
    _shownHeight = viewport()->height();
    updateVisible();
    syncScrollBar();
    repaintAll();
}

void BookListView::jumpTo(int index)
{
    _animation.stop();
    if (_rows.isEmpty())
        return;
    const int oldAnchor = _anchor;
    const int oldOffset = _anchorOffset;
    _anchor = std::clamp(index, 0, count() - 1);
    _anchorOffset = 0;
    relayoutMoved(oldAnchor, oldOffset);
}

void BookListView::scrollTo(int index, int durationMs)
{
    if (_rows.isEmpty())
        return;
    index = std::clamp(index, 0, count() - 1);
    if (durationMs <= 0) {
        jumpTo(index);
        return;
    }
    _animationTarget = index;
    _animationDuration = durationMs;
    // Far targets: jump to within two screens first, and animate only the rest.
    const qint64 target = _heights.offsetOf(index);
    const qint64 near = 2 * qint64(qMax(1, viewport()->height()));
    const qint64 current = absolutePosition();
    if (target - current > near)
        setAbsolutePosition(target - near);
    else if (current - target > near)
        setAbsolutePosition(target + near);
    relayout();
    _animationStart = absolutePosition();
    _animationClock.start();
    _animation.start();
}

void BookListView::animationStep()
{
    const qreal t = qreal(_animationClock.elapsed()) / qMax(1, _animationDuration);
    if (t >= 1) {
        jumpTo(_animationTarget);
        return;
    }
    const qint64 end =
        qMin(_heights.offsetOf(_animationTarget), qMax<qint64>(0, _heights.total() - viewport()->height()));
    const int oldAnchor = _anchor;
    const int oldOffset = _anchorOffset;
    setAbsolutePosition(_animationStart + qint64((end - _animationStart) * t));
    relayoutMoved(oldAnchor, oldOffset);
}

void BookListView::moveBy(qint64 pixels)
{
    // Short steps walk the rows and measure them; long ones go by the tree.
    if (qAbs(pixels) <= 4 * qint64(qMax(1, viewport()->height())))
        _anchorOffset += int(pixels);
    else
        setAbsolutePosition(absolutePosition() + pixels);
}

void BookListView::scrollBy(qreal pixels)
{
    if (_rows.isEmpty())
        return;
    const int oldAnchor = _anchor;
    const int oldOffset = _anchorOffset;
    moveBy(qRound64(pixels));
    relayoutMoved(oldAnchor, oldOffset);
}

void BookListView::turnPage(qreal pixels)
{
    if (_rows.isEmpty())
        return;
    const qint64 step = qRound64(pixels);
    const int oldAnchor = _anchor;
    const int oldOffset = _anchorOffset;
    moveBy(step);
    normalise();
    const QPair<int, int> unclamped(_anchor, _anchorOffset);
    clampToEnd();
    const bool atTheEnd = QPair<int, int>(_anchor, _anchorOffset) != unclamped;
    // The step rarely ends between two lines: the row at the top of the new
    // page is shown from its first line that is not cut. The last page shows
    // the end of the book instead, which stepping back would push out of sight.
    if (_anchorOffset > 0 && !atTheEnd) {
        const int back = qRound(_anchorOffset - layoutOf(_anchor)->lineTopAtOrAbove(_anchorOffset));
        if (back >= 1 && !(step > 0 && back >= step))
            _anchorOffset -= back;
    }
    relayoutMoved(oldAnchor, oldOffset);
}

int BookListView::rowAt(const QPoint &viewportPosition) const
{
    qint64 y = -_anchorOffset;
    const int viewHeight = viewport()->height();
    for (int i = _anchor; i < count() && y < viewHeight; ++i) {
        const int height = _heights.height(i);
        if (viewportPosition.y() >= y && viewportPosition.y() < y + height)
            return i;
        y += height;
    }
    return -1;
}

void BookListView::setPresentationMode(bool presentation)
{
    _presentation = presentation;
    verticalScrollBar()->setEnabled(!presentation);
}

void BookListView::paintEvent(QPaintEvent *)
{
    _paintPending = false;
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor::fromRgba(_style.partColor(Role::background)));
    const int viewHeight = viewport()->height();
    qint64 y = -_anchorOffset;
    for (int i = _anchor; i < count() && y < viewHeight; ++i) {
        const RowLayout *layout = layoutOf(i);
        layout->paint(painter, QPointF(0, qreal(y)));
        y += layout->height();
    }
}

bool BookListView::showsTheEnd(int viewHeight)
{
    const int n = count();
    if (n == 0 || viewHeight <= 0)
        return false;
    qint64 y = -_anchorOffset;
    int i = _anchor;
    for (; i < n && y <= viewHeight; ++i)
        y += measuredHeight(i);
    return i == n && y <= viewHeight;
}

void BookListView::resizeEvent(QResizeEvent *event)
{
    // A view that shows the end of the book keeps showing it when it gets
    // shorter (the top bar coming back over the last page): the rows that no
    // longer fit go out at the top, not the last line at the bottom. Judged with
    // the heights and the height the rows were last shown with.
    const bool keepEnd = viewport()->height() < _shownHeight && showsTheEnd(_shownHeight);
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != _width) {
        _width = viewport()->width();
        newGeneration();
        reestimate();
    }
    if (keepEnd) {
        // Just past the end: settling the position brings the last row to the bottom.
        _anchor = count() - 1;
        _anchorOffset = measuredHeight(_anchor);
    }
    relayout();
}

void BookListView::wheelEvent(QWheelEvent *event)
{
    const int delta = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y();
    event->accept();
    if (_presentation) {
        // Turning the wheel towards oneself moves towards the end.
        Q_EMIT wheelTurned(-delta);
        return;
    }
    if (delta == 0)
        return;
    const qreal pixels = !event->pixelDelta().isNull()
        ? qreal(delta)
        : delta / 120.0 * QApplication::wheelScrollLines() * _style.fontSize * 1.4;
    scrollBy(-pixels);
}

void BookListView::mousePressEvent(QMouseEvent *event)
{
    const int index = rowAt(event->position().toPoint());
    if (index < 0)
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (event->button() == Qt::LeftButton) {
        _press = Press{index, global, event->position().toPoint()};
        _longPress.start();
    }
    Q_EMIT rowPressed(index, global, event->button());
}

void BookListView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_press)
        return;
    const QPoint position = event->position().toPoint();
    const QPoint step = position - _press->lastPosition;
    _press->lastPosition = position;
    if (!_press->swiped && step.x() <= -2 && step.y() == 0) {
        _press->swiped = true;
        // The press is a gesture now: held on, it must not open the line menu
        // over the drawer it opened, where the menu would take the first tap.
        _longPress.stop();
        Q_EMIT leftSwipe();
    }
    const QPoint moved = event->globalPosition().toPoint() - _press->globalPosition;
    if (!_press->longPressed && !_press->ended && moved.manhattanLength() >= QApplication::startDragDistance()) {
        _longPress.stop();
        _press->ended = true;
        Q_EMIT rowPressEnded(_press->index, _press->globalPosition);
    }
}

void BookListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (event->button() == Qt::RightButton) {
        const int index = rowAt(event->position().toPoint());
        if (index >= 0)
            Q_EMIT rowContextMenuRequested(index, global);
        return;
    }
    if (event->button() != Qt::LeftButton || !_press)
        return;
    _longPress.stop();
    const Press press = *_press;
    _press.reset();
    if (!press.longPressed && !press.ended) {
        Q_EMIT rowTapped(press.index, press.globalPosition);
        Q_EMIT rowPressEnded(press.index, press.globalPosition);
    }
}

void BookListView::longPressTimeout()
{
    if (!_press || _press->ended)
        return;
    _press->longPressed = true;
    Q_EMIT rowLongPressed(_press->index, _press->globalPosition);
}

void BookListView::scrollContentsBy(int, int)
{
    if (_syncingScrollBar)
        return;
    if (_presentation) {
        syncScrollBar();
        return;
    }
    _animation.stop();
    const int oldAnchor = _anchor;
    const int oldOffset = _anchorOffset;
    const QScrollBar *bar = verticalScrollBar();
    if (bar->value() >= bar->maximum() && bar->maximum() > 0 && !_rows.isEmpty()) {
        // The bar's end is the book's end, whatever the estimates above it
        // add up to: just past the last row, which settling brings to the bottom.
        _anchor = count() - 1;
        _anchorOffset = measuredHeight(_anchor);
    } else {
        setAbsolutePosition(bar->value());
    }
    relayoutMoved(oldAnchor, oldOffset);
}
