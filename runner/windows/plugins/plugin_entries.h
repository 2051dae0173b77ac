#pragma once

#include <windows.h>

class PluginRegistrar;

// The registration entries of the native plug-ins and the deep-link plug-in's
// hand-over call, as the runner links them.
extern "C" {
void DeepLinksPluginRegisterWithRegistrar(PluginRegistrar *registrar);
void DesktopConnectivityPluginRegisterWithRegistrar(PluginRegistrar *registrar);
void FirebaseAuthPluginCApiRegisterWithRegistrar(PluginRegistrar *registrar);
void FirebaseCorePluginCApiRegisterWithRegistrar(PluginRegistrar *registrar);
void FullScreenWindowPluginRegisterWithRegistrar(PluginRegistrar *registrar);
void ScreenInformationPluginRegisterWithRegistrar(PluginRegistrar *registrar);
void SqliteLibraryPluginRegisterWithRegistrar(PluginRegistrar *registrar);
void UrlLauncherPluginRegisterWithRegistrar(PluginRegistrar *registrar);
void WindowManagerPluginRegisterWithRegistrar(PluginRegistrar *registrar);

// Passes this process's launch links to the running instance that owns the window.
// Returns 1 when the instance took them, else 0.
int DeepLinksHandOverToWindow(HWND window);
}
