#pragma once

// The one symbol the engine looks up in the application module and calls on the
// event loop once the plug-ins are registered.
class EngineHost;

#define VMK_APP_ENTRY_SYMBOL "vmk_app_main"
extern "C" {
using VmkAppEntry = void (*)(EngineHost *host);
}
