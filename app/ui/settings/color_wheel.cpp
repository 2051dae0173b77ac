/*
 * Draws and drives an HSV colour picker: a conical hue ring with a saturation and value square
 * inside it, both placed from diameter and ringWidth. The colour is held as three fractions in
 * 0..1. setColor loads them, painting reads them and pointer events change them. A press chooses
 * the part being dragged from its position, and each move updates that part through follow and
 * emits colorChanging. A left release that ends a drag emits colorChangeEnded once.
 */
#include "ui/settings/color_wheel.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

ColorWheel::ColorWheel(const QColor &color, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::CrossCursor);
    setColor(color);
}

void ColorWheel::setColor(const QColor &color)
{
    const QColor hsv = color.toHsv();
    // Greys have no hue of their own: the ring keeps the one it has.
    if (hsv.hsvHueF() >= 0)
        _hue = hsv.hsvHueF();
    _saturation = hsv.hsvSaturationF();
    _value = hsv.valueF();
    update();
}

QPointF ColorWheel::center() const
{
    return {diameter / 2.0, diameter / 2.0};
}

QPointF ColorWheel::ringPoint(qreal hue) const
{
    // The radius to the middle of the ring: 190 / 2 - 16 / 2 = 87 pixels.
    const qreal radius = diameter / 2.0 - ringWidth / 2.0;
    // The hue fraction becomes radians, so 0.25 gives pi/2. With y negated below, that point is at
    // the top.
    const qreal angle = hue * 2 * std::numbers::pi;
    // Hue grows counter-clockwise from the right, as the ring is painted.
    return center() + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
}

QRectF ColorWheel::square() const
{
    // Inside the ring with a small gap, corners on the inner circle.
    const qreal inner = diameter / 2.0 - ringWidth - 4;
    // The half side of a square inscribed in the circle of radius inner. Here inner is 95 - 16 - 4
    // = 75, so half is about 53 and the square about 106 pixels wide.
    const qreal half = inner / std::numbers::sqrt2;
    return {center().x() - half, center().y() - half, 2 * half, 2 * half};
}

void ColorWheel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QConicalGradient hues(center(), 0);
    for (int step = 0; step <= 6; ++step)
        hues.setColorAt(step / 6.0, QColor::fromHsvF(std::fmod(step / 6.0, 1.0), 1, 1));
    QPainterPath ring;
    ring.addEllipse(QRectF(0, 0, diameter, diameter));
    // With the path's default odd-even fill, the inner circle is left unpainted and only the band
    // between the two circles is filled.
    ring.addEllipse(QRectF(ringWidth, ringWidth, diameter - 2 * ringWidth, diameter - 2 * ringWidth));
    painter.fillPath(ring, hues);

    const QRectF box = square();
    QLinearGradient saturation(box.topLeft(), box.topRight());
    saturation.setColorAt(0, Qt::white);
    saturation.setColorAt(1, QColor::fromHsvF(_hue, 1, 1));
    // Across the square, saturation rises from white on the left to the pure hue on the right.
    painter.fillRect(box, saturation);
    QLinearGradient brightness(box.topLeft(), box.bottomLeft());
    brightness.setColorAt(0, QColor(0, 0, 0, 0));
    brightness.setColorAt(1, Qt::black);
    // A transparent-to-black overlay darkens towards the bottom. The value therefore falls
    // downwards, which matches the marker's 1 - _value below.
    painter.fillRect(box, brightness);

    // Markers: white rings with a dark edge read on any colour.
    auto marker = [&painter](const QPointF &at, qreal radius) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 160), 3));
        painter.drawEllipse(at, radius, radius);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawEllipse(at, radius, radius);
    };
    marker(ringPoint(_hue), ringWidth / 2.0 - 1);
    marker(QPointF(box.left() + _saturation * box.width(), box.top() + (1 - _value) * box.height()), 5);
}

void ColorWheel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = event->position();
    const QPointF offset = point - center();
    const qreal distance = std::hypot(offset.x(), offset.y());
    // A press counts on the ring only within the band 79 to 95 pixels from the centre.
    if (distance <= diameter / 2.0 && distance >= diameter / 2.0 - ringWidth)
        _drag = Drag::ring;
    else if (square().contains(point))
        _drag = Drag::square;
    else
        _drag = Drag::none;
    // Called even when no part was hit; follow then returns without changing or emitting anything.
    follow(point);
}

void ColorWheel::mouseMoveEvent(QMouseEvent *event)
{
    follow(event->position());
}

void ColorWheel::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release that ends a real drag announces a colour, so a click outside both parts
    // emits nothing.
    if (event->button() != Qt::LeftButton || _drag == Drag::none)
        return;
    follow(event->position());
    _drag = Drag::none;
    emit colorChangeEnded(color());
}

void ColorWheel::follow(const QPointF &point)
{
    if (_drag == Drag::ring) {
        const QPointF offset = point - center();
        // Negating y gives a counter-clockwise angle, and dividing by 2π turns it into turns in
        // -0.5..0.5. Negative values are shifted into 0..1 next.
        qreal angle = std::atan2(-offset.y(), offset.x()) / (2 * std::numbers::pi);
        if (angle < 0)
            angle += 1;
        _hue = std::min<qreal>(angle, 1.0);
    } else if (_drag == Drag::square) {
        const QRectF box = square();
        // Clamping pins the colour to the square's edge when the pointer drags outside it.
        _saturation = std::clamp((point.x() - box.left()) / box.width(), 0.0, 1.0);
        _value = std::clamp(1 - (point.y() - box.top()) / box.height(), 0.0, 1.0);
    } else {
        return;
    }
    update();
    emit colorChanging(color());
}
