#include "runner/plugin_registrant.h"

#include "engine/engine.h"
#include "plugins/deep_links/deep_links_plugin.h"
#include "plugins/wakelock/wakelock_plugin.h"
#include "plugins/window_manager/window_manager_plugin.h"

void RegisterAllPlugins(Engine *engine)
{
    DeepLinksPluginRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
    WakelockPluginRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("WakelockPlugin")));
    WindowManagerPluginRegisterWithRegistrar(engine->registrarForPlugin(QStringLiteral("WindowManagerPlugin")));
}
