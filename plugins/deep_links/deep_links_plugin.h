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

// The instance socket for a window class and title on this process's display in
// one of the places where a start looks for it, in order: `place` 0 is the
// user's runtime folder, 1 the private folder in the temporary folder. Empty
// when that place is no private folder of this user, or is the same as place 0.
// The running instance listens in each of them.
VMK_PLUGIN_EXPORT const char *DeepLinksInstanceName(const char *windowClass, const char *title, int place);

// Called by a second start: hands its arguments (UTF-8, NUL-separated, `size`
// bytes) to the instance listening on `instanceName`, if that runs as this user.
// Returns the instance's process id once it has answered, else 0 (nobody there,
// another user, or no answer in time): the start then looks on, or goes on as
// the instance. An instance that answered but did not take the links is alive
// all the same: `*refusal` then points to its reason (until the next call), and
// is null when it took them.
VMK_PLUGIN_EXPORT int DeepLinksHandOver(const char *instanceName, const char *arguments, int size,
                                        const char **refusal);
