#pragma once

#include "ui/authentication/account_screen.h"

#include <QString>

#include <functional>

#include <qcorotask.h>

class FirebaseController;
class FormField;
class QLabel;
class QPushButton;
struct RouteState;

// Sign in with an e-mail address and a password. The fields are not checked: the
// account service answers for them.
class SignInPage final : public AccountScreen
{
    Q_OBJECT
public:
    using SignInAction = std::function<QCoro::Task<void>(QObject *context, QString email, QString password)>;

    explicit SignInPage(QWidget *parent = nullptr);

    FormField *emailField() const { return _email; }
    FormField *passwordField() const { return _password; }
    // What the button calls; the account service's sign-in unless replaced.
    void setSignInAction(SignInAction action) { _signIn = std::move(action); }

    // The button: signs in with both texts, surrounding white space removed.
    void submit();

protected:
    void build() override;

private:
    FirebaseController *_firebaseController;
    FormField *_email;
    FormField *_password;
    QLabel *_forgotPassword;
    QPushButton *_button;
    QLabel *_noAccount;
    QLabel *_createAccount;
    QLabel *_or;
    SignInAction _signIn;
};

QWidget *createSignInPage(const RouteState &route);
