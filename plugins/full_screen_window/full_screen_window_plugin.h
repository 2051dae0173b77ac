#pragma once

#include "plugins/plugin_export.h"

class PluginRegistrar;

// Registrar "FullScreenWindowPlugin". Channel "full_screen_window":
// setFullScreen {isFullScreen} puts the window into full screen or back to the
// state it had before (maximised stays maximised); isFullScreen.
VMK_PLUGIN_EXPORT void FullScreenWindowPluginRegisterWithRegistrar(PluginRegistrar *registrar);
