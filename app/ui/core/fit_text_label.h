#pragma once

#include <QWidget>

// A one-line text that takes the largest font size between a smallest and a
// largest one, in whole steps from the largest down, at which it fits its box; at
// the smallest size a text that still does not fit is cut with an ellipsis. Sizes
// are logical pixels.
class FitTextLabel final : public QWidget
{
    Q_OBJECT
public:
    FitTextLabel(const QString &text, int minFontSize, int maxFontSize, int stepGranularity = 1,
                 QWidget *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment);

    // The size the text is drawn at in the current box.
    int fittedFontSize() const;

    // The whole text at the largest size.
    QSize sizeHint() const override;
    // The whole text at the smallest size; a box narrower still cuts the text.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont fontOfSize(int pixelSize) const;

    QString _text;
    int _minFontSize;
    int _maxFontSize;
    int _step;
    Qt::Alignment _alignment = Qt::AlignCenter;
};
