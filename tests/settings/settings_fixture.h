/*
 * Gives each settings test a fresh environment: setUp points the documents directory at a new
 * temporary directory, empties the shared container and singletons, opens both key-value stores,
 * initialises the session, and registers an AppDatabase on app.db with a PreferenceController.
 * Code under test navigates through RecordingNavigation, whose lists the test inspects. restart
 * may run between setUp and tearDown, and tearDown releases everything in reverse order.
 */
#pragma once

// What a settings test needs: isolated stores and database file, the shared
// objects registered as at start-up, and a navigator that records what it is asked.

#include "common/coro_test.h"
#include "controllers/preference_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "platform/navigation.h"
#include "services/session_manager.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

// Both push and replace-all append to one list, so its last entry is the most recently requested
// route.
class RecordingNavigation final : public Navigation
{
public:
    QStringList pushed;
    QStringList snackbars;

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
    // Before anything is pushed, this reports the root route "/".
    QString currentRouteName() const override { return pushed.isEmpty() ? QStringLiteral("/") : pushed.last(); }
    // Only snackbar titles are kept; the message text is dropped.
    void showSnackbar(const QString &title, const QString &) override { snackbars << title; }
};

struct SettingsEnvironment
{
    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<DatabaseConnection> connection;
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
        // The session is initialised only after both stores are open.
        runTask(sessionManager().init());
        connection = DatabaseConnection::forFile(dir->filePath(QStringLiteral("app.db")));
        auto &container = DependencyContainer::instance();
        container.put(std::make_unique<AppDatabase>(connection));
        container.put(std::make_unique<PreferenceController>());
        navigation.pushed.clear();
        navigation.snackbars.clear();
        Navigation::setCurrent(&navigation);
    }

    // The process ends and starts again: the stores are read back from their files
    // and the settings restored from them.
    PreferenceController *restart()
    {
        // Flushing first writes pending values to their files, so the stores reopened below can
        // read them back.
        KeyValueStore::instance(QStringLiteral("preferences"))->flushNow();
        KeyValueStore::instance(QStringLiteral("appData"))->flushNow();
        auto &container = DependencyContainer::instance();
        container.remove<PreferenceController>();
        // Runs pending deferred deletions now, before the singletons and stores are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
        runTask(KeyValueStore::open(QStringLiteral("appData")));
        runTask(KeyValueStore::open(QStringLiteral("preferences")));
        // The AppDatabase and its connection are left registered, so database content survives the
        // restart.
        return container.put(std::make_unique<PreferenceController>());
    }

    void tearDown()
    {
        Navigation::setCurrent(nullptr);
        auto &container = DependencyContainer::instance();
        container.setCurrentRoute(QString());
        container.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This copy is released only after the container has dropped the AppDatabase.
        connection.reset();
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
        // The temporary directory, and app.db with it, is deleted last.
        dir.reset();
    }

    AppDatabase *database() const { return DependencyContainer::instance().find<AppDatabase>(); }

    // For example, count("settings") runs "SELECT count(*) FROM settings".
    qint64 count(const QString &table) const { return scalar(QStringLiteral("SELECT count(*) FROM ") + table); }

    qint64 scalar(const QString &sql) const
    {
        const ResultSet rows = runTask(connection->select(sql));
        // Reads column 0 of the first row, so the query must return at least one row.
        return (*rows.begin()).at(0).toLongLong();
    }
};
