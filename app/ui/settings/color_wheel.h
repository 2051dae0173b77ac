#pragma once

#include <QColor>
#include <QWidget>

// A hue ring around a saturation and brightness square. Dragging on either moves
// the colour; the change is complete when the pointer goes up.
class ColorWheel final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int diameter = 190;
    static constexpr int ringWidth = 16;

    explicit ColorWheel(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return QColor::fromHsvF(_hue, _saturation, _value); }
    void setColor(const QColor &color);

    // Where the ring and the square are, for whoever drives the wheel by pointer.
    QPointF ringPoint(qreal hue) const;
    QRectF square() const;

    QSize sizeHint() const override { return {diameter, diameter}; }

signals:
    // Every step of a drag.
    void colorChanging(const QColor &color);
    // The end of a drag: the colour the user settled on.
    void colorChangeEnded(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag { none, ring, square };

    QPointF center() const;
    void follow(const QPointF &point);

    qreal _hue = 0;
    qreal _saturation = 0;
    qreal _value = 0;
    Drag _drag = Drag::none;
};
