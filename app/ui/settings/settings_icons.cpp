/*
 * Each function hands PaintedIcon::icon a painting routine and the colour. The routines use
 * coordinates from 0 to 24 centred on (12, 12), outlining with PaintedIcon's stroke pen and
 * filling with the colour.
 */
#include "ui/settings/settings_icons.h"

#include "ui/core/painted_icon.h"

#include <QPainter>
#include <QPainterPath>

QIcon SettingsIcons::eye(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            QPainterPath lids;
            // The two curves share their ends. Controls at y 0.5 and 23.5 bring the lids to y 6.25
            // and 17.75 mid-eye: a quarter of each end plus half the control.
            lids.moveTo(1.5, 12);
            lids.quadTo(12, 0.5, 22.5, 12);
            lids.quadTo(12, 23.5, 1.5, 12);
            p.setPen(PaintedIcon::stroke(c));
            p.setBrush(Qt::NoBrush);
            p.drawPath(lids);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        },
        color);
}

QIcon SettingsIcons::globe(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            p.setPen(PaintedIcon::stroke(c));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.setPen(PaintedIcon::stroke(c, 1.6));
            p.drawEllipse(QPointF(12, 12), 4, 9);
            p.drawLine(QPointF(3, 12), QPointF(21, 12));
            // The two parallels where they meet the rim, 4.5 above and below the
            // equator.
            p.drawLine(QPointF(4.4, 7.5), QPointF(19.6, 7.5));
            p.drawLine(QPointF(4.4, 16.5), QPointF(19.6, 16.5));
        },
        color);
}

QIcon SettingsIcons::deleteBin(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            p.setPen(PaintedIcon::stroke(c));
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
            QPolygonF handle;
            handle << QPointF(9, 6.5) << QPointF(9, 3.5) << QPointF(15, 3.5) << QPointF(15, 6.5);
            p.drawPolyline(handle);
            QPolygonF bin;
            // The sides taper from 12 wide under the lid to 9.6 at the base; the top is left open
            // for the lid line.
            bin << QPointF(6, 6.5) << QPointF(7.2, 20.5) << QPointF(16.8, 20.5) << QPointF(18, 6.5);
            p.drawPolyline(bin);
            p.setPen(PaintedIcon::stroke(c, 1.6));
            p.drawLine(QPointF(10, 10), QPointF(10, 17));
            p.drawLine(QPointF(14, 10), QPointF(14, 17));
        },
        color);
}

QIcon SettingsIcons::puzzlePiece(const QColor &color)
{
    return PaintedIcon::icon(
        [](QPainter &p, const QColor &c) {
            // A piece with knobs at the top and the end, and sockets at the start
            // and the bottom.
            QPainterPath piece;
            // The square spans 3 to 16.5 across and 7.5 to 21 down. The knobs sit on the middles
            // of its top and right edges, overlapping them, and the sockets sit on the middles of
            // its left and bottom edges.
            piece.addRoundedRect(QRectF(3, 7.5, 13.5, 13.5), 1.5, 1.5);
            piece.addEllipse(QPointF(9.75, 5.5), 2.75, 2.75);
            piece.addEllipse(QPointF(18.5, 14.25), 2.75, 2.75);
            QPainterPath sockets;
            sockets.addEllipse(QPointF(3, 14.25), 2, 2);
            sockets.addEllipse(QPointF(9.75, 21), 2, 2);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // simplified merges the overlapping square and knobs into one outline before the
            // sockets are cut from it.
            p.drawPath(piece.simplified().subtracted(sockets));
        },
        color);
}
