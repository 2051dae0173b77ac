/*
 * Draws a square tool button around one symbol fixed at 22 pixels, sized and centred by the
 * rectangle textInk gives for it rather than by the font's line.
 */
#include "ui/settings/symbol_button.h"

#include "ui/core/text_ink.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace {
// The symbol's type, whatever the interface's, and the room around its ink.
constexpr int symbolPixels = 22;
constexpr int symbolBox = 16;
constexpr int padding = 7;

} // namespace

SymbolButton::SymbolButton(QWidget *parent)
    : QToolButton(parent)
{
    QFont symbolFont = font();
    symbolFont.setPixelSize(symbolPixels);
    setFont(symbolFont);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolButton::sizeHint() const
{
    const QRectF ink = textInk(font(), text());
    // The inner side is the largest of 16 and the ink's rounded-up width and height, and 7 is
    // added on each side. For example, ink of 14.2 x 11.6 gives an inner side of 16 and a 30 x 30
    // button.
    const int inner = std::max({symbolBox, int(std::ceil(ink.width())), int(std::ceil(ink.height()))});
    return QSize(inner + 2 * padding, inner + 2 * padding);
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The face alone: the symbol is placed below, by its ink.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setFont(font());
    const QRectF ink = textInk(font(), text());
    // drawText takes the baseline origin, so subtracting the ink's centre puts the middle of the
    // ink on the middle of the face.
    painter.drawText(QRectF(rect()).center() - ink.center(), text());
}
