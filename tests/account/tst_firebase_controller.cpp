/*
 * Tests the account controller and the service layer beneath it on a platform with no configured
 * options. Start-up should log one diagnostic and leave no app, the authentication accessors
 * should stay empty, the controller should be registered once in the dependency container, and the
 * no-app error should have a fixed plugin, code and message. init installs a recording navigation
 * and a diagnostics sink before each test. cleanup removes them, deletes every app made and clears
 * the container, so each test starts with no app. The data-driven accountCalls runs each account
 * action with or without a test app, then checks which exception escaped and whether a snack bar
 * was shown.
 */
#include "common/coro_test.h"
#include "common/diagnostic_categories.h"
#include "controllers/firebase_controller.h"
#include "enums/errors.h"
#include "firebase_options.h"
#include "i18n/app_localizations.h"
#include "platform/dependency_container.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "services/firebase/firebase.h"
#include "services/firebase/firebase_app.h"
#include "services/firebase/firebase_auth.h"
#include "services/firebase/firebase_auth_exception.h"
#include "services/firebase/firebase_exception.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The snack-bar host of a running root view, reduced to what the account actions use.
class RecordingNavigation final : public Navigation
{
public:
    // The account actions don't change routes in these tests, so the route calls report failure
    // and record nothing.
    bool pushNamed(const QString &) override { return false; }
    bool offAllNamed(const QString &) override { return false; }
    void back() override {}
    QString currentRouteName() const override { return {}; }
    // Keeps each title and message pair in order, so a test can check both the count and the
    // wording of snack bars.
    void showSnackbar(const QString &title, const QString &message) override
    {
        snackBars.append({title, message});
    }

    QList<QPair<QString, QString>> snackBars;
};

// Options of a project that exists only in this test, so that an app can be made.
FirebaseOptions testOptions()
{
    // A new value is built on each call. noAppErrorIsWorded relies on a second initializeApp with
    // an equal value returning the same app, while a copy with only projectId changed is refused.
    return FirebaseOptions{u"key"_qs, u"1:2:web:3"_qs, u"2"_qs, u"test-project"_qs, {}, {}};
}

// Which of the three ends accountCalls observed; completes means no exception escaped runTask.
enum class Outcome { completes, failsWithNoApp, failsWithAuthError };

using AccountCall = std::function<QCoro::Task<void>(QObject *)>;

} // namespace

// QTest data columns and QFETCH need both types to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(AccountCall)
Q_DECLARE_METATYPE(Outcome)

class TestFirebaseController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void optionsAreNotConfiguredForThisPlatform();
    void startUpLogsTheFailureAndGoesOn();
    void authenticationStateStaysEmpty();
    void registeredOnceForTheProcess();
    void noAppErrorIsWorded();
    void accountCalls_data();
    void accountCalls();

private:
    RecordingNavigation _navigation;
    QStringList _diagnostics;
};

// Runs before every test function: it drops records from the previous test, points Navigation at
// the recorder and routes lines of the vmk.account category into _diagnostics.
void TestFirebaseController::init()
{
    _navigation.snackBars.clear();
    _diagnostics.clear();
    Navigation::setCurrent(&_navigation);
    enableDiagnostics({"vmk.account"});
    setDiagnosticSink([this](const QString &line) { _diagnostics.append(line); });
}

// The sink and navigation are detached first. Deleting every app undoes any initializeApp, so the
// next test again starts with Firebase::apps() empty.
void TestFirebaseController::cleanup()
{
    setDiagnosticSink({});
    Navigation::setCurrent(nullptr);
    for (FirebaseApp *app : Firebase::apps())
        Firebase::deleteApp(app->name());
    DependencyContainer::instance().clear();
    // Destroys objects queued with deleteLater before the next test runs, since there is no
    // running event loop to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// currentPlatform must throw UnsupportedError with the not-configured wording and a hint to
// reconfigure; reaching QFAIL means it returned normally.
void TestFirebaseController::optionsAreNotConfiguredForThisPlatform()
{
    try {
        DefaultFirebaseOptions::currentPlatform();
        QFAIL("options for this platform exist");
    } catch (const UnsupportedError &error) {
        QVERIFY2(error.message().startsWith(u"DefaultFirebaseOptions have not been configured for "_qs),
                 qPrintable(error.message()));
        QVERIFY(error.message().contains(u"reconfigure"_qs));
    }
}

void TestFirebaseController::startUpLogsTheFailureAndGoesOn()
{
    // The guarded start-up step completes; the failure is one diagnostic line.
    runTask(startAccountBackEnd());
    // Exactly one line: the guarded step catches the failure and logs it once instead of
    // rethrowing it.
    QCOMPARE(_diagnostics.size(), 1);
    QVERIFY2(_diagnostics.first().startsWith(u"Unsupported operation: DefaultFirebaseOptions have not been configured"_qs),
             qPrintable(_diagnostics.first()));
    // Neither the controller nor Firebase's app list holds an app after the failed start.
    QVERIFY(!firebaseController()->firebaseApp());
    QVERIFY(Firebase::apps().isEmpty());

    // Awaited on its own, the initialisation fails with the options error.
    VMK_EXPECT_THROW(runTask(firebaseController()->initializeApp()), UnsupportedError);
    // A failed initializeApp still leaves the controller without an app.
    QVERIFY(!firebaseController()->firebaseApp());
}

void TestFirebaseController::authenticationStateStaysEmpty()
{
    FirebaseController *controller = firebaseController();
    // Repeated three times to show that later calls keep returning empty and log nothing, rather
    // than changing on a second or third call.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!controller->initializeAuth());
        QVERIFY(!controller->getAuth().has_value());
        QVERIFY(!controller->currentUser().has_value());
    }
    QVERIFY(_diagnostics.isEmpty());
}

