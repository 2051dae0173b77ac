#pragma once

#include <QLabel>

// A tour page's picture, drawn whole: scaled down, keeping its proportions, when
// its box is smaller than the picture (a 400 x 400 window), never scaled up. A
// plain label draws its picture at its own size and cuts off what does not fit.
class FittedImage final : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // Where the picture is drawn in the widget.
    QRect imageRect() const;

    QSize minimumSizeHint() const override { return QSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
