/*
 * Wraps a drawing function in a QIcon engine that paints it in the given colour into a centred
 * square, scaled from a 24 x 24 canvas. Pixmaps are rendered through the same paint.
 */
#include "ui/core/painted_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

class PaintedIconEngine final : public QIconEngine
{
public:
    PaintedIconEngine(PaintedIcon::Drawing drawing, QColor color) : _drawing(std::move(drawing)), _color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = _color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38f);
        // Saved and restored so the transform and antialiasing hint do not stay on the caller's
        // painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The largest centred square: a 40 x 24 rect gives side 24, shifted 8 px right, at a scale
        // of 1.
        const qreal side = std::min(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 24.0, side / 24.0);
        _drawing(*painter, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new PaintedIconEngine(_drawing, _color); }

private:
    PaintedIcon::Drawing _drawing;
    QColor _color;
};

} // namespace

QIcon PaintedIcon::icon(Drawing drawing, const QColor &color)
{
    return QIcon(new PaintedIconEngine(std::move(drawing), color));
}

QPen PaintedIcon::stroke(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
