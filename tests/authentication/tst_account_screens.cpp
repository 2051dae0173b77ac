// The account screens: what the forms accept, what each button hands to the account
// service, and what the user sees of each action where the account back end is
// missing (as on every platform this program ships on).

#include "common/coro_test.h"
#include "common/diagnostic_categories.h"
#include "controllers/firebase_controller.h"
#include "i18n/app_localizations.h"
#include "platform/dependency_container.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"
#include "platform/navigation.h"
#include "ui/authentication/account_patterns.h"
#include "ui/authentication/account_screen.h"
#include "ui/core/app_theme.h"
#include "ui/authentication/forgot_password_page.h"
#include "ui/authentication/form_field.h"
#include "ui/authentication/sign_in_page.h"
#include "ui/authentication/sign_up_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Records route names, back presses and snack-bar messages, dropping the titles. pushNamed reports
// success, and offAllNamed is recorded as an ordinary push, so pushed holds every route requested
// in order.
class RecordingNavigation final : public Navigation
{
public:
    QStringList pushed;
    int backs = 0;
    QStringList snackbars;

    bool pushNamed(const QString &name) override
    {
        pushed << name;
        return true;
    }
    bool offAllNamed(const QString &name) override { return pushNamed(name); }
    void back() override { ++backs; }
    QString currentRouteName() const override { return QString(); }
    void showSnackbar(const QString &, const QString &message) override { snackbars << message; }
};

// One argument pair handed to an account action; the reset action records an empty password.
struct Call
{
    QString email;
    QString password;
};

// The tests read calls right after click() returns. They rely on this body running before the
// click finishes, since it contains no suspension point before co_return.
QCoro::Task<void> recordCall(QList<Call> *calls, QString email, QString password)
{
    calls->append({std::move(email), std::move(password)});
    co_return;
}

// Sets the text straight on the field's line edit; as messagesStayUntilTheNextSubmit shows, this
// doesn't clear a message already shown.
void type(FormField *field, const QString &text)
{
    field->edit()->setText(text);
}

} // namespace

class TestAccountScreens : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _dir;
    RecordingNavigation _navigation;
    QStringList _diagnostics;

