#pragma once

#include <QFontMetricsF>
#include <QPushButton>

#include <algorithm>
#include <cmath>

// A raised button whose text keeps its distance from the frame. The style sizes a
// push button to its text with a few pixels to spare, which a long label (an
// Arabic "More Settings", "Restore Defaults") uses up, so the text touched the
// frame on both sides; and it sizes the height by the font's line, which
// Nastaliq's letters fill from top to bottom, so an Urdu label touched the top of
// the frame.
class RaisedButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // Added at each side of the text, beyond what the style gives.
    static constexpr int sidePadding = 12;
    // The least room above and below the label's ink.
    static constexpr int inkPadding = 7;

    QSize sizeHint() const override { return padded(QPushButton::sizeHint()); }
    QSize minimumSizeHint() const override { return padded(QPushButton::minimumSizeHint()); }

private:
    QSize padded(QSize size) const
    {
        size.rwidth() += 2 * sidePadding;
        QString label = text();
        label.replace(QLatin1String("&&"), QLatin1String("&"));
        const QRectF ink = QFontMetricsF(font()).tightBoundingRect(label);
        size.rheight() = std::max(size.height(), int(std::ceil(ink.height())) + 2 * inkPadding);
        return size;
    }
};
