#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// A progress ring: a value from 0 to 1 drawn as an arc from the top, clockwise, over
// an optional track; without a value it spins (indeterminate) while it is shown.
class CircularProgressIndicator final : public QWidget
{
    Q_OBJECT
public:
    explicit CircularProgressIndicator(QWidget *parent = nullptr);

    // None: indeterminate.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return _value; }
    void setStrokeWidth(qreal width);
    qreal strokeWidth() const { return _strokeWidth; }
    void setValueColor(const QColor &color);
    QColor valueColor() const { return _valueColor; }
    // Transparent (the default): no track.
    void setTrackColor(const QColor &color);
    QColor trackColor() const { return _trackColor; }

    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateAnimation();

    std::optional<double> _value;
    qreal _strokeWidth = 4;
    QColor _valueColor = Qt::black;
    QColor _trackColor = Qt::transparent;
    QVariantAnimation *_spin;
    qreal _phase = 0;
};
