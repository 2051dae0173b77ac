#pragma once

#include "ui/authentication/account_patterns.h"
#include "ui/authentication/account_screen.h"

#include <QString>

#include <functional>

#include <qcorotask.h>

class FirebaseController;
class FormField;
class QLabel;
class QPushButton;
struct RouteState;

// Ask for a password-reset mail for an e-mail address.
class ForgotPasswordPage final : public AccountScreen
{
    Q_OBJECT
public:
    using ResetAction = std::function<QCoro::Task<void>(QObject *context, QString email)>;

    explicit ForgotPasswordPage(QWidget *parent = nullptr);

    FormField *emailField() const { return _email; }
    void setResetAction(ResetAction action) { _reset = std::move(action); }

    // The button: validates the address and, when valid, asks for the mail.
    void submit();

protected:
    void build() override;

private:
    FirebaseController *_firebaseController;
    AccountPatterns _patterns;
    FormField *_email;
    QPushButton *_button;
    QLabel *_or;
    QLabel *_logIn;
    ResetAction _reset;
};

QWidget *createForgotPasswordPage(const RouteState &route);
