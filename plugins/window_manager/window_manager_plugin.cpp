/*
 * Serves the "window_manager" channel against the top-level window of the registrar's view. The
 * handler looks the window up on each call through a guarded pointer, so a view that is gone
 * answers "no-window". Size calls pass through sizeArgument before they reach the window.
 * waitUntilReadyToShow answers on the next event-loop turn when the window is already visible.
 * Otherwise it leaves a ShownWatch on the window until the window's first show.
 */
#include "plugins/window_manager/window_manager_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

#include <QEvent>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

namespace {
// Answers once the window has been shown. The runner shows it at the engine's
// first frame; a size or state asked for before that would be undone by the
// show, which puts the window in its normal state.
class ShownWatch final : public QObject
{
public:
    // Parented to the window, so the watch goes with it if the window is destroyed before any
    // show.
    ShownWatch(QWidget *window, std::shared_ptr<MethodResult> result)
        : QObject(window)
        , _result(std::move(result))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first show counts. The filter removes itself, and the watch deletes itself
        // later because its own filter call is still running.
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // After the show has finished, so that what the answer starts follows it.
            QTimer::singleShot(0, watched, [result = _result] { result->success(); });
            deleteLater();
        }
        // Returning false lets the show reach the window as usual.
        return false;
    }

private:
    std::shared_ptr<MethodResult> _result;
};

// *ok is false for a missing, non-numeric, zero, negative or too large side, and the returned size
// only counts when *ok is true. Fractions are cut off, so 800.7 by 600.2 gives 800 by 600.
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
    // A QPointer becomes null once the view is destroyed, which the handler checks on each call.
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
                // Even for a visible window the answer is posted to the event loop, so it arrives
                // after this call returns, just as it does for a later show.
                if (window->isVisible())
                    QTimer::singleShot(0, window, [result] { result->success(); });
                else
                    new ShownWatch(window, result);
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
                // The maximised flag is added to the current state, so any other flag already set
                // stays.
                window->setWindowState(window->windowState() | Qt::WindowMaximized);
                result->success();
            } else if (method == QLatin1String("isMaximized")) {
                result->success(window->isMaximized());
            } else {
                result->error(QStringLiteral("not-implemented"), method);
            }
        });
}
