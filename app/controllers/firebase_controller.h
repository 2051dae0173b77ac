#pragma once

#include "controllers/snack_bar.h"
#include "platform/dependency_container.h"
#include "services/firebase/firebase_user.h"

#include <QObject>
#include <QString>

#include <optional>

#include <qcorotask.h>

class FirebaseApp;
class FirebaseAuth;

// The process-wide holder of the account back end's state. Screens test firebaseApp
// before recording analytics; it stays empty wherever the back end cannot be
// initialised (every platform this program ships on).
class FirebaseController final : public QObject, public Lifecycle
{
    Q_OBJECT

public:
    explicit FirebaseController(QObject *parent = nullptr);

    FirebaseApp *firebaseApp() const { return _firebaseApp; }
    std::optional<FirebaseUser> currentUser() const { return _currentUser; }

    // Initialises the default app with the platform's options. Fails with the options
    // error where none are configured, and then initialises nothing.
    [[nodiscard]] QCoro::Task<void> initializeApp();

    // The Authentication instance of the default app, or none; never throws.
    FirebaseAuth *initializeAuth();

    // The signed-in user, refreshed from the Authentication instance: none while the
    // default app does not exist.
    std::optional<FirebaseUser> getAuth();

Q_SIGNALS:
    void updated();

private:
    FirebaseApp *_firebaseApp = nullptr;
    std::optional<FirebaseUser> _currentUser;
};

// The registered FirebaseController, registered on the first call.
FirebaseController *firebaseController();

// Start-up's guarded step: initialises the back end and, when that fails (as it does
// where no options are configured), writes the error's text as a diagnostic line and
// returns normally so that start-up goes on.
[[nodiscard]] QCoro::Task<void> startAccountBackEnd();

// A snack bar whose only content is the text.
SnackBar generateSnackbar(const QString &text);

// The account actions of the sign-in, sign-up and password-reset screens. context is
// the calling screen: its texts are used and, while it still exists, the snack-bar
// host shows what the action reports.
//
// Sign-in answers an authentication error with the couldNotSignYouIn snack bar;
// any other error (the core "no-app" error where the back end never came up)
// propagates to the awaiting caller.
[[nodiscard]] QCoro::Task<void> signInWithEmail(QObject *context, QString email, QString password);
// Nothing is caught: every error propagates to the caller, which reports it.
[[nodiscard]] QCoro::Task<void> signUpWithEmailAndPassword(QObject *context, QString email, QString password);
// Nothing is caught: every error propagates to the caller.
[[nodiscard]] QCoro::Task<void> sendForgotPasswordEmail(QObject *context, QString email);
