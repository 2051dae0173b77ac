/*
 * Serves the "full_screen_window" channel for the registrar's view: each call finds the view's
 * top-level window, then switches it into or out of full screen or reports whether it is in full
 * screen. The view is held through a QPointer, so a call that arrives after the widget is
 * destroyed gets a "no-window" error instead of touching a deleted object.
 */
#include "plugins/full_screen_window/full_screen_window_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

void FullScreenWindowPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    QPointer<QWidget> view = registrar->view();
    registrar->messenger()->setMethodCallHandler(
        QStringLiteral("full_screen_window"),
        [view](const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> result) {
            QWidget *window = view ? view->window() : nullptr;
            if (!window) {
                result->error(QStringLiteral("no-window"), QStringLiteral("the window is gone"));
                return;
            }
            if (method == QLatin1String("setFullScreen")) {
                const QVariant wanted = arguments.toMap().value(QStringLiteral("isFullScreen"));
                // Only a real bool is accepted; a missing key, or a value such as 1 or "true",
                // gets "bad-arguments" with no conversion tried.
                if (wanted.typeId() != QMetaType::Bool) {
                    result->error(QStringLiteral("bad-arguments"), QStringLiteral("isFullScreen is required"));
                    return;
                }
                // The other state flags stay, so leaving full screen returns to a maximised window.
                const Qt::WindowStates state = window->windowState();
                // A maximised window that enters full screen keeps its maximised flag, so leaving
                // clears only full screen.
                window->setWindowState(wanted.toBool() ? (state | Qt::WindowFullScreen) : (state & ~Qt::WindowFullScreen));
                result->success();
            } else if (method == QLatin1String("isFullScreen")) {
                result->success(window->isFullScreen());
            } else {
                // Any other method name is answered with "not-implemented", with the method name
                // as the message.
                result->error(QStringLiteral("not-implemented"), method);
            }
        });
}
