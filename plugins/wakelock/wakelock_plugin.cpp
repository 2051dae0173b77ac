/*
 * Holds at most one screen-saver inhibition for the process on the "wakelock" channel, and every
 * call shares its cookie in a function-local static. enable calls Inhibit over the session bus and
 * stores the cookie it gets back. disable sends UnInhibit with that cookie and forgets it.
 * isEnabled only reports whether a cookie is held. A call for the state already held answers
 * success without touching the bus, so repeated enables never stack inhibitions.
 */
#include "plugins/wakelock/wakelock_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

#include <optional>

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The cookie of the inhibition this process holds, if any.
std::optional<uint> &cookie()
{
    // Made on first use; empty means no inhibition is held.
    static std::optional<uint> held;
    return held;
}
}

void WakelockPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    registrar->messenger()->setMethodCallHandler(
        QStringLiteral("wakelock"),
        [](const QString &method, const QVariant &, std::shared_ptr<MethodResult> result) {
            if (method == QLatin1String("isEnabled")) {
                result->success(cookie().has_value());
                return;
            }
            if (method != QLatin1String("enable") && method != QLatin1String("disable")) {
                result->error(QStringLiteral("not-implemented"), method);
                return;
            }
            const bool enable = method == QLatin1String("enable");
            // Example: enable with a cookie held gives true == true and returns at once, and
            // disable with none held gives false == false.
            if (enable == cookie().has_value()) {
                result->success();
                return;
            }
            // The bus and the service are looked up again on each real change of state.
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (!bus.isConnected()) {
                result->error(QStringLiteral("unavailable"), QStringLiteral("no session bus"));
                return;
            }
            QDBusInterface saver(kService, kPath, kService, bus);
            if (!saver.isValid()) {
                result->error(QStringLiteral("unavailable"), QStringLiteral("no screen-saver service"));
                return;
            }
            if (enable) {
                const QDBusReply<uint> reply =
                    saver.call(QStringLiteral("Inhibit"), QStringLiteral("Vellumark"), QStringLiteral("Reading a book"));
                if (!reply.isValid()) {
                    result->error(QStringLiteral("unavailable"), reply.error().message());
                    return;
                }
                cookie() = reply.value();
            } else {
                // The reply is not checked: the cookie is dropped either way, so isEnabled turns
                // false whatever the service answered.
                saver.call(QStringLiteral("UnInhibit"), *cookie());
                cookie().reset();
            }
            result->success();
        });
}
