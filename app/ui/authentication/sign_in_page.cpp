/*
 * Builds the sign-in form in the column that AccountScreen provides: e-mail and password fields, a
 * link to the reset screen, the button, a line linking to sign-up and an "or" separator. The
 * constructor only lays out and wires the widgets; build() fills in the localised texts.
 * Submitting passes the trimmed texts to the replaceable sign-in action and runs the resulting
 * task detached. The task is wrapped so that an exception is logged and, if the page still exists,
 * reported in a snackbar.
 */
#include "ui/authentication/sign_in_page.h"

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

// Where the account back end is missing the sign-in fails with an error that is not
// a refusal; the user is told rather than left with a button that does nothing.
[[nodiscard]] QCoro::Task<void> signInReportingFailure(QPointer<QWidget> screen, QCoro::Task<void> signIn)
{
    try {
        // The task is moved in and awaited inside the try, so any exception it throws lands in the
        // catch below.
        co_await std::move(signIn);
    } catch (const std::exception &error) {
        diagnostic(vmkAccount(), QStringLiteral("sign-in failed: ") + QString::fromUtf8(error.what()));
        // The QPointer goes null if the page is destroyed while the task runs; the error is then
        // only logged, with no snackbar.
        if (screen)
            AccountScreen::showSnackbar(AppLocalizations::of(screen).couldNotSignYouIn());
    }
}

void pushRoute(const QString &name)
{
    // When no navigation is current, the link does nothing.
    if (Navigation *navigation = Navigation::current())
        navigation->pushNamed(name);
}

} // namespace

SignInPage::SignInPage(QWidget *parent)
    : AccountScreen(QStringLiteral("SignInPage"), parent)
    , _firebaseController(firebaseController())
    , _email(new FormField(QStringLiteral("emailField"), false, this))
    , _password(new FormField(QStringLiteral("passwordField"), true, this))
    , _signIn(signInWithEmail)
{
    // Both links push a named route, so the reset and sign-up screens stack on top of sign-in.
    _forgotPassword = makeLink(QStringLiteral("forgotPasswordLink"), [] { pushRoute(QStringLiteral("/forgotPassword")); });
    _button = makeFilledButton(QStringLiteral("signInButton"));
    _noAccount = new QLabel(this);
    QFont semiBold = _noAccount->font();
    semiBold.setWeight(QFont::DemiBold);
    _noAccount->setFont(semiBold);
    _createAccount = makeLink(QStringLiteral("createAccountLink"), [] { pushRoute(QStringLiteral("/signUp")); });

    QVBoxLayout *c = column();
    c->addSpacing(40);
    c->addWidget(_email);
    c->addSpacing(4);
    c->addWidget(_password);
    c->addSpacing(16);
    c->addWidget(_forgotPassword, 0, Qt::AlignTrailing);
    c->addSpacing(16);
    // Consecutive spacings add up: 16 and then 20 leave 36 pixels between the link and the button.
    c->addSpacing(20);
    c->addWidget(_button);
    c->addSpacing(20);
    c->addSpacing(32);
    auto *accountLine = new QHBoxLayout;
    accountLine->addStretch();
    accountLine->addWidget(_noAccount);
    accountLine->addSpacing(4);
    accountLine->addWidget(_createAccount);
    accountLine->addStretch();
    c->addLayout(accountLine);
    c->addSpacing(32);
    c->addWidget(makeSeparator(&_or));
    c->addSpacing(20);
    // The row of sign-in providers has no entries on this platform; its place is kept.
    c->addSpacing(25);

    // Return in the e-mail field moves focus to the password field, and return there submits, just
    // as the button does. qOverload<> picks the setFocus overload that takes no arguments.
    connect(_email->edit(), &QLineEdit::returnPressed, _password->edit(), qOverload<>(&QWidget::setFocus));
    connect(_password->edit(), &QLineEdit::returnPressed, this, &SignInPage::submit);
    connect(_button, &QPushButton::clicked, this, &SignInPage::submit);
    finishSetup();
}

void SignInPage::build()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    setTitle(texts.signIn());
    _email->setLabel(texts.email());
    _password->setLabel(texts.password());
    setLinkText(_forgotPassword, texts.forgotPassword());
    _button->setText(buttonText(texts.signIn()));
    _noAccount->setText(texts.doNotHaveAccount());
    setLinkText(_createAccount, texts.createAccount());
    _or->setText(texts.orAllCaps());
}

// Passing this turns it into the wrapper's QPointer, which stops the snackbar if the page is gone
// before the service answers.
void SignInPage::submit()
{
    // Not awaited: the screen stays usable while the service answers.
    startDetached(signInReportingFailure(this, _signIn(this, _email->text().trimmed(), _password->text().trimmed())),
                  vmkAccount(), QStringLiteral("sign-in failed: "));
}

QWidget *createSignInPage(const RouteState &)
{
    // The route state is not used; each call makes a new page with no parent.
    return new SignInPage;
}