private Q_SLOTS:
    // Each test gets a new temporary documents directory through VMK_DOCUMENTS_DIR, an empty
    // container, a blank recorder and a sink for vmk.account lines.
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        _dir = std::make_unique<QTemporaryDir>();
        qputenv("VMK_DOCUMENTS_DIR", _dir->path().toUtf8());
        DependencyContainer::instance().clear();
        // Assigning a default-constructed recorder clears pushed, backs and snackbars in one step,
        // while Navigation keeps pointing at the same member.
        _navigation = {};
        Navigation::setCurrent(&_navigation);
        _diagnostics.clear();
        enableDiagnostics({"vmk.account"});
        setDiagnosticSink([this](const QString &line) { _diagnostics << line; });
    }

    // The sink and navigation are detached and the container cleared before deferred deletions are
    // flushed. The temporary directory is removed only after that.
    void cleanup()
    {
        setDiagnosticSink({});
        Navigation::setCurrent(nullptr);
        DependencyContainer::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _dir.reset();
    }

    void emailPattern_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        // The accepted cases use only letters, digits, underscore, hyphen and point, with at least
        // one point in the domain.
        QTest::newRow("plain") << "mark@example.org" << true;
        QTest::newRow("letters digits underscore hyphen point") << "a.b_c-9@mail-1.example.co" << true;
        QTest::newRow("sub-domains") << "x@a.b.cd" << true;
        // The domain needs a point and a final label of two or more characters, so both localhost
        // and a one-letter ending fail.
        QTest::newRow("domain without point") << "mark@localhost" << false;
        QTest::newRow("one-letter last label") << "mark@example.o" << false;
        // '+' is outside the accepted characters in either part.
        QTest::newRow("plus in the name") << "mark+news@example.org" << false;
        QTest::newRow("plus in the domain") << "mark@exa+mple.org" << false;
        QTest::newRow("no name") << "@example.org" << false;
        QTest::newRow("two at signs") << "a@b@example.org" << false;
        QTest::newRow("inner space") << "ma rk@example.org" << false;
        // Only Latin letters count, so an accented letter fails the whole address.
        QTest::newRow("non-Latin letter") << QString::fromUtf8("m\u00e4rk@example.org") << false;
        // The whole string must match; a trailing line break is not ignored or trimmed.
        QTest::newRow("trailing line break") << "mark@example.org\n" << false;
        QTest::newRow("empty") << "" << false;
    }
    void emailPattern()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(AccountPatterns().isEmail(email), valid);
    }

    void passwordPattern_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        // Eight is the minimum length: "Abcdefg!" has exactly eight. The emoji case below reaches
        // eight only as 5 + 2 + 1 code units.
        QTest::newRow("capital and symbol, 8") << "Abcdefg!" << true;
        // '~' is among the accepted symbols, so an all-capital password with it passes.
        QTest::newRow("every listed symbol counts") << "ABCDEFG~" << true;
        QTest::newRow("dollar") << "passWord$" << true;
        QTest::newRow("no capital") << "abcdefg!" << false;
        // '%' is not among the accepted symbols, so a capital letter alone is not enough.
        QTest::newRow("percent is not listed") << "Abcdefg%" << false;
        QTest::newRow("seven characters") << "Abcdef!" << false;
        // The capital must be a Latin one; an accented capital doesn't satisfy the rule.
        QTest::newRow("non-Latin capital only") << QString::fromUtf8("\u00c4bcdefg!") << false;
        // A line break anywhere makes the password invalid, even with a capital, a symbol and
        // enough length.
        QTest::newRow("line break inside") << "Abcd\nefg!" << false;
        // Counted in UTF-16 code units: the emoji is two.
        QTest::newRow("emoji counts twice") << QString::fromUtf8("A!cde\U0001F600f") << true;
    }
    void passwordPattern()
    {
        QFETCH(QString, password);
        QFETCH(bool, valid);
        QCOMPARE(AccountPatterns().isPassword(password), valid);
    }

    void signUpValidation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        // Which fields show their message: e-mail, password, confirmation.
        QTest::addColumn<QString>("errors");
        // All three messages appear together, so every check runs on submit instead of stopping at
        // the first failure.
        QTest::newRow("all empty") << "" << "" << "" << "EPC";
        QTest::newRow("valid") << "mark@example.org" << "Abcdefg!" << "Abcdefg!" << "";
        QTest::newRow("empty e-mail only") << "" << "Abcdefg!" << "Abcdefg!" << "E";
        QTest::newRow("weak password") << "mark@example.org" << "abcdefgh" << "abcdefgh" << "P";
        // The confirmation is compared without case folding or trimming: a case change or a
        // trailing blank both count as different.
        QTest::newRow("confirmation differs in case") << "mark@example.org" << "Abcdefg!" << "abcdefg!" << "C";
        QTest::newRow("confirmation with trailing blank") << "mark@example.org" << "Abcdefg!" << "Abcdefg! " << "C";
        QTest::newRow("empty confirmation") << "mark@example.org" << "Abcdefg!" << "" << "C";
    }
    void signUpValidation()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, errors);
        SignUpPage page;
        QList<Call> calls;
        // The action receives the e-mail and password only; the confirmation is never passed on.
        page.setSignUpAction([&calls](QObject *, QString e, QString p) { return recordCall(&calls, e, p); });
        const AppLocalizations &texts = AppLocalizations::of(&page);
        type(page.emailField(), email);
        type(page.passwordField(), password);
        type(page.confirmField(), confirm);
        // Nothing is checked while typing.
        QCOMPARE(page.emailField()->errorText(), QString());
        // Validation runs only on this click, and the action is called only when no field shows a
        // message.
        page.findChild<QPushButton *>(QStringLiteral("signUpButton"))->click();
        QCOMPARE(page.emailField()->errorText(), errors.contains('E') ? texts.emailFormat() : QString());
        QCOMPARE(page.passwordField()->errorText(), errors.contains('P') ? texts.passwordFormat() : QString());
        QCOMPARE(page.confirmField()->errorText(), errors.contains('C') ? texts.confirmPasswordFormat() : QString());
        QCOMPARE(calls.size(), errors.isEmpty() ? 1 : 0);
        if (!calls.isEmpty()) {
            // The texts are passed as typed; these rows have no surrounding blanks to tell trimmed
            // from untrimmed.
            QCOMPARE(calls[0].email, email);
            QCOMPARE(calls[0].password, password);
        }
    }

    void messagesStayUntilTheNextSubmit()
    {
        SignUpPage page;
        // The action does nothing, so only the page's own checks decide what shows.
        page.setSignUpAction([](QObject *, QString, QString) -> QCoro::Task<void> { co_return; });
        page.findChild<QPushButton *>(QStringLiteral("signUpButton"))->click();
        QVERIFY(!page.emailField()->errorText().isEmpty());
        type(page.emailField(), QStringLiteral("mark@example.org"));
        // Typing a valid address leaves the old message in place; only the next submit clears it.
        QVERIFY(!page.emailField()->errorText().isEmpty());
        page.findChild<QPushButton *>(QStringLiteral("signUpButton"))->click();
        QCOMPARE(page.emailField()->errorText(), QString());
    }

    void signInPassesTrimmedTexts_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sentEmail");
        QTest::addColumn<QString>("sentPassword");
        // Sign-in doesn't validate its fields: even empty ones reach the action and set no
        // message.
        QTest::newRow("empty fields still call") << "" << "" << "" << "";
        // Only leading and trailing whitespace, here spaces and a tab, is removed; the blank
        // inside the password stays.
        QTest::newRow("surrounding blanks removed") << "  mark@example.org \t" << " pass word  " << "mark@example.org"
                                                    << "pass word";
        QTest::newRow("unchecked text") << "not an address" << "x" << "not an address" << "x";
    }
    void signInPassesTrimmedTexts()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, sentEmail);
        QFETCH(QString, sentPassword);
        SignInPage page;
        QList<Call> calls;
        page.setSignInAction([&calls](QObject *, QString e, QString p) { return recordCall(&calls, e, p); });
        type(page.emailField(), email);
        type(page.passwordField(), password);
        page.findChild<QPushButton *>(QStringLiteral("signInButton"))->click();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].email, sentEmail);
        QCOMPARE(calls[0].password, sentPassword);
        QCOMPARE(page.emailField()->errorText(), QString());
    }

    // With no account back end: sign-in and the reset request fail and say so; the
    // sign-up swallows its error and shows nothing. Typed values are kept.
    void outcomesWithoutAccountBackEnd()
    {
        {
            // No action is set, so the page's default action runs against the missing back end.
            SignInPage page;
            type(page.emailField(), QStringLiteral("mark@example.org"));
            type(page.passwordField(), QStringLiteral("Abcdefg!"));
            page.findChild<QPushButton *>(QStringLiteral("signInButton"))->click();
            // QTRY_COMPARE processes events and retries until the message appears or the wait
            // times out, so the check doesn't depend on when the failure is reported.
            QTRY_COMPARE(_navigation.snackbars, QStringList{AppLocalizations::of(&page).couldNotSignYouIn()});
            QCOMPARE(page.emailField()->text(), QStringLiteral("mark@example.org"));
            // Each failure logs exactly one vmk.account line, captured by the sink set in init.
            QCOMPARE(_diagnostics.size(), 1);
            QVERIFY(_diagnostics[0].startsWith(QStringLiteral("sign-in failed: ")));
        }
        // Cleared between the three screens, so each block counts only its own snack bar and
        // diagnostic line.
        _navigation.snackbars.clear();
        _diagnostics.clear();
        {
            SignUpPage page;
            type(page.emailField(), QStringLiteral("mark@example.org"));
            type(page.passwordField(), QStringLiteral("Abcdefg!"));
            type(page.confirmField(), QStringLiteral("Abcdefg!"));
            page.findChild<QPushButton *>(QStringLiteral("signUpButton"))->click();
            // Told, as on the other two screens, and nothing typed is lost.
            QTRY_COMPARE(_navigation.snackbars, QStringList{AppLocalizations::of(&page).errorUnexpected()});
            // No route was requested: a failed sign-up stays on the form.
            QCOMPARE(_navigation.pushed, QStringList());
            QCOMPARE(page.passwordField()->text(), QStringLiteral("Abcdefg!"));
            QCOMPARE(_diagnostics.size(), 1);
            QVERIFY(_diagnostics[0].startsWith(QStringLiteral("sign-up failed: ")));
        }
        _navigation.snackbars.clear();
        _diagnostics.clear();
        {
            ForgotPasswordPage page;
            type(page.emailField(), QStringLiteral("mark@example.org"));
            page.findChild<QPushButton *>(QStringLiteral("resetPasswordButton"))->click();
            QTRY_COMPARE(_navigation.snackbars, QStringList{AppLocalizations::of(&page).errorUnexpected()});
            QCOMPARE(page.emailField()->text(), QStringLiteral("mark@example.org"));
            // The address was valid, so no format message is shown; the snack bar alone reports
            // the failure.
            QCOMPARE(page.emailField()->errorText(), QString());
            QCOMPARE(_diagnostics.size(), 1);
        }
    }

    void resetChecksTheAddressFirst()
    {
        ForgotPasswordPage page;
        QList<Call> calls;
        // The reset action takes only the address, so the recorded password is empty.
        page.setResetAction([&calls](QObject *, QString e) { return recordCall(&calls, e, QString()); });
        type(page.emailField(), QStringLiteral("mark@localhost"));
        page.findChild<QPushButton *>(QStringLiteral("resetPasswordButton"))->click();
        QCOMPARE(page.emailField()->errorText(), AppLocalizations::of(&page).emailFormat());
        QVERIFY(calls.isEmpty());
        type(page.emailField(), QStringLiteral("mark@example.org"));
        // Emitting returnPressed directly submits as the button does, so the page must route the
        // field's Return to the same check-then-call path.
        page.emailField()->edit()->returnPressed();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].email, QStringLiteral("mark@example.org"));
        QCOMPARE(page.emailField()->errorText(), QString());
    }

    void linksAndTitles()
    {
        SignInPage signIn;
        const AppLocalizations &texts = AppLocalizations::of(&signIn);
        QCOMPARE(signIn.title(), texts.signIn());
        QCOMPARE(signIn.passwordField()->edit()->echoMode(), QLineEdit::Password);
        // The href is '#' for both links, and different routes are still pushed, so the page picks
        // the route by which label fired, not by the href.
        Q_EMIT signIn.findChild<QLabel *>(QStringLiteral("forgotPasswordLink"))->linkActivated(QStringLiteral("#"));
        Q_EMIT signIn.findChild<QLabel *>(QStringLiteral("createAccountLink"))->linkActivated(QStringLiteral("#"));
        QCOMPARE(_navigation.pushed, (QStringList{QStringLiteral("/forgotPassword"), QStringLiteral("/signUp")}));

        SignUpPage signUp;
        QCOMPARE(signUp.title(), texts.signUp());
        Q_EMIT signUp.findChild<QLabel *>(QStringLiteral("logInLink"))->linkActivated(QStringLiteral("#"));
        // The sign-up page's log-in link goes back instead of pushing a sign-in route.
        QCOMPARE(_navigation.backs, 1);

        // "Log in" on the reset screen returns to the sign-in screen it was opened
        // from, rather than stacking a second one.
        ForgotPasswordPage reset;
        QCOMPARE(reset.title(), texts.forgotPassword());
        // Snapshot taken so the reset link can be shown to add no route.
        const QStringList pushedBefore = _navigation.pushed;
        Q_EMIT reset.findChild<QLabel *>(QStringLiteral("logInLink"))->linkActivated(QStringLiteral("#"));
        QCOMPARE(_navigation.backs, 2);
        QCOMPARE(_navigation.pushed, pushedBefore);
    }

    // Six rows: each of the three screens in both layout directions, with the arrow expected on
    // the back button for that direction.
    void everyScreenCanBeLeft_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("arrow");
        for (int screen : {0, 1, 2}) {
            // screen indexes this list and the chain of ifs in everyScreenCanBeLeft: 0 is sign-in,
            // 1 sign-up, 2 reset.
            const QString name = QStringList{u"sign-in"_qs, u"sign-up"_qs, u"reset"_qs}[screen];
            QTest::addRow("%s, left to right", qPrintable(name)) << screen << Qt::LeftToRight << u"\u2190"_qs;
            QTest::addRow("%s, right to left", qPrintable(name)) << screen << Qt::RightToLeft << u"\u2192"_qs;
        }
    }
    void everyScreenCanBeLeft()
    {
        QFETCH(int, screen);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, arrow);
        // Set application-wide before the page is built, so the page lays itself out for that
        // direction from the start; set back to left to right at the end.
        QApplication::setLayoutDirection(direction);
        std::unique_ptr<AccountScreen> page;
        if (screen == 0)
            page = std::make_unique<SignInPage>();
        else if (screen == 1)
            page = std::make_unique<SignUpPage>();
        else
            page = std::make_unique<ForgotPasswordPage>();
        page->resize(500, 700);
        page->show();
        // Exposure alone is accepted where the window is never made active, so the test doesn't
        // hang on activation.
        QVERIFY(QTest::qWaitForWindowActive(page.get()) || QTest::qWaitForWindowExposed(page.get()));

        // The back control stands at the start of the app bar and points the way back.
        QToolButton *back = page->backButton();
        QVERIFY(back && back->isVisible());
        QCOMPARE(back->text(), arrow);
        const QPoint at = back->mapTo(page.get(), back->rect().center());
        // With a width of 500, the button's centre must lie left of 125 for left to right, or
        // right of 375 for right to left.
        QVERIFY(direction == Qt::LeftToRight ? at.x() < page->width() / 4 : at.x() > 3 * page->width() / 4);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(_navigation.backs, 1);

        // Escape too, also while a field has the focus.
        page->findChild<QLineEdit *>()->setFocus();
        // The key goes to the focused line edit, so Escape must reach the page's back handling
        // even from inside a field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(_navigation.backs, 2);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // The error texts are drawn in the error colour of the scheme in force, also
    // after a switch while they show.
    void errorTextsFollowTheTheme()
    {
        // The light scheme is applied first, so the message is first painted in light colours
        // before the loop switches schemes.
        AppTheme::apply(AppTheme::lightColorScheme());
        SignUpPage page;
        page.setSignUpAction([](QObject *, QString, QString) -> QCoro::Task<void> { co_return; });
        page.resize(500, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.findChild<QPushButton *>(QStringLiteral("signUpButton"))->click();
        auto *error = page.emailField()->findChild<QLabel *>(QStringLiteral("emailFieldError"));
        QVERIFY(error && error->isVisible());
        // Counts pixels whose colour lies within a summed channel distance of 24 from the wanted
        // one; the bool result of the comparison adds 1 per match.
        const auto inkOf = [error](QRgb rgb) {
            const QImage image = error->grab().toImage();
            const QColor wanted = QColor::fromRgb(rgb);
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green())
                            + std::abs(c.blue() - wanted.blue()) <= 24;
                }
            return n;
        };
        // Dark first, then light, so each pass follows a real switch while the message is showing.
        for (const AppTheme::ColorScheme *scheme : {&AppTheme::darkColorScheme(), &AppTheme::lightColorScheme()}) {
            AppTheme::apply(*scheme);
            const AppTheme::ColorScheme &other =
                scheme == &AppTheme::lightColorScheme() ? AppTheme::darkColorScheme() : AppTheme::lightColorScheme();
            QVERIFY2(inkOf(scheme->error) > 20, qPrintable(QString::number(inkOf(scheme->error))));
            // No pixel near the other scheme's error colour means the label repainted after apply
            // instead of keeping its old ink.
            QCOMPARE(inkOf(other.error), 0);
        }
    }

    void passwordsAreMaskedWithBullets()
    {
        AppTheme::apply(AppTheme::lightColorScheme());
        SignUpPage page;
        for (FormField *field : {page.passwordField(), page.confirmField()}) {
            type(field, QStringLiteral("Abcdefg!"));
            // displayText shows one U+2022 bullet per typed character: eight for "Abcdefg!", in
            // both the password and the confirmation field.
            QCOMPARE(field->edit()->displayText(), QString(8, QChar(0x2022)));
        }
    }
};

// A full application is needed here, because the tests show widgets and send mouse and key events.
QTEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
