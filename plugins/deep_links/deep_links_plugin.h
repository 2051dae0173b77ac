#pragma once

#include "plugins/plugin_export.h"

class PluginRegistrar;

// Serves the hand-over of links from a second start: the running instance
// listens on a local socket named after the window; a link that arrives there is
// sent as an event on "vmk/deep_links/events" and the window is brought forward.
VMK_PLUGIN_EXPORT void DeepLinksPluginRegisterWithRegistrar(PluginRegistrar *registrar);

// The local socket name of the running instance for a window class and title.
VMK_PLUGIN_EXPORT const char *DeepLinksInstanceName(const char *windowClass, const char *title);

// Called by a second start: hands its arguments (UTF-8, NUL-separated, `size`
// bytes) to the running instance. Returns 1 when an instance took them, else 0.
VMK_PLUGIN_EXPORT int DeepLinksHandOver(const char *instanceName, const char *arguments, int size);
