#include "ui/settings/square_button.h"

#include "ui/core/app_theme.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The symbol's own room, at least, and the face around it.
constexpr int symbolBox = 32;
constexpr int padding = 6;
constexpr int radius = 6;
constexpr int symbolPixels = 16;

// The symbol is placed by its ink, not by the font's line: the Urdu interface's
// font starts with Nastaliq, whose lines are more than twice as tall as a symbol,
// so a face sized by the line came out tall and the symbol sat high in it.
QRectF symbolInk(const QFont &font, const QString &symbol)
{
    return QFontMetricsF(font).tightBoundingRect(symbol);
}
} // namespace

SquareButton::SquareButton(const QString &symbol, const QString &name, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(name);
    setAccessibleName(name);
    setText(symbol);
    QFont symbolFont = font();
    symbolFont.setPixelSize(symbolPixels);
    setFont(symbolFont);
    setAutoRaise(false);
    setCursor(Qt::PointingHandCursor);
}

void SquareButton::setHighlighted(bool highlighted)
{
    if (_highlighted == highlighted)
        return;
    _highlighted = highlighted;
    update();
}

QSize SquareButton::sizeHint() const
{
    const QRectF ink = symbolInk(font(), text());
    const int inner = std::max({symbolBox, int(std::ceil(ink.width())), int(std::ceil(ink.height()))});
    const int side = inner + 2 * padding;
    return QSize(side, side);
}

void SquareButton::paintEvent(QPaintEvent *)
{
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    const QRgb fill = _highlighted ? scheme.onPrimaryContainer : scheme.secondaryContainer;
    const QRgb ink = _highlighted ? scheme.primaryContainer : scheme.onSecondaryContainer;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(fill));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(QColor::fromRgba(ink));
    painter.setFont(font());
    const QRectF symbol = symbolInk(font(), text());
    painter.drawText(QRectF(rect()).center() - symbol.center(), text());
}
