/*
 * Draws a progress ring that either fills clockwise from the top to a fixed value or, with no
 * value, spins. The constructor sets up an animation that runs a phase from 0 to 1 every 1400 ms
 * and loops forever, and each step stores the phase and repaints. setValue, showEvent and
 * hideEvent all go through updateAnimation, so the spin runs only while there is no value and the
 * widget is visible.
 */
#include "ui/core/circular_progress_indicator.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

CircularProgressIndicator::CircularProgressIndicator(QWidget *parent)
    : QWidget(parent)
    , _spin(new QVariantAnimation(this))
{
    _spin->setStartValue(0.0);
    _spin->setEndValue(1.0);
    _spin->setDuration(1400);
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &phase) {
        _phase = phase.toReal();
        update();
    });
}

void CircularProgressIndicator::setValue(std::optional<double> value)
{
    // NaN or infinity becomes 0 before clamping, and 1.7 becomes 1, so painting never sees a value
    // outside 0 to 1.
    if (value)
        value = std::clamp(std::isfinite(*value) ? *value : 0.0, 0.0, 1.0);
    _value = value;
    updateAnimation();
    update();
}

void CircularProgressIndicator::setStrokeWidth(qreal width)
{
    _strokeWidth = width;
    update();
}

void CircularProgressIndicator::setValueColor(const QColor &color)
{
    _valueColor = color;
    update();
}

void CircularProgressIndicator::setTrackColor(const QColor &color)
{
    _trackColor = color;
    update();
}

void CircularProgressIndicator::updateAnimation()
{
    // A hidden indicator or one with a value stops the animation instead of repainting for
    // nothing.
    const bool spin = !_value && isVisible();
    if (spin && _spin->state() != QAbstractAnimation::Running)
        _spin->start();
    else if (!spin && _spin->state() == QAbstractAnimation::Running)
        _spin->stop();
}

void CircularProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateAnimation();
}

void CircularProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateAnimation();
}

void CircularProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the ring's path, so the stroke is taken off the side to keep it inside
    // the widget: a 36 by 36 widget with stroke 4 gets a 32 side. Nothing is drawn when the stroke
    // fills the widget.
    const qreal side = std::min(width(), height()) - _strokeWidth;
    if (side <= 0)
        return;
    const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    if (_trackColor.alpha() > 0) {
        painter.setPen(QPen(_trackColor, _strokeWidth));
        painter.drawEllipse(ring);
    }
    QPen pen(_valueColor, _strokeWidth);
    pen.setCapStyle(_value ? Qt::FlatCap : Qt::RoundCap);
    painter.setPen(pen);
    if (_value) {
        // Qt counts angles anticlockwise from three o'clock in 1/16 degrees.
        painter.drawArc(ring, 90 * 16, int(-*_value * 360 * 16));
    } else {
        // The head goes clockwise one full turn per phase, and the arc grows from 60 to 260
        // degrees and back. At phase 0.5 the start is -90 degrees and the span is -260 degrees.
        const int start = int(90 - _phase * 360) * 16;
        const int span = int(-(60 + 200 * std::sin(_phase * M_PI))) * 16;
        painter.drawArc(ring, start, span);
    }
}
