#pragma once

#include <qcorotask.h>

class EngineHost;

// The start-up sequence of the app: brings the services up in their fixed order
// and hands the root view to the engine. A failing step stops it there (the
// failure reaches the caller); only the account back end's failure is caught.
[[nodiscard]] QCoro::Task<void> appMain(EngineHost *host);
