#pragma once

// What a home-screen test needs around the screen: isolated stores and database
// file, the registered shared objects, a navigator that records what it is asked.

#include "common/coro_test.h"
#include "controllers/preference_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "platform/navigation.h"
#include "services/session_manager.h"
#include "ui/core/connectivity.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

class RecordingNavigation final : public Navigation
{
public:
    QStringList pushed;
    QList<QPair<QString, QString>> snackbars;

    bool pushNamed(const QString &name) override
    {
        pushed << name;
        return true;
    }
    bool offAllNamed(const QString &name) override
    {
        pushed << name;
        return true;
    }
    void back() override {}
    QString currentRouteName() const override { return pushed.isEmpty() ? QStringLiteral("/") : pushed.last(); }
    // As the app's navigator does: a held title is not shown.
    void showSnackbar(const QString &title, const QString &message) override
    {
        if (!isSnackbarHeld(title))
            snackbars << qMakePair(title, message);
    }
};

struct HomeEnvironment
{
    std::unique_ptr<QTemporaryDir> dir;
    RecordingNavigation navigation;

    void setUp()
    {
        QStandardPaths::setTestModeEnabled(true);
        dir = std::make_unique<QTemporaryDir>();
        qputenv("VMK_DOCUMENTS_DIR", dir->path().toUtf8());
        DependencyContainer::instance().clear();
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
        runTask(KeyValueStore::open(QStringLiteral("appData")));
        runTask(KeyValueStore::open(QStringLiteral("preferences")));
        auto &container = DependencyContainer::instance();
        container.put(std::make_unique<AppDatabase>(DatabaseConnection::forFile(dir->filePath(QStringLiteral("app.db")))));
        container.put(std::make_unique<PreferenceController>());
        // The home route is current while the screen is made, as under the navigator.
        container.setCurrentRoute(QStringLiteral("/"));
        navigation.pushed.clear();
        navigation.snackbars.clear();
        Navigation::setCurrent(&navigation);
        Connectivity::instance()->setTestResults({ConnectivityResult::ethernet});
    }

    void tearDown()
    {
        Navigation::setCurrent(nullptr);
        auto &container = DependencyContainer::instance();
        container.routeRemoved(QStringLiteral("/"));
        container.setCurrentRoute(QString());
        container.clear();
        // Lets the dropped objects' deferred deletes run before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Connectivity::instance()->clearTestOverride();
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
        dir.reset();
    }

    AppDatabase *database() const { return DependencyContainer::instance().find<AppDatabase>(); }
};
