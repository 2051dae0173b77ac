#pragma once

#include "ui/book_viewer/book_rows.h"
#include "ui/book_viewer/item_position.h"
#include "ui/book_viewer/page_line.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/book_viewer/row_height_tree.h"
#include "ui/book_viewer/row_heights.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>
#include <optional>

class RowLayout;

// The reader's list of rows, virtualised: only the rows near the viewport are
// laid out (a small cache of them), every other row has an estimated height,
// and a Fenwick tree of the heights turns rows into offsets and back. The
// estimates and the tree are made on the row worker (RowHeights) from the
// lengths of the texts, or by the job that filtered the rows, with them; until
// they arrive, new rows stand at one guessed height, so a change shows at once
// however long the book. The tree always holds the heights the rows are drawn
// with where they were measured. The position is a row and a pixel offset into
// it, not an absolute y, so new heights never move what is on screen, and a
// filter or font change keeps the row at the top; an animated jump's target is
// kept by the row's key. It also stands for the list controller (jump or
// animate to a row) and the visible-rows listener that the reader and its
// views share.
class BookListView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // Laid-out rows kept for painting: several screens' worth even of short rows
    // in a tall window, so that scrolling back and forth lays nothing out again.
    static constexpr int layoutCacheSize = 160;
    // Measured heights kept without their layouts.
    static constexpr int measuredKept = 2 * layoutCacheSize;
    // Presses held this long become long presses.
    static constexpr int longPressMs = 500;

    explicit BookListView(QWidget *parent = nullptr);
    ~BookListView() override;

    // New rows; the row at the top stays at the top when it is still among them
    // (else the next one that is). Rows keep their measured heights by key.
    void setRows(PageLines rows);
    // New settings to draw with, the top row kept. Settings that change the
    // rows' heights start a new generation of heights; the others (colours, the
    // headers' collapse marks) only draw the rows on screen anew.
    void setReaderStyle(const ReaderStyle &style);
    // Both at once, with the heights worked out with the rows when there are
    // some: taken when they were made for this style and width, else (the view
    // was resized or restyled meanwhile) the rows stand at the guess until
    // their own heights come, as after any change.
    void setContent(PageLines rows, const ReaderStyle &style, std::optional<RowHeights::Made> heights = {});
    // What a job that makes new rows of this list's book needs to work out
    // their heights for that style and the view's width; none while the view
    // has no width.
    std::optional<RowHeights::Inputs> heightsInputs(const ReaderStyle &style) const;
    const PageLines &rows() const { return _rows; }
    const ReaderStyle &readerStyle() const { return _style; }
    int count() const { return int(_rows.size()); }

    // The list controller: put a row at the top (the last rows stop at the bottom).
    void jumpTo(int index);
    // Scrolls there linearly over the duration; the target is recomputed on every
    // frame as rows get measured, and reached exactly at the end.
    void scrollTo(int index, int durationMs);
    // Moves the content by pixels (positive: towards the end).
    void scrollBy(qreal pixels);
    // A page turn: moves by pixels, then back to the first line of the top row
    // that the move left whole, so that every line of the page can be read. A
    // forward turn still goes forward (a row taller than the page has no whole
    // line to start from), and the last page ends with the book's last row. One
    // move on screen, not two.
    void turnPage(qreal pixels);
    bool isAnimating() const { return _animation.isActive(); }

    // The visible-rows listener: the rows on screen, top to bottom.
    const QList<ItemPosition> &visibleItems() const { return _visible; }
    // The row under a point of the viewport, or -1.
    int rowAt(const QPoint &viewportPosition) const;
    int anchorIndex() const { return _anchor; }
    int anchorOffset() const { return _anchorOffset; }

    // Presentation mode: the wheel and drags do not scroll (the wheel is passed
    // on as wheelTurned); the scroll bar keeps its place but does not move the
    // rows, so the width, and with it every row, stays the same in both modes.
    void setPresentationMode(bool presentation);
    bool presentationMode() const { return _presentation; }

    // How many rows have been laid out (for the benchmark and tests).
    int layoutCount() const { return _layoutCount; }
    // How many measured heights are kept (for tests).
    int measuredCount() const { return int(_measured.size()); }
    // How many jobs of heights ran on the worker (for tests and the benchmark).
    int heightsJobsRun() const { return _heightsPipeline->jobsRun(); }
    // Whether the heights of the rows shown are the worker's estimates (or
    // measured), rather than the guess they start with.
    bool heightsEstimated() const { return !_heights.isUniform() || _rows.isEmpty(); }
    // Lays out the rows on screen now (normally done on every change).
    void relayout();

