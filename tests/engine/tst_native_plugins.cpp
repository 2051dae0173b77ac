/*
 * Runs the real engine with every plug-in registered and checks, channel by channel, that the
 * app-side wrappers reach them. Each test builds a Fixture, which creates the engine on a child
 * widget of a window, registers all plug-ins and makes the engine the current host, so a
 * MethodChannel made from a name alone can be answered; the destructor clears the host again. Some
 * tests replace a plug-in's handler on the engine's messenger to control the answers. initTestCase
 * points the runtime folder and the session bus at places private to the test before any fixture
 * exists.
 */
#include "common/coro_test.h"
#include "common/diagnostic_categories.h"
#include "engine/engine.h"
#include "engine/engine_host.h"
#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "runner/plugin_registrant.h"
#include "ui/core/connectivity.h"
#include "ui/core/window_control.h"
#include "ui/report/url_launcher.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <qcorofuture.h>

namespace {
// The real engine, without an application module: the plug-ins register with it
// and answer on its channels, and the app's own code finds it as the current engine.
class Fixture
{
public:
    // The engine is given the view when it is constructed, so the view is created and laid out
    // first. Registration comes before setCurrent, so any code that looks up the current engine
    // already sees every plug-in.
    Fixture()
    {
        window.resize(640, 480);
        auto *layout = new QVBoxLayout(&window);
        view = new QWidget(&window);
        layout->addWidget(view);
        engine = std::make_unique<Engine>(EngineProject::forDataFolder(dir.path()), view);
        RegisterAllPlugins(engine.get());
        EngineHost::setCurrent(engine.get());
    }
    // Clears the current host in the destructor body, which runs before the members are destroyed,
    // so the host is cleared while the engine still exists.
    ~Fixture() { EngineHost::setCurrent(nullptr); }

    // Declared first, so it is destroyed last; the engine's data folder lives inside it.
    QTemporaryDir dir;
    QWidget window;
    QWidget *view = nullptr;
    std::unique_ptr<Engine> engine;
};

// The channel is built from its name alone; the tests only call this while a Fixture has set the
// current engine.
QCoro::Task<QVariant> call(QString channel, QString method, QVariant arguments = {})
{
    QFuture<QVariant> answer = MethodChannel(channel).invokeMethod(method, arguments);
    co_return co_await answer;
}

// The order in which the app sizes the window at start-up.
QCoro::Task<void> sizeWhenReady()
{
    // Nothing is sized before the ready wait returns. The three requests after it are started
    // without being awaited, so this task ends once they are sent, and their failures go to
    // vmkShell() with the given prefix.
    co_await WindowControl::waitUntilReadyToShow();
    startDetached(WindowControl::setMinimumSize(QSize(400, 400)), vmkShell(), QStringLiteral("window sizing: "));
    startDetached(WindowControl::setSize(QSize(1024, 800)), vmkShell(), QStringLiteral("window sizing: "));
    startDetached(WindowControl::maximize(), vmkShell(), QStringLiteral("window sizing: "));
}

QCoro::Task<void> sizeWhenReadyAndMark(bool *done)
{
    co_await sizeWhenReady();
    *done = true;
}
}

