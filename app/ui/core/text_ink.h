#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// Where a line of text puts ink, relative to the start of its baseline, as the
// outlines of its shaped glyphs. The font metrics' tight bounding rectangle leaves
// out how Nastaliq's marks and joined letters are moved off their glyphs' own
// boxes: it has the Urdu name of Arabic end 8 pixels above the dot under its beh.
inline QRectF textInk(const QFont &font, const QString &text)
{
    QPainterPath outline;
    outline.addText(0, 0, font, text);
    return outline.boundingRect();
}
