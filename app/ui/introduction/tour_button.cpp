/*
 * Draws the tour's frameless text buttons at the largest font size that fits. fittedFontSize is
 * worked out again on every paint from the current box and text, so a resize or a new text needs
 * no stored state; the size hints span from the text at 18 pixels down to two lines at 12.
 */
#include "ui/introduction/tour_button.h"

#include "ui/core/app_theme.h"

#include <QPainter>

namespace {
constexpr int minFontSize = 12;
constexpr int maxFontSize = 18;
// Texts follow the button convention: "&&" shows one "&".
constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
} // namespace

TourButton::TourButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont TourButton::fontOfSize(int pixelSize) const
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::DemiBold);
    return f;
}

int TourButton::fittedFontSize() const
{
    // The same 4- and 2-pixel inset the text is drawn in, so what is fitted matches what is
    // painted.
    const QRect box = rect().adjusted(4, 2, -4, -2);
    // Tries 18 down to 13; when none fits, 12 is returned even though the text may then overflow
    // and be clipped.
    for (int size = maxFontSize; size > minFontSize; --size) {
        const QFontMetrics metrics(fontOfSize(size));
        const QRect needed = metrics.boundingRect(box, textFlags, text());
        // Text that wraps to more than two lines is refused even when the box is tall enough for
        // it.
        const bool twoLinesAtMost = needed.height() <= 2 * metrics.lineSpacing();
        if (twoLinesAtMost && needed.width() <= box.width() && needed.height() <= box.height())
            return size;
    }
    return minFontSize;
}

QSize TourButton::sizeHint() const
{
    const QFontMetrics metrics(fontOfSize(maxFontSize));
    // At least 96 wide, or as wide as the unwrapped text at 18 pixels, and tall enough for two
    // lines at that size.
    return QSize(std::max(96, metrics.horizontalAdvance(text()) + 16), 2 * metrics.lineSpacing() + 8);
}

QSize TourButton::minimumSizeHint() const
{
    const QFontMetrics metrics(fontOfSize(minFontSize));
    return QSize(48, 2 * metrics.lineSpacing() + 4);
}

void TourButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    if (isDown() || underMouse()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QColor hover = QColor::fromRgba(scheme.primary);
        // A pressed button gets twice the wash of a hovered one.
        hover.setAlphaF(isDown() ? 0.16 : 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(rect(), 8, 8);
    }
    painter.setPen(QColor::fromRgba(scheme.primary));
    painter.setFont(fontOfSize(fittedFontSize()));
    painter.drawText(rect().adjusted(4, 2, -4, -2), textFlags, text());
}
