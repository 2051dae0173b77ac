#pragma once

#include "plugins/plugin_export.h"

class PluginRegistrar;

// Registrar "UrlLauncherPlugin". Channel "url_launcher": launch {url} hands an
// absolute link (a web page, a mail draft) to the desktop's handler for its
// scheme and answers whether a handler took it.
VMK_PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(PluginRegistrar *registrar);
