/*
 * Holds the process-wide current host in one file-local pointer, null until set.
 */
#include "engine/engine_host.h"

namespace {
EngineHost *currentHost = nullptr;
}

EngineHost *EngineHost::current()
{
    return currentHost;
}

void EngineHost::setCurrent(EngineHost *host)
{
    currentHost = host;
}
