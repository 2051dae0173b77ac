#pragma once

#include <QPushButton>

// A raised button whose text keeps its distance from the frame. The style sizes a
// push button to its text with a few pixels to spare, which a long label (an
// Arabic "More Settings", "Restore Defaults") uses up, so the text touched the
// frame on both sides.
class RaisedButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // Added at each side of the text, beyond what the style gives.
    static constexpr int sidePadding = 12;

    QSize sizeHint() const override { return padded(QPushButton::sizeHint()); }
    QSize minimumSizeHint() const override { return padded(QPushButton::minimumSizeHint()); }

private:
    static QSize padded(QSize size)
    {
        size.rwidth() += 2 * sidePadding;
        return size;
    }
};