Q_SIGNALS:
    void visibleItemsChanged(const QList<ItemPosition> &positions);
    // Primary or secondary button down on a row.
    void rowPressed(int index, const QPoint &globalPosition, Qt::MouseButton button);
    // A primary press released on its row before it became a long press.
    void rowTapped(int index, const QPoint &globalPosition);
    // A primary press that ended or moved away before it became a long press.
    void rowPressEnded(int index, const QPoint &globalPosition);
    void rowLongPressed(int index, const QPoint &globalPosition);
    // Secondary button released.
    void rowContextMenuRequested(int index, const QPoint &globalPosition);
    // The worker's heights of the rows are in.
    void heightsChanged();
    // A drag step of at least 2 px to the left without vertical movement.
    void leftSwipe();
    // A wheel step in presentation mode: the vertical delta in the sense of the
    // content (positive: towards the end).
    void wheelTurned(int delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The row laid out (from the cache when it is there), its height measured.
    const RowLayout *layoutOf(int index);
    int measuredHeight(int index);
    void keepInTree(int index, int height);
    // Every row at the guessed height of the style (but those measured on
    // screen), and the worker asked for the estimates.
    void reestimate();
    void applyHeights(PageLines rows, RowHeightTree tree);
    // Heights made with the rows, when they hold for the style and width.
    bool takeHeights(std::optional<RowHeights::Made> heights);
    // The measured heights of the rows shown into the tree.
    void takeMeasured();
    // After new rows or heights during an animated jump: the rest of it from here.
    void rebaseAnimation();
    // New rows without laying anything out; true when the top row is among them.
    bool replaceRows(PageLines rows);
    // Takes the style and drops what was laid out with the old one; returns the
    // top row's height before, to keep the place inside it in proportion.
    int applyStyle(const ReaderStyle &style);
    // What the heights were worked out for changed: the measured heights and
    // the estimates of every row go.
    void newGeneration();
    void keepAnchorProportion(int oldHeight);
    void setAbsolutePosition(qint64 offset);
    qint64 absolutePosition() const;
    // The position moved by pixels, without showing it yet.
    void moveBy(qint64 pixels);
    // relayout() after a change of position only, from the old one.
    void relayoutMoved(int oldAnchor, int oldOffset);
    // How far the rows on screen moved down since the position was that one,
    // by the heights they are drawn with; none when it was more than a screen.
    std::optional<qint64> shiftSince(int oldAnchor, int oldOffset);
    // Everything on screen is painted again at the next paint.
    void repaintAll();
    void normalise();
    void clampToEnd();
    // Whether the last row ends inside a view of that height, as the rows stand.
    bool showsTheEnd(int viewHeight);
    void updateVisible();
    void syncScrollBar();
    void animationStep();
    void longPressTimeout();

    // The layout key of a row: a row with and without its role label is laid
    // out twice.
    int layoutKey(int index) const { return _rows.key(index) * 2 + (_rows.showRole(index) ? 1 : 0); }
    void setMeasured(int layoutKey, int height);

    PageLines _rows;
    ReaderStyle _style;
    int _width = 0;
    RowHeightTree _heights;
    // The worker's heights of the rows, for the current style and width.
    RowHeights *_heightsPipeline = nullptr;
    // Heights measured for the current style and width, by layout key: the
    // rows laid out last, a few screens of them, so that scrolling back or a
    // new filter finds them without laying them out again.
    QCache<int, int> _measured;
    // Heights that came while the scroll bar was held: taken when it is let go,
    // so that the handle does not jump under the hand.
    std::function<void()> _heldHeights;
    QCache<int, RowLayout> _layouts;
    int _layoutCount = 0;

    int _anchor = 0;
    int _anchorOffset = 0;
    QList<ItemPosition> _visible;
    // The viewport's height when the position was last settled.
    int _shownHeight = 0;
    bool _presentation = false;
    bool _syncingScrollBar = false;
    // Set from any change on screen until it is painted: pixels are moved only
    // when the picture on screen is whole, so no band is shown from before the
    // last move.
    bool _paintPending = false;

    QTimer _animation;
    QElapsedTimer _animationClock;
    int _animationTarget = 0;
    int _animationDuration = 0;
    qint64 _animationStart = 0;

    struct Press
    {
        int index = -1;
        QPoint globalPosition;
        QPoint lastPosition;
        bool longPressed = false;
        bool ended = false;
        bool swiped = false;
    };
    std::optional<Press> _press;
    QTimer _longPress;
};
