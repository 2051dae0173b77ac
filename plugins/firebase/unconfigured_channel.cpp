/*
 * Installs a handler on the named channel that answers every method call with a "no-app" error
 * whose message starts with the method name; the arguments are ignored.
 */
#include "plugins/firebase/unconfigured_channel.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

void serveUnconfiguredChannel(PluginRegistrar *registrar, const QString &channel)
{
    registrar->messenger()->setMethodCallHandler(
        channel, [](const QString &method, const QVariant &, std::shared_ptr<MethodResult> result) {
            result->error(QStringLiteral("no-app"),
                          method + QStringLiteral(": the account back end has no configuration on this platform"));
        });
}
