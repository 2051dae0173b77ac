#pragma once

#include <QAbstractButton>

// A text button of the tour's bottom row: its text wraps to two lines at most and
// shrinks, down to 12 pixels, until it fits the button's box.
class TourButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TourButton(QWidget *parent = nullptr);

    // The pixel size the text is drawn at in the current box.
    int fittedFontSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fontOfSize(int pixelSize) const;
};
