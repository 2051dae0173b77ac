/*
 * Keeps the initialised apps in one process-wide map keyed by name, which owns each app.
 * initializeApp checks the options and inserts, app and apps read the map, and deleteApp drops the
 * app's auth instance before erasing the app, so no auth entry keeps a pointer to a freed app.
 */
#include "services/firebase/firebase.h"

#include "services/firebase/firebase_app.h"
#include "services/firebase/firebase_auth.h"
#include "services/firebase/firebase_exception.h"

#include <map>
#include <memory>

namespace {

std::map<QString, std::unique_ptr<FirebaseApp>> &registry()
{
    static std::map<QString, std::unique_ptr<FirebaseApp>> apps;
    return apps;
}

FirebaseApp *registerApp(const FirebaseOptions &options, const QString &name)
{
    if (options.apiKey.isEmpty() || options.appId.isEmpty() || options.projectId.isEmpty())
        throw FirebaseException(QStringLiteral("core"), QStringLiteral("invalid-options"),
                                QStringLiteral("Firebase options need an api key, an app id and a project id"));
    auto &apps = registry();
    // A name already present returns the existing app only when every option field matches; any
    // difference is duplicate-app.
    if (auto it = apps.find(name); it != apps.end()) {
        if (it->second->options() == options)
            return it->second.get();
        throw FirebaseException(QStringLiteral("core"), QStringLiteral("duplicate-app"),
                                QStringLiteral("A Firebase App named \"%1\" already exists").arg(name));
    }
    auto app = std::make_unique<FirebaseApp>(name, options);
    return apps.emplace(name, std::move(app)).first->second.get();
}

} // namespace

// Completes without suspending; a validation error thrown here reaches the caller when the task is
// awaited.
QCoro::Task<FirebaseApp *> Firebase::initializeApp(FirebaseOptions options, QString name)
{
    co_return registerApp(options, name);
}

FirebaseApp *Firebase::app(const QString &name)
{
    auto &apps = registry();
    auto it = apps.find(name);
    if (it == apps.end())
        throw FirebaseException::noApp(name);
    return it->second.get();
}

QList<FirebaseApp *> Firebase::apps()
{
    QList<FirebaseApp *> result;
    // The map is ordered by name, so the list comes back sorted by app name.
    for (const auto &[name, app] : registry())
        result.append(app.get());
    return result;
}

void Firebase::deleteApp(const QString &name)
{
    auto &apps = registry();
    auto it = apps.find(name);
    // Unknown names are ignored.
    if (it == apps.end())
        return;
    FirebaseAuth::forgetApp(it->second.get());
    apps.erase(it);
}
