#include "plugins/deep_links/deep_links_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"
#include "plugins/deep_links/hand_over_listener.h"
#include "plugins/deep_links/instance_socket.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <sys/un.h>

namespace {
const char kWindowClass[] = "CANOPY_RUNNER_WIN32_WINDOW";
const char kTitle[] = "Vellumark";

// How long a second start waits for the instance's answer in each place before it
// looks on or starts itself.
constexpr int handOverTimeoutMs = 3000;
// The runtime folder and the private fallback folder.
constexpr int places = 2;

// The instance sockets that this process's start found silent, by path: its own
// window takes those names over, and no other.
QHash<QString, InstanceSocket::FileIdentity> &silentSockets()
{
    static QHash<QString, InstanceSocket::FileIdentity> sockets;
    return sockets;
}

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

const char *DeepLinksInstanceName(const char *windowClass, const char *title, int place)
{
    static QByteArray names[places];
    if (place < 0 || place >= places)
        return "";
    const QString runtime = InstanceSocket::runtimeFolder();
    QString folder = runtime;
    if (place == 1) {
        folder = InstanceSocket::fallbackFolder();
        if (folder == runtime)
            folder.clear();
    }
    names[place] = InstanceSocket::pathFor(folder, QString::fromUtf8(windowClass), QString::fromUtf8(title)).toUtf8();
    return names[place].constData();
}

int DeepLinksHandOver(const char *instanceName, const char *arguments, int size, const char **refusal)
{
    static QByteArray reason;
    if (refusal)
        *refusal = nullptr;
    if (!instanceName || !*instanceName)
        return 0;
    QList<QByteArray> list;
    if (arguments && size > 0)
        list = QByteArray(arguments, size).split('\0');
    const QString path = QString::fromUtf8(instanceName);
    const InstanceSocket::HandOver result = InstanceSocket::handOver(path, list, handOverTimeoutMs);
    switch (result.outcome) {
    case InstanceSocket::HandOver::Outcome::nobody:
        return 0;
    case InstanceSocket::HandOver::Outcome::silent:
        silentSockets().insert(path, result.socket);
        return 0;
    case InstanceSocket::HandOver::Outcome::taken:
        return int(result.instance);
    case InstanceSocket::HandOver::Outcome::refused:
        reason = result.reason;
        if (refusal)
            *refusal = reason.constData();
        return int(result.instance);
    }
    return 0;
}

void DeepLinksPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    QPointer<QWidget> view = registrar->view();
    BinaryMessenger *messenger = registrar->messenger();
    const HandOverListener::Receiver receiver = [messenger, view](const QList<QByteArray> &arguments) {
        for (const QByteArray &argument : arguments) {
            if (!argument.isEmpty())
                messenger->sendEvent(QStringLiteral("vmk/deep_links/events"), QString::fromUtf8(argument));
        }
        bringForward(view ? view->window() : nullptr);
    };
    for (int place = 0; place < places; ++place) {
        const QString path = QString::fromUtf8(DeepLinksInstanceName(kWindowClass, kTitle, place));
        if (path.isEmpty())
            continue;
        sockaddr_un address{};
        if (!InstanceSocket::addressOf(path, &address)) {
            // A long TMPDIR or XDG_RUNTIME_DIR does this; nothing else would make it fit.
            std::fprintf(stderr, "deep links: %s is too long for a socket (%lld bytes, at most %zu); later starts do not find "
                                 "this window there\n",
                         qPrintable(path), qlonglong(QFile::encodeName(path).size()), sizeof(address.sun_path) - 1);
            continue;
        }
        auto *listener = new HandOverListener(path, receiver, messenger);
        if (listener->listen(silentSockets().value(path)))
            continue;
        // Only a socket is ever taken over: anything else stays until someone removes it.
        const QByteArray held = InstanceSocket::notASocketBecause(path);
        if (!held.isEmpty())
            std::fprintf(stderr, "deep links: %s %s; later starts do not find this window there\n", qPrintable(path),
                         held.constData());
        else
            std::fprintf(stderr, "deep links: not listening on %s yet (another window has it, or it cannot be made); "
                                 "listening once it is free\n",
                         qPrintable(path));
    }
    // The fallback is the one place a start without XDG_RUNTIME_DIR looks; that it
    // cannot be used is said once, with the folder, since nothing else shows it.
    const bool hasRuntimeFolder = !InstanceSocket::runtimeFolder().isEmpty();
    if (InstanceSocket::fallbackFolder().isEmpty()) {
        const QString fallback = InstanceSocket::fallbackFolderPath();
        const QByteArray why = InstanceSocket::notPrivateBecause(fallback);
        if (hasRuntimeFolder)
            std::fprintf(stderr, "deep links: %s %s; starts without XDG_RUNTIME_DIR open windows of their own\n",
                         qPrintable(fallback), why.constData());
        else
            std::fprintf(stderr, "deep links: no private runtime folder, and %s %s; later starts open windows of their own\n",
                         qPrintable(fallback), why.constData());
    }
}
