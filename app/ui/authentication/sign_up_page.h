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

// Create an account: an e-mail address, a password strong enough and its
// confirmation, checked when the form is submitted.
class SignUpPage final : public AccountScreen
{
    Q_OBJECT
public:
    using SignUpAction = std::function<QCoro::Task<void>(QObject *context, QString email, QString password)>;

    explicit SignUpPage(QWidget *parent = nullptr);

    FormField *emailField() const { return _email; }
    FormField *passwordField() const { return _password; }
    FormField *confirmField() const { return _confirm; }
    void setSignUpAction(SignUpAction action) { _signUp = std::move(action); }

    // The button: validates every field and, when all are valid, creates the account.
    void submit();

protected:
    void build() override;

private:
    FirebaseController *_firebaseController;
    AccountPatterns _patterns;
    FormField *_email;
    FormField *_password;
    FormField *_confirm;
    QPushButton *_button;
    QLabel *_haveAccount;
    QLabel *_logIn;
    SignUpAction _signUp;
};

QWidget *createSignUpPage(const RouteState &route);
