#pragma once

#include "ui/core/scheme_watch.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class CircularProgressIndicator;

// Pull to refresh, in the desktop's form: turning the wheel on past the top of an
// area pulls a ring down from the top edge, filling as the pull grows; a full
// pull asks for a refresh and the ring spins until the refresh has ended. It lies
// over the area it serves (the grid, or the empty screen that shows instead).
class RefreshIndicator final : public QWidget
{
    Q_OBJECT
public:
    // Wheel travel past the top that makes a full pull: two notches.
    static constexpr int pullDistance = 240;
    static constexpr qreal strokeWidth = 2.5;
    static constexpr int diameter = 40;
    // The shortest time the spinning ring shows, so a refresh that is answered at
    // once still shows that it ran.
    static constexpr int minimumSpinMs = 400;

    // The indicator lies over overlay, at the top of it, in the middle.
    explicit RefreshIndicator(QWidget *overlay);

    // Wheel events on area count as a pull while atTop says the area cannot scroll
    // up any further.
    void watch(QWidget *area, std::function<bool()> atTop);

    // The refresh has started (the ring spins) or ended (it goes once it has shown
    // for the shortest time).
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return _refreshing; }
    // How far the current pull has come, 0 to 1.
    qreal pullProgress() const;
    CircularProgressIndicator *ring() const { return _ring; }

    void applyColors();

Q_SIGNALS:
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place();
    void showPull();
    void finish();

    CircularProgressIndicator *_ring;
    QList<QPair<QPointer<QWidget>, std::function<bool()>>> _areas;
    int _pull = 0;
    bool _refreshing = false;
    // A pull that stops short springs back after a moment without wheel travel.
    QTimer _springBack;
    QTimer _linger;
    QElapsedTimer _spinning;
    SchemeWatch _scheme;
};
