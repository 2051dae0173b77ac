#pragma once

#include <QColor>
#include <QDialog>
#include <QList>

class ColorWheel;
class QLabel;
class QParallelAnimationGroup;
class QPushButton;
class QToolButton;

// Picks a colour on a wheel, then one of its shades. Each completed change (the
// end of a drag on the wheel, a tap on a shade) is announced once; OK and cancel
// both just close, the announced colours stand.
class ColorWheelDialog final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int shadeSize = 40;
    static constexpr int shadeSpacing = 5;
    static constexpr int shadeCount = 9;
    static constexpr int entranceOffset = 200;
    static constexpr int entranceMs = 350;
    static constexpr QRgb background = 0xFFEEEEEE;

    ColorWheelDialog(const QColor &color, const QString &heading, const QString &shadeHeading,
                     QWidget *parent = nullptr);

    QColor color() const { return _color; }
    ColorWheel *wheel() const { return _wheel; }
    const QList<QToolButton *> &shades() const { return _shades; }
    QPushButton *okButton() const { return _ok; }
    QPushButton *cancelButton() const { return _cancel; }
    QLabel *headingLabel() const { return _heading; }
    QLabel *shadeHeadingLabel() const { return _shadeHeading; }
    QParallelAnimationGroup *entrance() const { return _entrance; }

    // Tints towards white, the colour itself, then darker shades towards black.
    static QList<QColor> shadesOf(const QColor &color);

signals:
    void colorChangeEnded(const QColor &color);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showShades(const QColor &base);
    void markShade();
    void chooseShade(int index);

    QColor _color;
    QList<QColor> _shadeColors;
    QLabel *_heading;
    ColorWheel *_wheel;
    QLabel *_shadeHeading;
    QList<QToolButton *> _shades;
    QPushButton *_cancel;
    QPushButton *_ok;
    QParallelAnimationGroup *_entrance;
};
