#pragma once

class Engine;

// Registers the native plug-ins with the engine, in the alphabetical order of
// their registrar names.
void RegisterAllPlugins(Engine *engine);
