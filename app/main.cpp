// The one symbol the engine calls in the application module.

#include "app_main.h"
#include "engine/app_entry.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"
#include "services/service.h"

#include <QCoreApplication>

extern "C" __attribute__((visibility("default"))) void vmk_app_main(EngineHost *host)
{
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        KeyValueStore::instance(QStringLiteral("preferences"))->flushNow();
        KeyValueStore::instance(QStringLiteral("appData"))->flushNow();
        // The client's network thread keeps its open connections until it ends;
        // ended now, while the application object still exists, they close cleanly
        // (left to the end of the process they close after it and Qt warns).
        Service::instance().clearConnectionCache();
    });
    // Start-up stops at a failing step; the root view is never shown.
    startDetached(appMain(host), vmkShell(), QStringLiteral("start-up failed: "));
}