class TestNativePlugins : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The deep-link plug-in listens in the runtime folder: this test's own.
        static QTemporaryDir runtime;
        // The static directory keeps this path valid for every fixture in the run.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        // A bus path that cannot exist, so plug-ins that use the session bus fail to connect
        // instead of reaching a real desktop session.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vmk-test-bus");
    }

    void registeredInTheOrderOfTheirRegistrarNames()
    {
        Fixture fixture;
        const QStringList names = fixture.engine->registrarNames();
        QCOMPARE(names,
                 QStringList({"DeepLinksPlugin", "DesktopConnectivityPlugin", "FirebaseAuthPluginCApi",
                              "FirebaseCorePluginCApi", "FullScreenWindowPlugin", "ScreenInformationPlugin",
                              "SqliteLibraryPlugin", "UrlLauncherPlugin", "WakelockPlugin", "WindowManagerPlugin"}));
        // The second comparison states the rule behind the expected list: registration order
        // equals the case-sensitive sort of the names.
        QStringList sorted = names;
        sorted.sort(Qt::CaseSensitive);
        QCOMPARE(names, sorted);
    }

    void everyChannelHasItsPlugin_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QString>("errorCode"); // empty: the call succeeds
        QTest::newRow("connectivity") << "connectivity" << "check" << QVariant() << "";
        QTest::newRow("full screen") << "full_screen_window" << "isFullScreen" << QVariant() << "";
        QTest::newRow("full screen, no flag") << "full_screen_window" << "setFullScreen" << QVariant(QVariantMap())
                                              << "bad-arguments";
        QTest::newRow("screen information") << "screen_information" << "getAllDisplays" << QVariant() << "";
        // A relative link is accepted: the call succeeds rather than reporting bad-arguments.
        QTest::newRow("url launcher, relative link")
            << "url_launcher" << "launch" << QVariant(QVariantMap{{"url", "book/1"}}) << "";
        QTest::newRow("url launcher, no link") << "url_launcher" << "launch" << QVariant() << "bad-arguments";
        QTest::newRow("window manager") << "window_manager" << "isMaximized" << QVariant() << "";
        QTest::newRow("wakelock") << "wakelock" << "isEnabled" << QVariant() << "";
        QTest::newRow("account back end, core") << "firebase_core" << "initializeCore" << QVariant() << "no-app";
        QTest::newRow("account back end, auth") << "firebase_auth" << "signInWithEmailAndPassword" << QVariant()
                                                << "no-app";
    }

    void everyChannelHasItsPlugin()
    {
        QFETCH(QString, channel);
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        QFETCH(QString, errorCode);
        Fixture fixture;
        QString code;
        try {
            // Any PlatformException's code is captured. A success leaves code empty, which is what
            // the column means by success, so one comparison covers both outcomes.
            runTask(call(channel, method, arguments));
        } catch (const PlatformException &e) {
            code = e.code();
        }
        QCOMPARE(code, errorCode);
    }

    void screenInformationDescribesTheDisplays()
    {
        Fixture fixture;
        const QVariantMap primary = runTask(call("screen_information", "getPrimaryDisplay")).toMap();
        // Only plausibility is checked, because sizes and scale depend on the screens of the
        // machine running the test.
        QVERIFY(primary.value("size").toMap().value("width").toInt() > 0);
        QVERIFY(primary.value("visibleSize").toMap().value("height").toInt() > 0);
        QVERIFY(primary.value("scaleFactor").toDouble() >= 1.0);
        // One entry per screen known to Qt.
        QCOMPARE(runTask(call("screen_information", "getAllDisplays")).toList().size(),
                 QGuiApplication::screens().size());
    }

    void connectivityComesThroughItsChannel()
    {
        Fixture fixture;
        // The real plug-in answers with kinds the app knows.
        const QList<ConnectivityResult> real = runTask(Connectivity::instance()->checkConnectivity());
        // Against the real plug-in only non-emptiness is checked, since the kinds depend on the
        // host's network.
        QVERIFY(!real.isEmpty());

        // What the plug-in says is what the app sees, changes included.
        BinaryMessenger *messenger = fixture.engine->messenger();
        QVariant answer = QStringList{"wifi", "vpn"};
        // The handler reads answer by reference, so later assignments change what the next call
        // returns; an invalid variant switches it to the error branch.
        messenger->setMethodCallHandler("connectivity", [&](const QString &, const QVariant &, std::shared_ptr<MethodResult> r) {
            if (answer.isValid())
                r->success(answer);
            else
                r->error("unavailable", "no network service");
        });
        QCOMPARE(runTask(Connectivity::instance()->checkConnectivity()),
                 (QList<ConnectivityResult>{ConnectivityResult::wifi, ConnectivityResult::vpn}));
        QList<QList<ConnectivityResult>> changes;
        const auto subscription = connect(Connectivity::instance(), &Connectivity::connectivityChanged, this,
                                          [&](const QList<ConnectivityResult> &results) { changes << results; });
        // The connection is dropped right after sending, so the change has to be delivered during
        // sendEvent to be recorded.
        messenger->sendEvent("connectivity/events", QStringList{"none"});
        disconnect(subscription);
        QCOMPARE(changes, QList<QList<ConnectivityResult>>{{ConnectivityResult::none}});
        answer = QVariant();
        // The plug-in's error surfaces as ConnectivityError, not as the channel's
        // PlatformException.
        VMK_EXPECT_THROW(runTask(Connectivity::instance()->checkConnectivity()), ConnectivityError);
    }

    void linksAreOpenedThroughTheUrlLauncher()
    {
        Fixture fixture;
        QStringList launched;
        // Read by reference when the handler answers: true for the first link and false for the
        // second, so open() returns whatever the plug-in says.
        bool taken = true;
        fixture.engine->messenger()->setMethodCallHandler(
            "url_launcher", [&](const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> r) {
                launched << method + " " + arguments.toMap().value("url").toString();
                r->success(taken);
            });
        // fromEncoded keeps the percent escapes as written, and the expected launch string shows
        // them passed on unchanged.
        const QUrl mail = QUrl::fromEncoded("mailto:report@example.org?subject=%5BVMK%20Content%5D%20x&body=a%26b");
        QVERIFY(runTask(UrlLauncher::open(mail)));
        taken = false;
        QVERIFY(!runTask(UrlLauncher::open(QUrl("https://web.example.org/app"))));
        QCOMPARE(launched, QStringList({"launch mailto:report@example.org?subject=%5BVMK%20Content%5D%20x&body=a%26b",
                                        "launch https://web.example.org/app"}));

        // No plug-in: the link is not opened, and the caller is told so.
        fixture.engine->messenger()->setMethodCallHandler("url_launcher", {});
        QStringList lines;
        enableDiagnostics({"vmk.report"});
        setDiagnosticSink([&](const QString &line) { lines << line; });
        // With no handler, open() returns false instead of throwing and writes one missing-plugin
        // line to the report category.
        QVERIFY(!runTask(UrlLauncher::open(QUrl("https://web.example.org/app"))));
        // The sink is reset before the comparison, so a failed check does not leave it appending
        // to a local list that no longer exists.
        setDiagnosticSink({});
        QCOMPARE(lines.filter("missing-plugin").size(), 1);
    }

    void fullScreenReturnsToTheStateUnderIt()
    {
        Fixture fixture;
        fixture.window.show();
        // Maximized before full screen, so the geometry taken next is the one that leaving full
        // screen must restore.
        fixture.window.showMaximized();
        QTRY_VERIFY(fixture.window.isMaximized());
        const QRect maximised = fixture.window.geometry();
        runTask(WindowControl::setFullScreen(true));
        QTRY_VERIFY(fixture.window.isFullScreen());
        QVERIFY(runTask(WindowControl::isFullScreen()));
        runTask(WindowControl::setFullScreen(false));
        QTRY_VERIFY(!fixture.window.isFullScreen());
        // Leaving full screen restores the maximized state and geometry, not a normal-sized
        // window.
        QVERIFY(fixture.window.isMaximized());
        QTRY_COMPARE(fixture.window.geometry(), maximised);
    }

    void startUpSizingOutlastsTheFirstShow()
    {
        // The runner keeps the window hidden until the first frame and then shows
        // it in its normal state; the start-up's size and maximise must come after.
        Fixture fixture;
        bool done = false;
        // Started before any show; its first await blocks on the ready wait, so done stays false
        // until the window is shown.
        auto sizing = sizeWhenReadyAndMark(&done);
        // The plug-in holds every such wait until the show. An answer it had queued
        // instead would be in once a call queued after it has run.
        QFuture<QVariant> ready = MethodChannel("window_manager").invokeMethod("waitUntilReadyToShow");
        bool queuedRan = false;
        // A queued call runs on a later pass of the event loop; once it has run, ready still
        // pending shows that the plug-in is holding the wait rather than queuing its answer.
        QMetaObject::invokeMethod(&fixture.window, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(queuedRan);
        QVERIFY(!ready.isFinished());
        QVERIFY(!done);
        // The normal show releases the held waits. The sizing requests then follow and end with a
        // maximized window and a 400x400 minimum.
        fixture.window.showNormal();
        QTRY_VERIFY(ready.isFinished());
        QTRY_VERIFY(done);
        QTRY_VERIFY(fixture.window.isMaximized());
        QCOMPARE(fixture.window.minimumSize(), QSize(400, 400));
    }
};

QTEST_MAIN(TestNativePlugins)
#include "tst_native_plugins.moc"
