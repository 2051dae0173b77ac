#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class SquareButton;

// A titled row of square buttons of which the one matching the current setting
// is highlighted; the contrast, presentation and theme controls are made of it.
class ChoiceWidget : public QWidget
{
    Q_OBJECT
public:
    QLabel *title() const { return _title; }
    const QList<SquareButton *> &buttons() const { return _buttons; }
    // The button with that object name, or none.
    SquareButton *button(const QString &name) const;

protected:
    struct Choice
    {
        QString symbol;
        QString name;
        std::function<bool()> isCurrent;
        std::function<void()> choose;
    };

    ChoiceWidget(std::function<QString()> title, QList<Choice> choices, QWidget *parent);
    // Redraws the title and the highlight from the current settings.
    void build();
    void changeEvent(QEvent *event) override;

private:
    std::function<QString()> _titleText;
    QList<Choice> _choices;
    QLabel *_title;
    QList<SquareButton *> _buttons;
};
