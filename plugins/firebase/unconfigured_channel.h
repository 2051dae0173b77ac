#pragma once

class PluginRegistrar;
class QString;

// Serves a channel of the account back end, which has no configuration on this
// platform: every call fails with "no-app".
void serveUnconfiguredChannel(PluginRegistrar *registrar, const QString &channel);
