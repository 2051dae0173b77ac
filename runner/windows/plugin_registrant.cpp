/*
 * Registers each native plug-in with the engine through the registrar the engine hands out for the
 * plug-in's name. The calls run in name order, which the smoke tests check, so a new plug-in
 * belongs in its sorted place. The engine must not be null, since it is used without a check.
 */
#include "plugin_registrant.h"

#include "engine_embedding.h"
#include "plugins/plugin_entries.h"

void RegisterAllPlugins(Engine *engine)
{
    DeepLinksPluginRegisterWithRegistrar(engine->registrarForPlugin("DeepLinksPlugin"));
    DesktopConnectivityPluginRegisterWithRegistrar(engine->registrarForPlugin("DesktopConnectivityPlugin"));
    FirebaseAuthPluginCApiRegisterWithRegistrar(engine->registrarForPlugin("FirebaseAuthPluginCApi"));
    FirebaseCorePluginCApiRegisterWithRegistrar(engine->registrarForPlugin("FirebaseCorePluginCApi"));
    FullScreenWindowPluginRegisterWithRegistrar(engine->registrarForPlugin("FullScreenWindowPlugin"));
    ScreenInformationPluginRegisterWithRegistrar(engine->registrarForPlugin("ScreenInformationPlugin"));
    SqliteLibraryPluginRegisterWithRegistrar(engine->registrarForPlugin("SqliteLibraryPlugin"));
    UrlLauncherPluginRegisterWithRegistrar(engine->registrarForPlugin("UrlLauncherPlugin"));
    WindowManagerPluginRegisterWithRegistrar(engine->registrarForPlugin("WindowManagerPlugin"));
}
