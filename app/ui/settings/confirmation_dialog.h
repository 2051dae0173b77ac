#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// A question with two answers, the safe one first: cancel, then the action that
// changes something. Cancel is the default and holds the focus, so a stray Enter
// or Space never confirms.
class ConfirmationDialog final : public QDialog
{
    Q_OBJECT
public:
    ConfirmationDialog(const QString &title, const QString &text, const QString &cancelText,
                       const QString &confirmText, QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return _cancel; }
    QPushButton *confirmButton() const { return _confirm; }
    QLabel *textLabel() const { return _text; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *_title;
    QLabel *_text;
    QPushButton *_cancel;
    QPushButton *_confirm;
};
