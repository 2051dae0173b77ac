// Stand-ins for the native plug-ins other than deep links in the cross build:
// each registers and does nothing else, so the runner's registration list runs
// in full against the test engine.
#include "plugins/plugin_entries.h"

extern "C" {
void DesktopConnectivityPluginRegisterWithRegistrar(PluginRegistrar *) {}
void FirebaseAuthPluginCApiRegisterWithRegistrar(PluginRegistrar *) {}
void FirebaseCorePluginCApiRegisterWithRegistrar(PluginRegistrar *) {}
void FullScreenWindowPluginRegisterWithRegistrar(PluginRegistrar *) {}
void ScreenInformationPluginRegisterWithRegistrar(PluginRegistrar *) {}
void SqliteLibraryPluginRegisterWithRegistrar(PluginRegistrar *) {}
void UrlLauncherPluginRegisterWithRegistrar(PluginRegistrar *) {}
void WindowManagerPluginRegisterWithRegistrar(PluginRegistrar *) {}
}
