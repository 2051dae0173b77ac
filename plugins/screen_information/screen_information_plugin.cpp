/*
 * Answers the "screen_information" channel by reading Qt's screen list and the cursor position and
 * turning them into nested maps of plain numbers and strings. The helpers build point, size and
 * display maps, and the handler picks the reading by method name. An unknown name comes back as a
 * "not-implemented" error that carries that name.
 */
#include "plugins/screen_information/screen_information_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>

namespace {
QVariantMap pointMap(QPoint point)
{
    return {{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}};
}

QVariantMap sizeMap(QSize size)
{
    return {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
}

QVariantMap displayMap(const QScreen *screen)
{
    const QRect available = screen->availableGeometry();
    // A screen with an empty model string shows its own name instead. The visible area comes from
    // the available geometry, which leaves out what the desktop reserves, while size is the whole
    // screen. scaleFactor is the device pixel ratio, for example 2 on a screen drawn at twice its
    // logical resolution.
    return {
        {QStringLiteral("id"), screen->name()},
        {QStringLiteral("name"), screen->model().isEmpty() ? screen->name() : screen->model()},
        {QStringLiteral("size"), sizeMap(screen->geometry().size())},
        {QStringLiteral("visiblePosition"), pointMap(available.topLeft())},
        {QStringLiteral("visibleSize"), sizeMap(available.size())},
        {QStringLiteral("scaleFactor"), screen->devicePixelRatio()},
    };
}
}

void ScreenInformationPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    registrar->messenger()->setMethodCallHandler(
        QStringLiteral("screen_information"),
        [](const QString &method, const QVariant &, std::shared_ptr<MethodResult> result) {
            if (method == QLatin1String("getPrimaryDisplay")) {
                const QScreen *primary = QGuiApplication::primaryScreen();
                // With no screen the primary screen is null, and that is an error here.
                // getAllDisplays answers an empty list in the same case.
                if (!primary) {
                    result->error(QStringLiteral("no-display"), QStringLiteral("no screen is connected"));
                    return;
                }
                result->success(displayMap(primary));
            } else if (method == QLatin1String("getAllDisplays")) {
                QVariantList displays;
                for (const QScreen *screen : QGuiApplication::screens())
                    displays << displayMap(screen);
                result->success(displays);
            } else if (method == QLatin1String("getCursorScreenPoint")) {
                // The position is in global coordinates across all screens, not relative to one of
                // them.
                result->success(pointMap(QCursor::pos()));
            } else {
                result->error(QStringLiteral("not-implemented"), method);
            }
        });
}
