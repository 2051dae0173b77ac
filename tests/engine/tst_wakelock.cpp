/*
 * Checks that the app's wakelock wrapper reaches the wakelock channel of the current engine host.
 * Host is a minimal host that owns a messenger and is current for as long as it lives. The first
 * test puts a recording handler on that messenger. The second registers the real plug-in through a
 * registrar and expects both requests to complete without an error while no desktop service is
 * reachable.
 */
#include "common/coro_test.h"
#include "common/diagnostic_categories.h"
#include "engine/engine_host.h"
#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"
#include "platform/diagnostics.h"
#include "plugins/wakelock/wakelock_plugin.h"
#include "ui/core/wakelock.h"

#include <QTest>
#include <QWidget>

namespace {
class Host final : public EngineHost
{
public:
    // Construction and destruction set and clear the current host, so a Host on the stack covers
    // the whole test.
    Host() { EngineHost::setCurrent(this); }
    ~Host() override { EngineHost::setCurrent(nullptr); }
    QStringList arguments() const override { return {}; }
    QString assetsPath() const override { return {}; }
    // The getter is const in the interface, while callers need a mutable messenger to send on.
    BinaryMessenger *messenger() const override { return const_cast<BinaryMessenger *>(&_messenger); }
    void setRootWidget(QWidget *) override {}
    QWidget *view() const override { return nullptr; }
    BinaryMessenger _messenger;
};
}

class TestWakelock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestsReachThePlugin()
    {
        Host host;
        QStringList calls;
        host._messenger.setMethodCallHandler("wakelock", [&](const QString &method, const QVariant &, std::shared_ptr<MethodResult> r) {
            calls << method;
            r->success();
        });
        runTask(Wakelock::enable());
        runTask(Wakelock::disable());
        // One call per wrapper request, in order, under the plug-in's method names.
        QCOMPARE(calls, QStringList({"enable", "disable"}));
    }

    void noDesktopServiceIsNotAnError()
    {
        // The real plug-in, without a session bus (as under CI) or without a
        // screen-saver service: the reader opens all the same, with a diagnostic line.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vmk-test-bus");
        Host host;
        QWidget view;
        // Registered on the host's messenger, so the wrapper's calls reach the real plug-in.
        PluginRegistrar registrar("WakelockPlugin", &host._messenger, &view);
        WakelockPluginRegisterWithRegistrar(&registrar);
        QStringList lines;
        enableDiagnostics({"vmk.reader"});
        setDiagnosticSink([&](const QString &line) { lines << line; });
        runTask(Wakelock::enable());
        runTask(Wakelock::disable());
        setDiagnosticSink({});
        // Both calls returned without throwing; the only trace of the missing service is a
        // diagnostic line containing unavailable.
        QVERIFY(lines.join('\n').contains("unavailable"));
    }
};

QTEST_MAIN(TestWakelock)
#include "tst_wakelock.moc"
