/*
 * A checkable chip button that paints its own face: a rounded fill whose colours swap when
 * checked, a primary-coloured ring while it has focus, and its label centred by the label's ink.
 * sizeHint and paintEvent measure the same label text, so a chip is sized for what it draws.
 */
#include "ui/report/language_chip.h"

#include "ui/core/app_theme.h"
#include "ui/core/text_ink.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal radius = 8;
constexpr qreal focusWidth = 2;
} // namespace

LanguageChip::LanguageChip(QWidget *parent)
    : QPushButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString LanguageChip::label() const
{
    QString drawn = text();
    // The button text doubles an ampersand; the label measured and drawn shows a single one, and
    // no mnemonic is taken from it.
    drawn.replace(QLatin1String("&&"), QLatin1String("&"));
    return drawn;
}

QSize LanguageChip::sizeHint() const
{
    // As tall as the font's line, so that the chips of a row match, or as the
    // label's ink where that reaches further (Nastaliq's marks can).
    const QFontMetricsF metrics(font());
    const QString drawn = label();
    const QRectF ink = textInk(font(), drawn);
    const qreal width = std::max(metrics.horizontalAdvance(drawn), ink.width());
    const qreal height = std::max(metrics.height(), ink.height());
    // The padding is added on both sides of each axis.
    return QSize(int(std::ceil(width)) + 2 * horizontalPadding, int(std::ceil(height)) + 2 * verticalPadding);
}

void LanguageChip::paintEvent(QPaintEvent *)
{
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    const bool chosen = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect());
    painter.setPen(Qt::NoPen);
    // A checked chip fills with onPrimaryContainer and writes in primaryContainer, the reverse of
    // the usual pairing.
    painter.setBrush(QColor::fromRgba(chosen ? scheme.onPrimaryContainer : scheme.secondaryContainer));
    painter.drawRoundedRect(face, radius, radius);
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(scheme.primary), focusWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = focusWidth / 2;
        // Inset by half the pen width so that the 2-pixel ring stays inside the widget, with the
        // radius reduced to follow the fill's curve.
        painter.drawRoundedRect(face.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    }
    painter.setPen(QColor::fromRgba(chosen ? scheme.primaryContainer : scheme.onSecondaryContainer));
    painter.setFont(font());
    const QString drawn = label();
    const QRectF ink = textInk(font(), drawn);
    // Offsets the drawing point by the ink box's centre, so the ink itself, not the font's line,
    // is centred on the face.
    painter.drawText(face.center() - ink.center(), drawn);
}
