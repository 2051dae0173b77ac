#pragma once

#include "plugins/plugin_export.h"

class PluginRegistrar;

// Registrar "DesktopConnectivityPlugin". Channel "connectivity": check (the
// current kinds of connection as names: "none", "wifi", "ethernet", "mobile",
// "bluetooth", "vpn", "other"; never empty) and listen (from then on, each change
// is sent as the new list on "connectivity/events").
VMK_PLUGIN_EXPORT void DesktopConnectivityPluginRegisterWithRegistrar(PluginRegistrar *registrar);
