#include "app_main.h"
#include "common/coro_test.h"
#include "common/diagnostic_categories.h"
#include "controllers/sync_controller.h"
#include "database/connection/database_connection.h"
#include "engine/engine_host.h"
#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"
#include "platform/deep_link_source.h"
#include "platform/dependency_container.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"
#include "plugins/window_manager/window_manager_plugin.h"
#include "ui/core/navigator.h"
#include "ui/my_app.h"

#include "vmk_build_settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {
// The engine as the module sees it, with the window-management plug-in behind it.
class TestHost final : public EngineHost
{
public:
    TestHost()
    {
        window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&window);
        _view = new QWidget(&window);
        _view->setLayout(new QVBoxLayout);
        layout->addWidget(_view);
        registrar = std::make_unique<PluginRegistrar>("WindowManagerPlugin", &_messenger, _view);
        WindowManagerPluginRegisterWithRegistrar(registrar.get());
        EngineHost::setCurrent(this);
        window.show();
    }
    ~TestHost() override { EngineHost::setCurrent(nullptr); }

    QStringList arguments() const override { return launchArguments; }
    QStringList launchArguments;
    QString assetsPath() const override { return QStringLiteral(VMK_SOURCE_DIR); }
    BinaryMessenger *messenger() const override { return const_cast<BinaryMessenger *>(&_messenger); }
    void setRootWidget(QWidget *widget) override
    {
        root = widget;
        _view->layout()->addWidget(widget);
    }
    QWidget *view() const override { return _view; }

    QWidget window;
    QWidget *_view = nullptr;
    BinaryMessenger _messenger;
    std::unique_ptr<PluginRegistrar> registrar;
    QWidget *root = nullptr;
};
}

class TestStartUp : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;
    QStringList _lines;
    int accountLines() const
    {
        int n = 0;
        for (const QString &line : _lines)
            n += line.contains("no-app") || line.contains("not supported") || line.contains("Unsupported") ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VMK_DOCUMENTS_DIR", _dir.path().toUtf8());
        // No content server: the home screen's first downloads fail at once.
        qputenv("VMK_CONTENT_HOST", "127.0.0.1:9");
    }
    void cleanup()
    {
        // The home screen's first downloads (failing at once without a server) end
        // before the next start, and before the process does: left suspended, their
        // frames would never be freed.
        auto &container = DependencyContainer::instance();
        if (container.isPrepared<SyncController>())
            QTRY_VERIFY_WITH_TIMEOUT(!container.find<SyncController>()->isSyncing(), 30000);
    }
    void cleanupTestCase() { setDiagnosticSink({}); }

    void firstStartCreatesTheDatabaseAndShowsTheTour()
    {
        _lines.clear();
        enableDiagnostics({"vmk.account"});
        setDiagnosticSink([this](const QString &line) { _lines << line; });
        TestHost host;
        runTask(appMain(&host));
        auto *app = qobject_cast<MyApp *>(host.root);
        QVERIFY(app);
        QCOMPARE(app->navigator()->currentRouteName(), QString("/introduction"));

        auto db = DatabaseConnection::forFile(QDir(_dir.path()).filePath("app.db"));
        QCOMPARE(runTask(db->select("PRAGMA user_version")).row(0).at(0).toInt(), 9);
        const ResultSet tables = runTask(db->select("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"));
        QCOMPARE(tables.row(0).at(0).toInt(), 9);

        // Both stores are on disk: the installation id and the restored settings.
        KeyValueStore::instance("appData")->flushNow();
        KeyValueStore::instance("preferences")->flushNow();
        QVERIFY(QFile::exists(QDir(_dir.path()).filePath("appData.json")));
        QVERIFY(QFile::exists(QDir(_dir.path()).filePath("preferences.json")));
        QCOMPARE(KeyValueStore::instance("appData")->read("baseHash").toString().size(), 32);

        // The account back end failed once, logged, and start-up went on.
        QCOMPARE(accountLines(), 1);

        // The window is sized once it is ready, detached from start-up.
        QTRY_COMPARE(host.window.minimumSize(), QSize(400, 400));
        QTRY_VERIFY(host.window.isMaximized() || host.window.windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(host.window.windowTitle(), QString("Vellumark"));
    }

    void laterStartShowsHome()
    {
        KeyValueStore::instance("appData")->write("isFirstLaunch", false);
        KeyValueStore::instance("appData")->flushNow();
        // A later start of the same process: the shared objects of the first stay
        // (work they started may still be under way), the stores are read again.
        KeyValueStore::resetAll();
        TestHost host;
        runTask(appMain(&host));
        auto *app = qobject_cast<MyApp *>(host.root);
        QVERIFY(app);
        QCOMPARE(app->navigator()->currentRouteName(), QString("/"));
    }

    void launchLinkOpensTheReaderOnceTheRootViewExists()
    {
        KeyValueStore::resetAll();
        TestHost host;
        host.launchArguments = {"--verbose", "vmk://book/12-Holy-Pascha/3-Prime/?lineID=40"};
        runTask(appMain(&host));
        auto *app = qobject_cast<MyApp *>(host.root);
        QVERIFY(app);
        // Home first (the tour is done), then the reader on top of it, once.
        QTRY_COMPARE(app->navigator()->depth(), 2);
        const RouteState *route = app->navigator()->currentRoute();
        QCOMPARE(route->pattern, QString("/book/:bookSlug/:sectionSlug"));
        QCOMPARE(route->parameters.value("bookSlug"), QString("12-Holy-Pascha"));
        QCOMPARE(route->parameters.value("sectionSlug"), QString("3-Prime"));
        QCOMPARE(route->query.value("lineID"), QString("40"));

        // A later link handed over by a second start opens too; a hostile one goes nowhere.
        DeepLinkSource::instance()->deliver("vellumark://book/7/");
        QCOMPARE(app->navigator()->currentRouteName(), QString("/book/7/"));
        DeepLinkSource::instance()->deliver("vmk://book/../../settings");
        DeepLinkSource::instance()->deliver("javascript:alert(1)");
        QCOMPARE(app->navigator()->currentRouteName(), QString("/book/7/"));
        QCOMPARE(app->navigator()->depth(), 3);
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
