#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

// A titled switch over one bool setting; the divider and collapse switches.
class ToggleWidget : public QWidget
{
    Q_OBJECT
public:
    QLabel *title() const { return _title; }
    QCheckBox *toggle() const { return _switch; }

protected:
    ToggleWidget(std::function<QString()> title, std::function<bool()> value, std::function<void(bool)> change,
                 QWidget *parent);
    void build();
    void changeEvent(QEvent *event) override;

private:
    std::function<QString()> _titleText;
    std::function<bool()> _value;
    QLabel *_title;
    QCheckBox *_switch;
};
