/*
 * Registers the "firebase_auth" channel so each of its method calls fails with "no-app".
 */
#include "plugins/firebase/firebase_auth_plugin.h"

#include "plugins/firebase/unconfigured_channel.h"

#include <QString>

void FirebaseAuthPluginCApiRegisterWithRegistrar(PluginRegistrar *registrar)
{
    serveUnconfiguredChannel(registrar, QStringLiteral("firebase_auth"));
}
