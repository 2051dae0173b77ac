#pragma once

#include <QColor>
#include <QIcon>
#include <QPen>

#include <functional>

class QPainter;

// Icons drawn as vectors on a 24 x 24 canvas, scaled to whatever size is asked
// for, in the colour they are made with: they stay sharp at any size and follow
// the theme without image files or a font that may draw them in colours of its own.
class PaintedIcon final
{
public:
    using Drawing = std::function<void(QPainter &, const QColor &)>;

    PaintedIcon() = delete;

    static QIcon icon(Drawing drawing, const QColor &color);
    // A line with round ends and joins, as the icons' outlines are drawn.
    static QPen stroke(const QColor &color, qreal width = 2);
};
