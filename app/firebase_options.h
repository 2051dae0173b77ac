#pragma once

#include "services/firebase/firebase_options.h"

// The account back end's project options for the platform the program runs on. No
// platform of this program has a project configured, so currentPlatform() fails with
// an UnsupportedError and the back end is never initialised.
class DefaultFirebaseOptions final
{
public:
    DefaultFirebaseOptions() = delete;

    static FirebaseOptions currentPlatform();
};
