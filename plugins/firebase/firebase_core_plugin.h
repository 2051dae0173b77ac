#pragma once

class PluginRegistrar;

// Registrar "FirebaseCorePluginCApi". Channel "firebase_core".
void FirebaseCorePluginCApiRegisterWithRegistrar(PluginRegistrar *registrar);
