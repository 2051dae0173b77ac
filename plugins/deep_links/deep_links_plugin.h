#pragma once

#include "plugins/plugin_export.h"

class PluginRegistrar;

// Registrar "DeepLinksPlugin". Serves the hand-over of links from a second start:
// the running instance listens on its instance socket (in a folder only this user
// can enter); each argument that arrives there (at most a few per start) is sent
// as an event on "vmk/deep_links/events", and the window is brought forward in
// the state it is in (a full-screen or maximised window stays so; a minimised one
// is restored), without being moved or resized.
VMK_PLUGIN_EXPORT void DeepLinksPluginRegisterWithRegistrar(PluginRegistrar *registrar);

// The instance socket for a window class and title on this process's display; an
// empty text when this user has no private folder for it (no single instance).
VMK_PLUGIN_EXPORT const char *DeepLinksInstanceName(const char *windowClass, const char *title);

// Called by a second start: hands its arguments (UTF-8, NUL-separated, `size`
// bytes) to the instance listening on `instanceName`, if that runs as this user.
// Returns the instance's process id once it has answered that it took them, else
// 0 (nobody there, another user, or no answer in time): the start goes on.
VMK_PLUGIN_EXPORT int DeepLinksHandOver(const char *instanceName, const char *arguments, int size);
