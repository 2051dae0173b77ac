#pragma once

class PluginRegistrar;

// Registrar "FirebaseAuthPluginCApi". Channel "firebase_auth".
void FirebaseAuthPluginCApiRegisterWithRegistrar(PluginRegistrar *registrar);
