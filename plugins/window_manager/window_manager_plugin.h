#pragma once

#include "plugins/plugin_export.h"

class PluginRegistrar;

// Registrar "WindowManagerPlugin". Channel "window_manager": ensureInitialized,
// waitUntilReadyToShow (answers once the window is shown), setMinimumSize {width,
// height}, setSize {width, height}, maximize, isMaximized. Full screen is the
// full-screen window plug-in's.
VMK_PLUGIN_EXPORT void WindowManagerPluginRegisterWithRegistrar(PluginRegistrar *registrar);
