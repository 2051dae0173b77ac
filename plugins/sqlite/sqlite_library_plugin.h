#pragma once

#include "plugins/plugin_export.h"

class PluginRegistrar;

// Registrar "SqliteLibraryPlugin": brings the bundled SQLite library along (see
// this folder's build file); the app module loads that library by name.
VMK_PLUGIN_EXPORT void SqliteLibraryPluginRegisterWithRegistrar(PluginRegistrar *registrar);
