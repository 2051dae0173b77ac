#pragma once

#include "services/firebase/firebase_options.h"

#include <QList>
#include <QString>

#include <qcorotask.h>

class FirebaseApp;

// The registry of initialised apps. Nothing is initialised until initializeApp is
// called with options; every lookup of an app that does not exist fails with the
// core "no-app" error.
class Firebase final
{
public:
    Firebase() = delete;

    static QString defaultAppName() { return QStringLiteral("[DEFAULT]"); }

    // Initialises the named app. Initialising a name again with the same options gives
    // the existing app; with other options it fails ("duplicate-app"). Options without
    // an api key, app id or project id fail ("invalid-options").
    [[nodiscard]] static QCoro::Task<FirebaseApp *> initializeApp(FirebaseOptions options,
                                                                  QString name = defaultAppName());

    // The named app; throws FirebaseException "no-app" when it has not been initialised.
    static FirebaseApp *app(const QString &name = defaultAppName());
    static QList<FirebaseApp *> apps();

    // Drops the named app and its services (tests, sign-out of a secondary app).
    static void deleteApp(const QString &name);
};
