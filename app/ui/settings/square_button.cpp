#include "ui/settings/square_button.h"

#include "ui/core/app_theme.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int side = 32;
constexpr int padding = 4;
constexpr int radius = 6;
constexpr int symbolPixels = 16;
}

SquareButton::SquareButton(const QString &symbol, const QString &name, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(name);
    setAccessibleName(name);
    setText(symbol);
    QFont symbolFont = font();
    symbolFont.setPixelSize(symbolPixels);
    setFont(symbolFont);
    setMinimumSize(side, side);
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
    const QSize text = QFontMetrics(font()).size(Qt::TextSingleLine, this->text());
    return QSize(std::max(side, text.width() + 2 * padding), std::max(side, text.height() + 2 * padding));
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
    painter.drawText(rect().adjusted(padding, padding, -padding, -padding), Qt::AlignCenter, text());
}
