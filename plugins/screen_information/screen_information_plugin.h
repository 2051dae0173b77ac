#pragma once

#include "plugins/plugin_export.h"

class PluginRegistrar;

// Registrar "ScreenInformationPlugin". Channel "screen_information":
// getPrimaryDisplay and getAllDisplays answer displays as maps {id, name, size
// {width, height}, visiblePosition {x, y}, visibleSize {width, height},
// scaleFactor}, in logical pixels; getCursorScreenPoint answers {x, y}.
VMK_PLUGIN_EXPORT void ScreenInformationPluginRegisterWithRegistrar(PluginRegistrar *registrar);
