// The entry of the application module: the start-up sequence.

#include "app_main.h"

#include "controllers/firebase_controller.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "engine/engine_host.h"
#include "engine/message_channel.h"
#include "platform/deep_link_source.h"
#include "platform/dependency_container.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"
#include "services/deep_linking_service.h"
#include "services/session_manager.h"
#include "tools/coptic_calendar_helper.h"
#include "ui/core/license_registry.h"
#include "ui/core/window_control.h"
#include "ui/my_app.h"

#include <QCoreApplication>

#include <unicode/locid.h>

namespace {


[[nodiscard]] QCoro::Task<void> sizeWindowWhenReady()
{
    try {
        co_await WindowControl::waitUntilReadyToShow();
        // Started one after the other, none awaited: they only queue requests.
        startDetached(WindowControl::setMinimumSize(QSize(400, 400)), vmkShell(), QStringLiteral("window sizing: "));
        startDetached(WindowControl::setSize(QSize(1024, 800)), vmkShell(), QStringLiteral("window sizing: "));
        startDetached(WindowControl::maximize(), vmkShell(), QStringLiteral("window sizing: "));
    } catch (const std::exception &e) {
        diagnostic(vmkShell(), QStringLiteral("window sizing: ") + QString::fromUtf8(e.what()));
    }
}

}

[[nodiscard]] QCoro::Task<void> appMain(EngineHost *host)
{
    // 1. Binding: ICU's default locale is the root, so no code picks up the
    //    process language by accident ("cop" has no ICU data of its own).
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale::getRoot(), status);
    DeepLinkSource::instance()->setLaunchArguments(host->arguments());
    QObject::connect(host->messenger(), &BinaryMessenger::eventSent, DeepLinkSource::instance(),
                     [](const QString &channel, const QVariant &event) {
                         if (channel == QLatin1String("vmk/deep_links/events"))
                             DeepLinkSource::instance()->deliver(event.toString());
                     });

    // 2-3. The account back end: its failure (certain on this platform) is logged
    //      and start-up goes on.
    co_await startAccountBackEnd();

    // 4-5. Window control; the sizing runs detached from start-up.
    co_await WindowControl::ensureInitialized();
    startDetached(sizeWindowWhenReady(), vmkShell(), QStringLiteral("window sizing: "));

    // 6. The fonts' licence, read when the registry is first collected.
    LicenseRegistry::addLicense(QStringLiteral("fonts"), host->assetsPath() + QStringLiteral("/assets/fonts/OFL.txt"));

    // 7. Shared objects made on first lookup.
    auto &container = DependencyContainer::instance();
    container.lazyPut<AppDatabase>([] { return new AppDatabase(DatabaseConnection::connect()); });
    container.lazyPut<SyncController>([] { return new SyncController; });

    // 8. The calendar is the database's first user: the file opens (created or upgraded) here.
    co_await CopticCalendarHelper::instance().init();

    // 9-10. The stores.
    co_await KeyValueStore::open(QStringLiteral("preferences"));
    co_await KeyValueStore::open(QStringLiteral("appData"));

    // 11. The installation id exists from the first start on.
    co_await sessionManager().init();

    // 12. Links: no navigator exists yet, so a launch link opens nothing here; the
    //     root view starts the service again once it is built.
    co_await deepLinkingService().init();

    // 13. The root view.
    host->setRootWidget(new MyApp);
}

