#include "plugins/window_manager/window_manager_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

namespace {
QSize sizeArgument(const QVariant &arguments, bool *ok)
{
    const QVariantMap map = arguments.toMap();
    bool w = false;
    bool h = false;
    const double width = map.value(QStringLiteral("width")).toDouble(&w);
    const double height = map.value(QStringLiteral("height")).toDouble(&h);
    *ok = w && h && width > 0 && height > 0 && width < 100000 && height < 100000;
    return QSize(int(width), int(height));
}
}

void WindowManagerPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    QPointer<QWidget> view = registrar->view();
    registrar->messenger()->setMethodCallHandler(
        QStringLiteral("window_manager"),
        [view](const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> result) {
            QWidget *window = view ? view->window() : nullptr;
            if (!window) {
                result->error(QStringLiteral("no-window"), QStringLiteral("the window is gone"));
                return;
            }
            if (method == QLatin1String("ensureInitialized")) {
                result->success();
            } else if (method == QLatin1String("waitUntilReadyToShow")) {
                // The window exists from before the module runs; it is ready once
                // the event loop has taken its creation.
                QTimer::singleShot(0, window, [result] { result->success(); });
            } else if (method == QLatin1String("setMinimumSize") || method == QLatin1String("setSize")) {
                bool ok = false;
                const QSize size = sizeArgument(arguments, &ok);
                if (!ok) {
                    result->error(QStringLiteral("bad-arguments"), QStringLiteral("width and height are required"));
                    return;
                }
                if (method == QLatin1String("setMinimumSize"))
                    window->setMinimumSize(size);
                else
                    window->resize(size);
                result->success();
            } else if (method == QLatin1String("maximize")) {
                window->setWindowState(window->windowState() | Qt::WindowMaximized);
                result->success();
            } else if (method == QLatin1String("isMaximized")) {
                result->success(window->isMaximized());
            } else if (method == QLatin1String("setFullScreen")) {
                const bool full = arguments.toMap().value(QStringLiteral("isFullScreen")).toBool();
                window->setWindowState(full ? (window->windowState() | Qt::WindowFullScreen)
                                            : (window->windowState() & ~Qt::WindowFullScreen));
                result->success();
            } else if (method == QLatin1String("isFullScreen")) {
                result->success(window->isFullScreen());
            } else {
                result->error(QStringLiteral("not-implemented"), method);
            }
        });
}
