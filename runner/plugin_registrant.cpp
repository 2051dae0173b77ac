/*
 * Hands each native plug-in the registrar that the engine gives for that plug-in's name.
 */
#include "runner/plugin_registrant.h"

#include "engine/engine.h"
#include "plugins/connectivity/connectivity_plugin.h"
#include "plugins/deep_links/deep_links_plugin.h"
#include "plugins/firebase/firebase_auth_plugin.h"
#include "plugins/firebase/firebase_core_plugin.h"
#include "plugins/full_screen_window/full_screen_window_plugin.h"
#include "plugins/screen_information/screen_information_plugin.h"
#include "plugins/sqlite/sqlite_library_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "plugins/wakelock/wakelock_plugin.h"
#include "plugins/window_manager/window_manager_plugin.h"

void RegisterAllPlugins(Engine *engine)
{
    // The name string is the key the engine looks up for each registrar. The screen, URL, wakelock
    // and window plug-ins each set the handler of a different channel name, so their order here
    // does not change which handler answers a call.
    DeepLinksPluginRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
    DesktopConnectivityPluginRegisterWithRegistrar(
        engine->registrarForPlugin(QStringLiteral("DesktopConnectivityPlugin")));
    FirebaseAuthPluginCApiRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("FirebaseAuthPluginCApi")));
    FirebaseCorePluginCApiRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("FirebaseCorePluginCApi")));
    FullScreenWindowPluginRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("FullScreenWindowPlugin")));
    ScreenInformationPluginRegisterWithRegistrar(
        engine->registrarForPlugin(QStringLiteral("ScreenInformationPlugin")));
    // The SQLite registration does nothing at run time. The call only requires the plug-in's
    // library to be linked into the program.
    SqliteLibraryPluginRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("SqliteLibraryPlugin")));
    UrlLauncherPluginRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("UrlLauncherPlugin")));
    WakelockPluginRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("WakelockPlugin")));
    // The window manager plug-in reads the registrar's view during this call and keeps it, so the
    // engine must already have its view when this runs.
    WindowManagerPluginRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("WindowManagerPlugin")));
}
