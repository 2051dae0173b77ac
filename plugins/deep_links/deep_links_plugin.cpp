#include "plugins/deep_links/deep_links_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"
#include "plugins/deep_links/hand_over_listener.h"
#include "plugins/deep_links/instance_socket.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <cstdio>

namespace {
const char kWindowClass[] = "CANOPY_RUNNER_WIN32_WINDOW";
const char kTitle[] = "Vellumark";

// How long a second start waits for the instance's answer before it starts itself.
constexpr int handOverTimeoutMs = 3000;

// A minimised window comes back in the state it had; a maximised or full-screen
// one keeps its state; any other is shown as it is. Never moved or resized. A
// window that is not shown yet shows itself at its first frame.
void bringForward(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}
}

const char *DeepLinksInstanceName(const char *windowClass, const char *title)
{
    static QByteArray name;
    name = InstanceSocket::pathFor(QString::fromUtf8(windowClass), QString::fromUtf8(title)).toUtf8();
    return name.constData();
}

int DeepLinksHandOver(const char *instanceName, const char *arguments, int size)
{
    if (!instanceName || !*instanceName)
        return 0;
    QList<QByteArray> list;
    if (arguments && size > 0)
        list = QByteArray(arguments, size).split('\0');
    return int(InstanceSocket::handOver(QString::fromUtf8(instanceName), list, handOverTimeoutMs));
}

void DeepLinksPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    const QString path = QString::fromUtf8(DeepLinksInstanceName(kWindowClass, kTitle));
    if (path.isEmpty()) {
        std::fprintf(stderr, "deep links: no private runtime folder; later starts open windows of their own\n");
        return;
    }
    QPointer<QWidget> view = registrar->view();
    BinaryMessenger *messenger = registrar->messenger();
    auto *listener = new HandOverListener(
        path,
        [messenger, view](const QList<QByteArray> &arguments) {
            for (const QByteArray &argument : arguments) {
                if (!argument.isEmpty())
                    messenger->sendEvent(QStringLiteral("vmk/deep_links/events"), QString::fromUtf8(argument));
            }
            bringForward(view ? view->window() : nullptr);
        },
        messenger);
    if (!listener->listen())
        std::fprintf(stderr, "deep links: cannot listen on %s; later starts open windows of their own\n",
                     qPrintable(path));
}
