#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>

#include <optional>

class BookView;
class QKeyEvent;

// The presentation view's handling of input: the rows cannot be dragged or
// wheeled; presses at the sides and the page keys turn whole pages, a press in
// the middle shows or hides the top bar (on a header: collapses its section),
// the wheel turns a page per step. Horizontal positions are taken in the view's
// own coordinates, which start at its left edge.
class BookViewHorizontal final : public QObject
{
    Q_OBJECT

public:
    explicit BookViewHorizontal(BookView *view);

    void setActive(bool active);
    bool isActive() const { return _active; }
    // Gives the list the keyboard focus while this view is active and shown (the
    // reader hands it back when its drawer or panel closes).
    void takeFocus();

    // The view's size, recorded at every layout; absent before the first.
    std::optional<double> viewWidth;
    std::optional<double> viewHeight;
    // Global coordinates of where the last press on a row began.
    std::optional<QPoint> tapPosition;

    const double nextPageZone = 0.66;
    const double previousPageZone = 0.34;
    const QList<int> nextPageKeys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Space};
    const QList<int> previousPageKeys{Qt::Key_Up, Qt::Key_Left};

    void _goToNextPage();
    void _goToPreviousPage();
    // One page forward or back, ending where the top row's lines are whole.
    void turnPage(bool forward);
    // The pixels one page moves (negative backwards); absent with nothing on
    // screen or before the first layout.
    std::optional<double> pageStep(bool forward) const;
    // One page from the leading edge a of the first row on screen and the
    // trailing edge b of the last (fractions of the height): the height less one
    // line and the part of a line that (a + b) x height leaves over, so the last
    // line of a page shows again at the top of the next one.
    static double pageStepFor(double a, double b, double height, double fontSize, bool forward);

    // x in the view's coordinates.
    void _checkNavigation(double x, const QPoint &globalPosition);
    void _checkMenuToggle();
    void _checkHeaderNavigation(double x, const QPoint &globalPosition, std::optional<qint64> sectionId);
    // True when the key was one of the page keys (repeats count as handled).
    bool _handleKeyPress(QKeyEvent *event);
    // The page keys' own releases: a key turns a page again only after its release.
    bool handleKeyRelease(QKeyEvent *event);
    // Delta in the sense of the content: positive towards the end.
    void _handlePointerSignal(int verticalDelta);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recordSize();
    void focusChanged(QWidget *old, QWidget *now);
    void rowPressed(int index, const QPoint &globalPosition, Qt::MouseButton button);
    void rowPressEnded(int index, const QPoint &globalPosition);
    void openMenu(int index, const QPoint &globalPosition);
    double localX(const QPoint &globalPosition) const;

    BookView *_view = nullptr;
    bool _active = false;
    // The page keys that are down, and when each page key was last released
    // (event time, else the time it was handled).
    QSet<int> _keysDown;
    QHash<int, qint64> _keyReleasedAt;
    QElapsedTimer _clock;
};
