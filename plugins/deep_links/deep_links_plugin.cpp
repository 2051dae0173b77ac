#include "plugins/deep_links/deep_links_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

#include <QByteArray>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include <unistd.h>

namespace {
// One hand-over is a few links at most; anything bigger is not ours.
constexpr qint64 kMaxHandOver = 64 * 1024;

void bringForward(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (window->isMaximized())
        window->showMaximized();
    else
        window->showNormal();
    window->raise();
    window->activateWindow();
}
}

const char *DeepLinksInstanceName(const char *windowClass, const char *title)
{
    static QByteArray name;
    name = QByteArray(windowClass) + '-' + QByteArray(title).toHex() + '-' + QByteArray::number(uint(getuid()));
    return name.constData();
}

int DeepLinksHandOver(const char *instanceName, const char *arguments, int size)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromUtf8(instanceName));
    if (!socket.waitForConnected(1000))
        return 0;
    QByteArray payload(arguments, size);
    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out << payload;
    }
    socket.write(frame);
    if (!socket.waitForBytesWritten(2000))
        return 0;
    socket.waitForReadyRead(2000); // the instance answers once it has the links
    socket.disconnectFromServer();
    return 1;
}

void DeepLinksPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    QPointer<QWidget> view = registrar->view();
    BinaryMessenger *messenger = registrar->messenger();
    auto *server = new QLocalServer(messenger);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromUtf8(DeepLinksInstanceName("CANOPY_RUNNER_WIN32_WINDOW", "Vellumark"));
    // A name left behind by an instance that crashed would block this one.
    QLocalServer::removeServer(name);
    server->listen(name);
    QObject::connect(server, &QLocalServer::newConnection, server, [server, messenger, view] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, messenger, view] {
                if (socket->bytesAvailable() > kMaxHandOver) {
                    socket->abort();
                    return;
                }
                QDataStream in(socket);
                in.startTransaction();
                QByteArray payload;
                in >> payload;
                if (!in.commitTransaction())
                    return;
                socket->write("ok");
                for (const QByteArray &argument : payload.split('\0')) {
                    if (!argument.isEmpty())
                        messenger->sendEvent(QStringLiteral("vmk/deep_links/events"), QString::fromUtf8(argument));
                }
                bringForward(view ? view->window() : nullptr);
            });
        }
    });
}
