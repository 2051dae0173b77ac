/*
 * Draws a fixed square by asking its drawing function for a QIcon in the palette's foreground
 * colour on every paint, filling the whole widget.
 */
#include "ui/settings/section_icon.h"

#include <QPainter>

SectionIcon::SectionIcon(Drawing drawing, QWidget *parent)
    : QWidget(parent)
    , _drawing(drawing)
{
    setObjectName(QStringLiteral("sectionIcon"));
}

void SectionIcon::setSide(int side)
{
    setFixedSize(side, side);
}

void SectionIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    _drawing(palette().color(foregroundRole())).paint(&painter, rect());
}
