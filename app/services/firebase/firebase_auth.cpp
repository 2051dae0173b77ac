/*
 * Hands out one auth object per app from a process-wide map, creating it on first lookup. Each of
 * the three account operations throws the operation-not-allowed auth error.
 */
#include "services/firebase/firebase_auth.h"

#include "services/firebase/firebase.h"
#include "services/firebase/firebase_app.h"
#include "services/firebase/firebase_auth_exception.h"
#include "services/firebase/firebase_exception.h"

#include <map>
#include <memory>

namespace {

std::map<FirebaseApp *, std::unique_ptr<FirebaseAuth>> &instances()
{
    static std::map<FirebaseApp *, std::unique_ptr<FirebaseAuth>> all;
    return all;
}

FirebaseAuthException unavailable()
{
    return FirebaseAuthException(QStringLiteral("operation-not-allowed"),
                                 QStringLiteral("E-mail and password accounts are not available in this build"));
}

} // namespace

FirebaseAuth *FirebaseAuth::instance()
{
    return instanceFor(Firebase::app());
}

FirebaseAuth *FirebaseAuth::instanceFor(FirebaseApp *app)
{
    // A null app is reported as the default app missing, whichever app was meant.
    if (!app)
        throw FirebaseException::noApp(Firebase::defaultAppName());
    auto &all = instances();
    auto it = all.find(app);
    // The constructor is private, so make_unique cannot reach it; the object is built with new
    // inside the class.
    if (it == all.end())
        it = all.emplace(app, std::unique_ptr<FirebaseAuth>(new FirebaseAuth(app))).first;
    return it->second.get();
}

void FirebaseAuth::forgetApp(FirebaseApp *app)
{
    // Called by Firebase::deleteApp before the app is freed; erasing an absent key does nothing.
    instances().erase(app);
}

QCoro::Task<FirebaseUser> FirebaseAuth::signInWithEmailAndPassword(QString email, QString password)
{
    // The co_return below only makes this a coroutine, so the error surfaces when the task is
    // awaited.
    throw unavailable();
    co_return FirebaseUser{};
}

QCoro::Task<FirebaseUser> FirebaseAuth::createUserWithEmailAndPassword(QString email, QString password)
{
    throw unavailable();
    co_return FirebaseUser{};
}

QCoro::Task<void> FirebaseAuth::sendPasswordResetEmail(QString email)
{
    throw unavailable();
    co_return;
}
