/*
 * Always fails: currentPlatform() throws UnsupportedError. The message names the operating system
 * chosen at compile time by platformName(): Windows, macOS or Linux, with a generic wording on any
 * other system.
 */
#include "firebase_options.h"

#include "enums/errors.h"

namespace {

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QStringLiteral("this platform");
#endif
}

} // namespace

FirebaseOptions DefaultFirebaseOptions::currentPlatform()
{
    // The message is filled in with platformName(), for example "...configured for linux - you can
    // reconfigure...".
    throw UnsupportedError(QStringLiteral("DefaultFirebaseOptions have not been configured for %1 - "
                                          "you can reconfigure this by running the Firebase configuration "
                                          "tool again.")
                               .arg(platformName()));
}