void TestFirebaseController::registeredOnceForTheProcess()
{
    FirebaseController *first = firebaseController();
    // firebaseController() returns the same pointer on each call, and it is the instance held in
    // the container.
    QCOMPARE(firebaseController(), first);
    QCOMPARE(DependencyContainer::instance().find<FirebaseController>(), first);
    // put with a fresh instance hands back the already registered one, so a second registration
    // doesn't replace the first.
    QCOMPARE(DependencyContainer::instance().put(std::make_unique<FirebaseController>()), first);
}

void TestFirebaseController::noAppErrorIsWorded()
{
    try {
        // With no app created, Firebase::app() must throw the core no-app error instead of
        // returning null.
        Firebase::app();
        QFAIL("a default app exists");
    } catch (const FirebaseException &error) {
        QCOMPARE(error.plugin(), u"core"_qs);
        QCOMPARE(error.code(), u"no-app"_qs);
        QCOMPARE(error.message(), u"No Firebase App '[DEFAULT]' has been created - call Firebase.initializeApp()"_qs);
    }
    VMK_EXPECT_THROW(FirebaseAuth::instance(), FirebaseException);

    // Once an app exists, a second initialisation with other options is refused.
    FirebaseApp *app = runTask(Firebase::initializeApp(testOptions()));
    // After the first successful initializeApp, that app becomes the default returned by app().
    QCOMPARE(Firebase::app(), app);
    // Initialising again with equal options returns the existing app rather than failing.
    QCOMPARE(runTask(Firebase::initializeApp(testOptions())), app);
    // Changing only projectId is enough for the next initializeApp to be refused.
    FirebaseOptions other = testOptions();
    other.projectId = u"other"_qs;
    VMK_EXPECT_THROW(runTask(Firebase::initializeApp(other)), FirebaseException);
}

void TestFirebaseController::accountCalls_data()
{
    QTest::addColumn<bool>("withApp");
    QTest::addColumn<AccountCall>("call");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("snackBarShown");

    // Each call captures fixed credentials, so the only thing passed in at run time is the screen
    // object.
    const AccountCall signIn = [](QObject *screen) {
        return signInWithEmail(screen, u"reader@example.org"_qs, u"secret1"_qs);
    };
    const AccountCall signUp = [](QObject *screen) {
        return signUpWithEmailAndPassword(screen, u"reader@example.org"_qs, u"secret1"_qs);
    };
    const AccountCall reset = [](QObject *screen) { return sendForgotPasswordEmail(screen, u"reader@example.org"_qs); };

    // Where the back end never came up, as on every platform this program ships on.
    QTest::newRow("sign-in, no app: core error propagates") << false << signIn << Outcome::failsWithNoApp << false;
    // Without an app, every action lets the no-app FirebaseException escape and shows no snack
    // bar.
    QTest::newRow("sign-up, no app: propagates") << false << signUp << Outcome::failsWithNoApp << false;
    QTest::newRow("reset mail, no app: propagates") << false << reset << Outcome::failsWithNoApp << false;
    // With an app, the authentication service itself refuses.
    QTest::newRow("sign-in, auth error: snack bar") << true << signIn << Outcome::completes << true;
    // Only sign-in turns the auth error into a snack bar; sign-up and reset let
    // FirebaseAuthException escape to the caller.
    QTest::newRow("sign-up, auth error: propagates") << true << signUp << Outcome::failsWithAuthError << false;
    QTest::newRow("reset mail, auth error: propagates") << true << reset << Outcome::failsWithAuthError << false;
}

void TestFirebaseController::accountCalls()
{
    QFETCH(bool, withApp);
    QFETCH(AccountCall, call);
    QFETCH(Outcome, outcome);
    QFETCH(bool, snackBarShown);

    // The app comes from testOptions, so the authentication service is reached and refuses the
    // request.
    if (withApp)
        runTask(Firebase::initializeApp(testOptions()));
    QObject screen;

    // Stays completes when runTask returns normally.
    Outcome seen = Outcome::completes;
    // Catch clauses are tried in order, so the auth exception is matched first. A
    // FirebaseException that reaches the second clause must carry the no-app code.
    try {
        runTask(call(&screen));
    } catch (const FirebaseAuthException &) {
        seen = Outcome::failsWithAuthError;
    } catch (const FirebaseException &error) {
        QCOMPARE(error.code(), u"no-app"_qs);
        seen = Outcome::failsWithNoApp;
    }
    QCOMPARE(seen, outcome);

    if (snackBarShown) {
        QCOMPARE(_navigation.snackBars.size(), 1);
        // The sign-in snack bar has an empty title, and its message is the could-not-sign-in text
        // localised for the screen that was passed in.
        QCOMPARE(_navigation.snackBars.first().second, AppLocalizations::of(&screen).couldNotSignYouIn());
        QVERIFY(_navigation.snackBars.first().first.isEmpty());
    } else {
        QVERIFY(_navigation.snackBars.isEmpty());
    }
}

// No GUI application is needed, because these tests touch no widgets.
QTEST_GUILESS_MAIN(TestFirebaseController)
#include "tst_firebase_controller.moc"
