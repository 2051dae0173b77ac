#pragma once

#include <QWidget>

class LongPressButton;
class PreferenceController;
class QLabel;
class SquareButton;

// The reader's font size: its label and buttons that lower it, raise it (both
// repeating while held) and put it back to 14.
class FontSizeWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit FontSizeWidget(QWidget *parent = nullptr);

    // The shortest decimal that reads back as the same number, whole numbers with ".0".
    static QString formatFontSize(double size);

    QLabel *label() const { return _label; }
    LongPressButton *decreaseButton() const { return _decrease; }
    LongPressButton *increaseButton() const { return _increase; }
    SquareButton *resetButton() const { return _reset; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();

    PreferenceController *_controller;
    QLabel *_label;
    LongPressButton *_decrease;
    LongPressButton *_increase;
    SquareButton *_reset;
};
