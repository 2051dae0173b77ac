#pragma once

#include "plugins/plugin_export.h"

class PluginRegistrar;

// Channel "wakelock": enable, disable, isEnabled. Keeps the screen from blanking
// through the desktop's screen-saver service (org.freedesktop.ScreenSaver on the
// session bus); where there is none, enable fails with "unavailable".
VMK_PLUGIN_EXPORT void WakelockPluginRegisterWithRegistrar(PluginRegistrar *registrar);
