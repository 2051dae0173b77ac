#include "plugins/url_launcher/url_launcher_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVariantMap>

void UrlLauncherPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    registrar->messenger()->setMethodCallHandler(
        QStringLiteral("url_launcher"),
        [](const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> result) {
            if (method != QLatin1String("launch")) {
                result->error(QStringLiteral("not-implemented"), method);
                return;
            }
            const QVariant text = arguments.toMap().value(QStringLiteral("url"));
            if (text.typeId() != QMetaType::QString) {
                result->error(QStringLiteral("bad-arguments"), QStringLiteral("url is required"));
                return;
            }
            const QUrl url(text.toString(), QUrl::StrictMode);
            // A relative or local link has no handler of its own: it would open
            // whatever the file manager makes of it.
            if (!url.isValid() || url.isRelative() || url.isLocalFile()) {
                result->success(false);
                return;
            }
            result->success(QDesktopServices::openUrl(url));
        });
}
