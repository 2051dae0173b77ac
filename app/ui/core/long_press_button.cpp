#include "ui/core/long_press_button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

LongPressButton::LongPressButton(std::function<void()> onLongPress, QAbstractButton *child, QWidget *parent)
    : QWidget(parent)
    , _onLongPress(std::move(onLongPress))
    , _child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_child);
    _child->installEventFilter(this);
    connect(_child, &QAbstractButton::clicked, this, [this] {
        if (_onLongPress)
            _onLongPress();
    });
    _timer.setInterval(repeatIntervalMs);
    connect(&_timer, &QTimer::timeout, this, &LongPressButton::tick);
}

LongPressButton::~LongPressButton() = default;

bool LongPressButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _child) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                setPressed(true);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                setPressed(false);
            break;
        // Dragging off the button cancels the press, as a tap that turns into a
        // drag is no tap: the hold ends there and does not resume on the way back.
        case QEvent::MouseMove:
            if (_isPressed && !_child->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                setPressed(false);
            break;
        // Whatever takes the pointer away from the button ends the hold, as a
        // cancelled gesture does.
        case QEvent::UngrabMouse:
        case QEvent::TouchCancel:
        case QEvent::Hide:
        case QEvent::EnabledChange:
            setPressed(false);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LongPressButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _timer.start();
}

void LongPressButton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _timer.stop();
    setPressed(false);
}

void LongPressButton::setPressed(bool pressed)
{
    if (_isPressed == pressed)
        return;
    _isPressed = pressed;
    update();
}

void LongPressButton::tick()
{
    if (_isPressed && _onLongPress)
        _onLongPress();
}
