/*
 * Registers the "firebase_core" channel so each of its method calls fails with "no-app".
 */
#include "plugins/firebase/firebase_core_plugin.h"

#include "plugins/firebase/unconfigured_channel.h"

#include <QString>

void FirebaseCorePluginCApiRegisterWithRegistrar(PluginRegistrar *registrar)
{
    serveUnconfiguredChannel(registrar, QStringLiteral("firebase_core"));
}
