#pragma once

#include "services/firebase/firebase_exception.h"

// An error of the authentication service itself (wrong password, unknown user, no
// service), as opposed to the core errors of the app registry: callers answer the
// first kind with a message to the user and let the second propagate.
class FirebaseAuthException : public FirebaseException
{
public:
    FirebaseAuthException(const QString &code, const QString &message)
        : FirebaseException(QStringLiteral("auth"), code, message)
    {
    }
};
