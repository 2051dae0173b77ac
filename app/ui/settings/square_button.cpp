#include "ui/settings/square_button.h"

#include "ui/core/app_theme.h"

SquareButton::SquareButton(const QString &symbol, const QString &name, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(name);
    setAccessibleName(name);
    setText(symbol);
    setMinimumSize(32, 32);
    setAutoRaise(false);
    setCursor(Qt::PointingHandCursor);
    AppTheme::onSchemeChanged(this, [this] { applyColors(); });
    applyColors();
}

void SquareButton::setHighlighted(bool highlighted)
{
    if (_highlighted == highlighted)
        return;
    _highlighted = highlighted;
    applyColors();
}

void SquareButton::applyColors()
{
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    const QRgb fill = _highlighted ? scheme.onPrimaryContainer : scheme.secondaryContainer;
    const QRgb ink = _highlighted ? scheme.primaryContainer : scheme.onSecondaryContainer;
    setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                 " min-width: 32px; min-height: 32px; font-size: 16px; padding: 4px; }")
                      .arg(QColor::fromRgba(fill).name(QColor::HexArgb), QColor::fromRgba(ink).name(QColor::HexArgb)));
}
