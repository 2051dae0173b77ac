#pragma once

#include "plugins/plugin_export.h"

class PluginRegistrar;

// Channel "window_manager": ensureInitialized, waitUntilReadyToShow,
// setMinimumSize {width, height}, setSize {width, height}, maximize,
// setFullScreen {isFullScreen}, isFullScreen, isMaximized.
VMK_PLUGIN_EXPORT void WindowManagerPluginRegisterWithRegistrar(PluginRegistrar *registrar);
