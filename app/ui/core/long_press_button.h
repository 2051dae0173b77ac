#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractButton;

// A button that repeats its action while it is held: a click runs the action once,
// as any button does, and a 200 ms tick that runs while the button is shown runs it
// again at every tick for as long as the pointer stays down. The ticks keep their
// own phase, so the first repetition comes 0 to 200 ms after the press.
class LongPressButton final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int repeatIntervalMs = 200;

    // Takes the child button; its clicks run onLongPress too.
    LongPressButton(std::function<void()> onLongPress, QAbstractButton *child, QWidget *parent = nullptr);
    ~LongPressButton() override;

    QAbstractButton *child() const { return _child; }
    bool isPressed() const { return _isPressed; }
    bool isTicking() const { return _timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setPressed(bool pressed);
    void tick();

    std::function<void()> _onLongPress;
    QAbstractButton *_child;
    bool _isPressed = false;
    QTimer _timer;
};
