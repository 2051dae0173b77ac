/*
 * Turns upward wheel travel on watched areas into a pull that fills a ring, and a full pull into a
 * refresh request. Two single-shot timers share the state: _springBack drops a pull that stops
 * short, and _linger holds the spinning ring until it has shown for minimumSpinMs. eventFilter
 * adds wheel deltas to _pull and shows the fill through showPull. At pullDistance it calls
 * setRefreshing(true) and emits refreshRequested. setRefreshing(false) ends the spin through
 * finish, at once or after the linger. Resizes and new children of the overlay re-centre the disc
 * through place.
 */
#include "ui/home/refresh_indicator.h"

#include "ui/core/app_theme.h"
#include "ui/core/circular_progress_indicator.h"

#include <QEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// Wheel travel that stops short is dropped after this long without more of it.
constexpr int springBackMs = 350;
// Gap between the overlay's top edge and the disc, used by place.
constexpr int topInset = 12;
// Inset of the ring on each side of the disc: with a diameter of 40 the ring is 40 - 2 * 9 = 22
// pixels square.
constexpr int ringInset = 9;
}

RefreshIndicator::RefreshIndicator(QWidget *overlay)
    : QWidget(overlay)
    , _ring(new CircularProgressIndicator(this))
{
    setObjectName(QStringLiteral("refreshIndicator"));
    // Mouse events go to the content under the disc; the pull is read through the event filters on
    // the watched areas instead.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(diameter, diameter);
    _ring->setObjectName(QStringLiteral("refreshIndicatorRing"));
    _ring->setStrokeWidth(strokeWidth);
    _ring->setGeometry(ringInset, ringInset, diameter - 2 * ringInset, diameter - 2 * ringInset);
    _springBack.setSingleShot(true);
    _springBack.setInterval(springBackMs);
    // On spring-back the pull is dropped, but a ring that is spinning for a refresh stays shown.
    connect(&_springBack, &QTimer::timeout, this, [this] {
        _pull = 0;
        if (!_refreshing)
            hide();
    });
    _linger.setSingleShot(true);
    connect(&_linger, &QTimer::timeout, this, &RefreshIndicator::finish);
    // Filtering the overlay lets its resizes and added children re-place the disc.
    overlay->installEventFilter(this);
    applyColors();
    hide();
}

void RefreshIndicator::watch(QWidget *area, std::function<bool()> atTop)
{
    area->installEventFilter(this);
    // A QPointer turns null when its area is destroyed, so a dead area never matches a watched
    // object again.
    _areas.append({QPointer<QWidget>(area), std::move(atTop)});
}

qreal RefreshIndicator::pullProgress() const
{
    // For example, a _pull of 120 gives 0.5, and any overshoot past 240 stays at 1.
    return std::clamp(qreal(_pull) / pullDistance, 0.0, 1.0);
}

void RefreshIndicator::setRefreshing(bool refreshing)
{
    if (refreshing) {
        _linger.stop();
        _springBack.stop();
        _pull = 0;
        // The spin clock starts only on the first call, so a repeated start does not lengthen the
        // minimum showing time.
        if (!_refreshing)
            _spinning.start();
        _refreshing = true;
        _ring->setValue(std::nullopt);
        place();
        show();
        raise();
        return;
    }
    // Ending a refresh that is not running does nothing.
    if (!_refreshing)
        return;
    // An invalid spin clock counts as having shown long enough. Ending after 150 ms starts the
    // linger for 400 - 150 = 250 ms.
    const qint64 shown = _spinning.isValid() ? _spinning.elapsed() : minimumSpinMs;
    if (shown >= minimumSpinMs)
        finish();
    else
        _linger.start(int(minimumSpinMs - shown));
}

void RefreshIndicator::finish()
{
    _linger.stop();
    _refreshing = false;
    _spinning.invalidate();
    hide();
}

void RefreshIndicator::showPull()
{
    _ring->setValue(pullProgress());
    place();
    show();
    raise();
}

void RefreshIndicator::place()
{
    if (QWidget *overlay = parentWidget())
        move((overlay->width() - width()) / 2, topInset);
}

bool RefreshIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)
            place();
        // Overlay events are only observed, never consumed.
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::Wheel)
        return QWidget::eventFilter(watched, event);
    for (const auto &[area, atTop] : std::as_const(_areas)) {
        if (area != watched)
            continue;
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int delta = wheel->angleDelta().y();
        // A positive y delta turns the wheel up. When atTop is empty, the area counts as always at
        // the top.
        if (delta > 0 && (!atTop || atTop())) {
            // Nothing above to scroll to: the wheel pulls instead.
            wheel->accept();
            // While a refresh runs, the wheel is swallowed without adding to the pull.
            if (_refreshing)
                return true;
            _pull += delta;
            // Each notch restarts the spring-back, so a pull lasts only while notches keep coming
            // within 350 ms. Two notches of 120 reach 240.
            _springBack.start();
            if (_pull >= pullDistance) {
                setRefreshing(true);
                Q_EMIT refreshRequested();
            } else {
                showPull();
            }
            return true;
        }
        // Turning down cancels a pull, and the event still goes on to the area so it scrolls.
        if (delta < 0 && _pull > 0) {
            _pull = 0;
            _springBack.stop();
            if (!_refreshing)
                hide();
        }
        // Only the first matching area is handled.
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void RefreshIndicator::applyColors()
{
    _ring->setValueColor(QColor::fromRgba(AppTheme::current().primary));
    update();
}

void RefreshIndicator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (_scheme.changedBy(event))
        applyColors();
}

void RefreshIndicator::paintEvent(QPaintEvent *)
{
    // A disc of the surface colour lifted off the content by a hairline, as the
    // ring must show over tiles of any colour.
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(scheme.outlineVariant), 1));
    painter.setBrush(QColor::fromRgba(scheme.surface));
    // The half-pixel inset keeps the 1-pixel outline inside the widget's bounds.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
