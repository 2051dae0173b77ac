/*
 * Builds the sign-up form with e-mail, password and confirmation fields, each with its own
 * validator, plus the button and a line whose link goes back to the previous screen. Submitting
 * validates all three fields. Only when every one passes does it hand the e-mail and password, as
 * typed, to the replaceable sign-up action, which runs detached. If that task throws, the error is
 * logged and, while the page still exists, the user sees a generic unexpected-error snackbar.
 */
#include "ui/authentication/sign_up_page.h"

#include "controllers/firebase_controller.h"
#include "i18n/app_localizations.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "ui/authentication/form_field.h"
#include "ui/core/button_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Where the account back end is missing, or refuses, the user is told, as the
// sign-in and reset screens do, rather than left with a button that does nothing.
[[nodiscard]] QCoro::Task<void> signUpReportingFailure(QPointer<QWidget> screen, QCoro::Task<void> signUp)
{
    try {
        // Awaiting inside the try routes every exception from the sign-up task to the catch below.
        co_await std::move(signUp);
    } catch (const std::exception &error) {
        diagnostic(vmkAccount(), QStringLiteral("sign-up failed: ") + QString::fromUtf8(error.what()));
        // The QPointer is null once the page is destroyed, and then the error is only logged.
        if (screen)
            AccountScreen::showSnackbar(AppLocalizations::of(screen).errorUnexpected());
    }
}

} // namespace

SignUpPage::SignUpPage(QWidget *parent)
    : AccountScreen(QStringLiteral("SignUpPage"), parent)
    , _firebaseController(firebaseController())
    , _email(new FormField(QStringLiteral("emailField"), false, this))
    , _password(new FormField(QStringLiteral("passwordField"), true, this))
    , _confirm(new FormField(QStringLiteral("confirmPasswordField"), true, this))
    , _signUp(signUpWithEmailAndPassword)
{
    _email->setValidator([this](const QString &text) -> std::optional<QString> {
        // Empty text fails before the pattern is checked, so an empty field always gets the format
        // message.
        if (!text.isEmpty() && _patterns.isEmail(text))
            return std::nullopt;
        return AppLocalizations::of(this).emailFormat();
    });
    _password->setValidator([this](const QString &text) -> std::optional<QString> {
        if (!text.isEmpty() && _patterns.isPassword(text))
            return std::nullopt;
        return AppLocalizations::of(this).passwordFormat();
    });
    _confirm->setValidator([this](const QString &text) -> std::optional<QString> {
        // The confirmation is compared with the password's text at submit time, with no trimming:
        // "abc1" against "abc1 " fails.
        if (!text.isEmpty() && text == _password->text())
            return std::nullopt;
        return AppLocalizations::of(this).confirmPasswordFormat();
    });
    _button = makeFilledButton(QStringLiteral("signUpButton"));
    _haveAccount = new QLabel(this);
    QFont semiBold = _haveAccount->font();
    semiBold.setWeight(QFont::DemiBold);
    _haveAccount->setFont(semiBold);
    // The log-in link goes back instead of pushing a route, returning to whichever screen opened
    // sign-up; with no current navigation it does nothing.
    _logIn = makeLink(QStringLiteral("logInLink"), [] {
        if (Navigation *navigation = Navigation::current())
            navigation->back();
    });

    QVBoxLayout *c = column();
    c->addSpacing(30);
    c->addWidget(_email);
    c->addSpacing(4);
    c->addWidget(_password);
    c->addSpacing(4);
    c->addWidget(_confirm);
    c->addSpacing(20);
    c->addWidget(_button);
    c->addSpacing(32);
    auto *accountLine = new QHBoxLayout;
    accountLine->addStretch();
    accountLine->addWidget(_haveAccount);
    accountLine->addSpacing(4);
    accountLine->addWidget(_logIn);
    accountLine->addStretch();
    c->addLayout(accountLine);
    c->addSpacing(32);

    // Return moves focus from e-mail to password, then to the confirmation, and return there
    // submits.
    connect(_email->edit(), &QLineEdit::returnPressed, _password->edit(), qOverload<>(&QWidget::setFocus));
    connect(_password->edit(), &QLineEdit::returnPressed, _confirm->edit(), qOverload<>(&QWidget::setFocus));
    connect(_confirm->edit(), &QLineEdit::returnPressed, this, &SignUpPage::submit);
    connect(_button, &QPushButton::clicked, this, &SignUpPage::submit);
    // Analytics would record a screen view here; the account back end never exists
    // on this platform, so there is nothing to record it with.
    finishSetup();
}

void SignUpPage::build()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    setTitle(texts.signUp());
    _email->setLabel(texts.email());
    _password->setLabel(texts.password());
    _confirm->setLabel(texts.confirmPassword());
    _button->setText(buttonText(texts.signUp()));
    _haveAccount->setText(texts.haveAnAccount());
    setLinkText(_logIn, texts.logIn());
}

void SignUpPage::submit()
{
    // Every field shows its message, not only the first invalid one.
    const bool emailValid = _email->validate();
    // Each result is kept in its own constant so that no validate() call is skipped; chaining the
    // calls with && would short-circuit and leave the messages of later fields stale.
    const bool passwordValid = _password->validate();
    const bool confirmValid = _confirm->validate();
    if (!emailValid || !passwordValid || !confirmValid)
        return;
    // Unlike sign-in, the texts are sent untrimmed, exactly as the validators checked them.
    startDetached(signUpReportingFailure(this, _signUp(this, _email->text(), _password->text())), vmkAccount(),
                  QStringLiteral("sign-up failed: "));
}

QWidget *createSignUpPage(const RouteState &)
{
    // The route state is not used; each call makes a new page with no parent.
    return new SignUpPage;
}
