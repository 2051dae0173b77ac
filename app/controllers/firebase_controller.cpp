#include "controllers/firebase_controller.h"

#include "firebase_options.h"
#include "i18n/app_localizations.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "services/firebase/firebase.h"
#include "services/firebase/firebase_auth.h"
#include "services/firebase/firebase_auth_exception.h"
#include "services/firebase/firebase_exception.h"

#include <QPointer>

#include <exception>
#include <memory>

namespace {

void showSnackbar(const SnackBar &snackBar)
{
    if (Navigation *navigation = Navigation::current())
        navigation->showSnackbar(QString(), snackBar.text);
}

} // namespace

FirebaseController::FirebaseController(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<void> FirebaseController::initializeApp()
{
    // The options are read before anything is awaited, so where none exist the task
    // fails at once and no app is registered.
    FirebaseOptions options = DefaultFirebaseOptions::currentPlatform();
    QPointer<FirebaseController> self(this);
    FirebaseApp *app = co_await Firebase::initializeApp(std::move(options));
    if (self) {
        self->_firebaseApp = app;
        Q_EMIT self->updated();
    }
}

FirebaseAuth *FirebaseController::initializeAuth()
{
    try {
        return FirebaseAuth::instanceFor(Firebase::app());
    } catch (const std::exception &) {
        // No default app: accounts are simply unavailable.
        return nullptr;
    }
}

std::optional<FirebaseUser> FirebaseController::getAuth()
{
    FirebaseAuth *auth = initializeAuth();
    _currentUser = auth ? auth->currentUser() : std::nullopt;
    return _currentUser;
}

FirebaseController *firebaseController()
{
    auto &container = DependencyContainer::instance();
    if (container.isRegistered<FirebaseController>())
        return container.find<FirebaseController>();
    return container.put(std::make_unique<FirebaseController>());
}

[[nodiscard]] QCoro::Task<void> startAccountBackEnd()
{
    try {
        co_await firebaseController()->initializeApp();
        // Analytics would be fetched from the initialised app here; no platform of
        // this program gets that far.
    } catch (const std::exception &error) {
        diagnostic(vmkAccount(), QString::fromUtf8(error.what()));
    } catch (...) {
        diagnostic(vmkAccount(), QStringLiteral("account back end: unknown error"));
    }
}

SnackBar generateSnackbar(const QString &text)
{
    return SnackBar{text};
}

[[nodiscard]] QCoro::Task<void> signInWithEmail(QObject *context, QString email, QString password)
{
    QPointer<QObject> screen(context);
    try {
        FirebaseAuth *auth = FirebaseAuth::instanceFor(Firebase::app());
        co_await auth->signInWithEmailAndPassword(std::move(email), std::move(password));
    } catch (const FirebaseAuthException &) {
        // A refused sign-in is the user's to fix; tell them, unless they left the screen.
        if (screen)
            showSnackbar(generateSnackbar(AppLocalizations::of(screen).couldNotSignYouIn()));
    }
}

[[nodiscard]] QCoro::Task<void> signUpWithEmailAndPassword(QObject *context, QString email, QString password)
{
    // Errors go to the sign-up screen, which tells the user: swallowed here, a failed
    // sign-up looked exactly like a button that does nothing.
    Q_UNUSED(context);
    FirebaseAuth *auth = FirebaseAuth::instanceFor(Firebase::app());
    co_await auth->createUserWithEmailAndPassword(std::move(email), std::move(password));
}

[[nodiscard]] QCoro::Task<void> sendForgotPasswordEmail(QObject *context, QString email)
{
    FirebaseAuth *auth = FirebaseAuth::instanceFor(Firebase::app());
    co_await auth->sendPasswordResetEmail(std::move(email));
}
