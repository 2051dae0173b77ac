/*
 * Shows the forgot-password screen: an e-mail field, a reset button, an "or" separator and a link
 * back. Pressing Return in the field or clicking the button runs submit(), which validates the
 * field and starts the reset as a detached task. resetReportingFailure awaits that task, logs any
 * std::exception, and shows a snack bar only if the screen still exists. All texts are set in
 * build().
 */
#include "ui/authentication/forgot_password_page.h"

#include "controllers/firebase_controller.h"
#include "i18n/app_localizations.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "ui/authentication/form_field.h"
#include "ui/core/button_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The request fails where the account back end is missing; say so instead of
// leaving the user waiting for a mail that will not come.
[[nodiscard]] QCoro::Task<void> resetReportingFailure(QPointer<QWidget> screen, QCoro::Task<void> reset)
{
    try {
        co_await std::move(reset);
    } catch (const std::exception &error) {
        diagnostic(vmkAccount(), QStringLiteral("password reset failed: ") + QString::fromUtf8(error.what()));
        // The QPointer becomes null if the screen was destroyed while the request ran, so a closed
        // screen gets no message.
        if (screen)
            AccountScreen::showSnackbar(AppLocalizations::of(screen).errorUnexpected());
    }
}

} // namespace

ForgotPasswordPage::ForgotPasswordPage(QWidget *parent)
    : AccountScreen(QStringLiteral("ForgotPasswordPage"), parent)
    , _firebaseController(firebaseController())
    , _email(new FormField(QStringLiteral("emailField"), false, this))
    , _reset(sendForgotPasswordEmail)
{
    // Empty or malformed text gets the localized format message; nullopt means the text is
    // accepted.
    _email->setValidator([this](const QString &text) -> std::optional<QString> {
        if (!text.isEmpty() && _patterns.isEmail(text))
            return std::nullopt;
        return AppLocalizations::of(this).emailFormat();
    });
    _button = makeFilledButton(QStringLiteral("resetPasswordButton"));
    // The reset screen is opened from the sign-in screen: "Log in" returns to it,
    // with what was typed there, rather than stacking a second one.
    _logIn = makeLink(QStringLiteral("logInLink"), [] {
        if (Navigation *navigation = Navigation::current())
            navigation->back();
    });

    QVBoxLayout *c = column();
    c->addWidget(_email);
    c->addSpacing(20);
    c->addWidget(_button);
    c->addSpacing(30);
    // makeSeparator fills _or here, and build() depends on it being set.
    c->addWidget(makeSeparator(&_or));
    c->addSpacing(16);
    c->addWidget(_logIn, 0, Qt::AlignHCenter);
    c->addSpacing(16);

    connect(_email->edit(), &QLineEdit::returnPressed, this, &ForgotPasswordPage::submit);
    connect(_button, &QPushButton::clicked, this, &ForgotPasswordPage::submit);
    // Comes last because build() uses _button, _or and _logIn, which are all created above.
    finishSetup();
}

void ForgotPasswordPage::build()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    setTitle(texts.forgotPassword());
    _email->setLabel(texts.enterEmail());
    _button->setText(buttonText(texts.resetPassword()));
    _or->setText(texts.orAllCaps());
    setLinkText(_logIn, texts.logIn());
}

void ForgotPasswordPage::submit()
{
    if (!_email->validate())
        return;
    // The field text is read at submit time, and the task is handed off so the button returns at
    // once while the request runs.
    startDetached(resetReportingFailure(this, _reset(this, _email->text())), vmkAccount(),
                  QStringLiteral("password reset failed: "));
}

QWidget *createForgotPasswordPage(const RouteState &)
{
    // The route state is not used; each call builds a new page.
    return new ForgotPasswordPage;
}
