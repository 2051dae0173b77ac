#pragma once

#include "services/firebase/firebase_user.h"

#include <QString>

#include <optional>

#include <qcorotask.h>

class FirebaseApp;

// E-mail and password accounts of one app. This build carries no authentication
// transport: the account operations fail with FirebaseAuthException
// "operation-not-allowed" and no user is ever signed in. Only the lookups of the app
// and of its instance behave as the service's own.
class FirebaseAuth final
{
public:
    // The instance of the default app; throws the core "no-app" error without one.
    static FirebaseAuth *instance();
    // The instance of the given app, made on first use; throws "no-app" for none.
    static FirebaseAuth *instanceFor(FirebaseApp *app);

    FirebaseApp *app() const { return _app; }
    std::optional<FirebaseUser> currentUser() const { return _currentUser; }

    [[nodiscard]] QCoro::Task<FirebaseUser> signInWithEmailAndPassword(QString email, QString password);
    [[nodiscard]] QCoro::Task<FirebaseUser> createUserWithEmailAndPassword(QString email, QString password);
    [[nodiscard]] QCoro::Task<void> sendPasswordResetEmail(QString email);

private:
    friend class Firebase;
    explicit FirebaseAuth(FirebaseApp *app)
        : _app(app)
    {
    }
    static void forgetApp(FirebaseApp *app);

    FirebaseApp *_app;
    std::optional<FirebaseUser> _currentUser;
};
