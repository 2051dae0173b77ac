/*
 * Builds the Firebase layer's errors, whose what() joins plugin, code and message while each part
 * stays readable on its own.
 */
#include "services/firebase/firebase_exception.h"

FirebaseException::FirebaseException(const QString &plugin, const QString &code, const QString &message)
    : std::runtime_error(QStringLiteral("[%1/%2] %3").arg(plugin, code, message).toStdString())
    , _plugin(plugin)
    , _code(code)
    , _message(message)
{
}

FirebaseException FirebaseException::noApp(const QString &appName)
{
    // For "[DEFAULT]" what() reads "[core/no-app] No Firebase App '[DEFAULT]' has been created -
    // call Firebase.initializeApp()".
    return FirebaseException(QStringLiteral("core"), QStringLiteral("no-app"),
                             QStringLiteral("No Firebase App '%1' has been created - call Firebase.initializeApp()")
                                 .arg(appName));
}
