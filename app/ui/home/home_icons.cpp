/*
 * Builds the home screen's icons by handing a drawing lambda and a colour to PaintedIcon::icon.
 * Each lambda draws in one fixed coordinate space, roughly 2 to 21 on each axis, with strokes from
 * PaintedIcon::stroke or fills in the given colour. Two helpers supply shared shapes: a filled
 * arrowhead and a cloud outline. Filled shapes built from overlapping parts are merged with
 * simplified() before they are drawn or cut.
 */
#include "ui/home/home_icons.h"

#include "ui/core/painted_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Fills a triangle whose tip points along angleDegrees; Qt's y axis points down, so 90 points down
// the screen. The base sits 4 units behind the tip and is 6 units wide: for angle 0 and tip (10,
// 10) the corners are (10, 10), (6, 13) and (6, 7). It leaves the pen off and the brush set.
void arrowHead(QPainter &painter, QPointF tip, qreal angleDegrees, const QColor &color)
{
    const qreal a = qDegreesToRadians(angleDegrees);
    const QPointF back(std::cos(a), std::sin(a));
    const QPointF side(-back.y(), back.x());
    QPolygonF head;
    head << tip << tip - back * 4 + side * 3 << tip - back * 4 - side * 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(head);
}

// Unites three circles and a rectangle that fills the gap between them down to the shared bottom
// edge at y 17. QPainterPath fills with the odd-even rule by default, so without simplified() the
// overlaps would show as holes.
QPainterPath cloud()
{
    QPainterPath path;
    path.addEllipse(QRectF(3, 9, 8, 8));
    path.addEllipse(QRectF(7, 5, 10, 10));
    path.addEllipse(QRectF(13, 9, 8, 8));
    path.addRect(QRectF(7, 12, 10, 5));
    return path.simplified();
}

}

QIcon HomeIcons::calendar(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            p.setPen(PaintedIcon::stroke(c));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
            p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
            p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
            p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col)
                    p.drawRect(QRectF(6.5 + col * 4, 12 + row * 4, 2.5, 2.5));
        },
        color);
}

QIcon HomeIcons::sync(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            p.setPen(PaintedIcon::stroke(c));
            p.setBrush(Qt::NoBrush);
            const QRectF ring(5, 5, 14, 14);
            // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock,
            // so the arcs cover 30 to 180 and 210 to 360 degrees and leave two 30-degree gaps.
            p.drawArc(ring, 30 * 16, 150 * 16);
            p.drawArc(ring, 210 * 16, 150 * 16);
            // Each tip lies on the ring inside one gap, and both heads point the same way round
            // it: down on the left, up on the right.
            arrowHead(p, QPointF(5.6, 14.5), 100, c);
            arrowHead(p, QPointF(18.4, 9.5), -80, c);
        },
        color);
}

QIcon HomeIcons::cloudDownload(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            // The arrow is cut out of the cloud, so the icon shows on any background.
            QPainterPath shaft;
            shaft.moveTo(12, 8.5);
            shaft.lineTo(12, 14);
            QPainterPathStroker stroker;
            stroker.setWidth(2);
            stroker.setCapStyle(Qt::RoundCap);
            QPainterPath arrow = stroker.createStroke(shaft);
            QPolygonF head;
            head << QPointF(12, 16.5) << QPointF(8.8, 13) << QPointF(15.2, 13);
            arrow.addPolygon(head);
            arrow.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // The stroked shaft and the head overlap, so they are merged before the cut. The
            // arrow's lowest point, 16.5, stays above the cloud's bottom at 17, so the cut is a
            // hole inside the cloud.
            p.drawPath(cloud().subtracted(arrow.simplified()));
        },
        color);
}

QIcon HomeIcons::downloadDone(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            p.setPen(PaintedIcon::stroke(c, 2.4));
            p.setBrush(Qt::NoBrush);
            QPolygonF check;
            check << QPointF(6, 10.5) << QPointF(10, 14.5) << QPointF(18, 6.5);
            p.drawPolyline(check);
            p.drawLine(QPointF(5.5, 19), QPointF(18.5, 19));
        },
        color);
}

QIcon HomeIcons::fullscreen(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            p.setPen(PaintedIcon::stroke(c));
            p.setBrush(Qt::NoBrush);
            // Draws one bracket as an open polyline through three points, with b as its elbow;
            // here the elbows sit on the outer corners at 5 and 19.
            const auto corner = [&](QPointF a, QPointF b, QPointF d) {
                QPolygonF line;
                line << a << b << d;
                p.drawPolyline(line);
            };
            corner(QPointF(5, 9.5), QPointF(5, 5), QPointF(9.5, 5));
            corner(QPointF(14.5, 5), QPointF(19, 5), QPointF(19, 9.5));
            corner(QPointF(19, 14.5), QPointF(19, 19), QPointF(14.5, 19));
            corner(QPointF(9.5, 19), QPointF(5, 19), QPointF(5, 14.5));
        },
        color);
}

QIcon HomeIcons::fullscreenExit(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            p.setPen(PaintedIcon::stroke(c));
            p.setBrush(Qt::NoBrush);
            // Same bracket as in fullscreen, but the elbows sit at the inner points 9 and 15.
            const auto corner = [&](QPointF a, QPointF b, QPointF d) {
                QPolygonF line;
                line << a << b << d;
                p.drawPolyline(line);
            };
            corner(QPointF(5, 9), QPointF(9, 9), QPointF(9, 5));
            corner(QPointF(15, 5), QPointF(15, 9), QPointF(19, 9));
            corner(QPointF(19, 15), QPointF(15, 15), QPointF(15, 19));
            corner(QPointF(9, 19), QPointF(9, 15), QPointF(5, 15));
        },
        color);
}

QIcon HomeIcons::settings(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            QPainterPath gear;
            const QPointF centre(12, 12);
            // Each tooth is the same 4 by 5 rounded rectangle above the centre, turned by tooth ×
            // 45 degrees; translating, rotating and translating back makes the turn pivot on (12,
            // 12) rather than on the origin.
            for (int tooth = 0; tooth < 8; ++tooth) {
                QPainterPath t;
                t.addRoundedRect(QRectF(10, 2.5, 4, 5), 1, 1);
                QTransform turn;
                turn.translate(centre.x(), centre.y());
                turn.rotate(tooth * 45);
                turn.translate(-centre.x(), -centre.y());
                gear.addPath(turn.map(t));
            }
            // The body reaches up to y 5 and each tooth's lower edge is at 7.5, so teeth and body
            // overlap; simplified() unites them into one outline before the hole is cut.
            gear.addEllipse(centre, 7, 7);
            gear = gear.simplified();
            QPainterPath hole;
            hole.addEllipse(centre, 3, 3);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPath(gear.subtracted(hole));
        },
        color);
}

QIcon HomeIcons::chevron(const QColor &color, Qt::ArrowType direction)
{
    // Every direction other than Qt::RightArrow draws the left-pointing shape.
    const bool right = direction == Qt::RightArrow;
    return PaintedIcon::icon(
        [right](QPainter &p, const QColor &c) {
            p.setPen(PaintedIcon::stroke(c, 2.2));
            p.setBrush(Qt::NoBrush);
            QPolygonF line;
            if (right)
                line << QPointF(9.5, 6) << QPointF(15.5, 12) << QPointF(9.5, 18);
            else
                line << QPointF(14.5, 6) << QPointF(8.5, 12) << QPointF(14.5, 18);
            p.drawPolyline(line);
        },
        color);
}
