#include "plugin_registrant.h"

#include "engine_embedding.h"
#include "plugins/plugin_entries.h"

void RegisterAllPlugins(Engine *engine)
{
    DeepLinksPluginRegisterWithRegistrar(engine->registrarForPlugin("DeepLinksPlugin"));
    DeviceConnectivityPluginRegisterWithRegistrar(engine->registrarForPlugin("DeviceConnectivityPlugin"));
    FirebaseAuthPluginCApiRegisterWithRegistrar(engine->registrarForPlugin("FirebaseAuthPluginCApi"));
    FirebaseCorePluginCApiRegisterWithRegistrar(engine->registrarForPlugin("FirebaseCorePluginCApi"));
    FullScreenWindowPluginRegisterWithRegistrar(engine->registrarForPlugin("FullScreenWindowPlugin"));
    ScreenInfoPluginRegisterWithRegistrar(engine->registrarForPlugin("ScreenInfoPlugin"));
    SqlitePluginRegisterWithRegistrar(engine->registrarForPlugin("SqlitePlugin"));
    UrlLauncherPluginRegisterWithRegistrar(engine->registrarForPlugin("UrlLauncherPlugin"));
    WindowManagerPluginRegisterWithRegistrar(engine->registrarForPlugin("WindowManagerPlugin"));
}
