#pragma once

#include <QWidget>

class ConfirmationDialog;
class QPushButton;

// Wipes the application: settings, user data and downloaded content, then starts
// the first-launch tour again.
class ResetApplicationWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit ResetApplicationWidget(QWidget *parent = nullptr);

    QPushButton *button() const { return _button; }
    // The confirmation; its reset button wipes the application.
    ConfirmationDialog *showResetDialog();

    // Starts every clearing step without waiting for any and replaces every route
    // with the tour. Must not run from inside a widget that the route change
    // deletes: the confirmation queues it.
    static void resetApplication();

protected:
    void changeEvent(QEvent *event) override;

private:
    QPushButton *_button;
};
