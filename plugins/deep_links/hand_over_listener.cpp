#include "plugins/deep_links/hand_over_listener.h"

#include "plugins/deep_links/instance_socket.h"

#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

HandOverListener::HandOverListener(QString path, Receiver receiver, QObject *parent)
    : QObject(parent)
    , _path(std::move(path))
    , _receiver(std::move(receiver))
{
}

HandOverListener::~HandOverListener()
{
    close();
}

bool HandOverListener::listen()
{
    close();
    const QByteArray native = QFile::encodeName(_path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || size_t(native.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));

    // Only a socket is replaced: anything else under the name is not ours to remove.
    struct stat existing{};
    if (::lstat(native.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode) || ::unlink(native.constData()) != 0)
            return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    struct stat bound{};
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0
        || ::lstat(native.constData(), &bound) != 0) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    _inode = bound.st_ino;
    _notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &HandOverListener::acceptPending);
    return true;
}

void HandOverListener::close()
{
    if (_fd < 0)
        return;
    delete _notifier;
    _notifier = nullptr;
    ::close(_fd);
    _fd = -1;
    // The name may belong to a later instance by now; only our own socket goes.
    const QByteArray native = QFile::encodeName(_path);
    struct stat current{};
    if (::lstat(native.constData(), &current) == 0 && S_ISSOCK(current.st_mode) && current.st_ino == _inode)
        ::unlink(native.constData());
}

void HandOverListener::acceptPending()
{
    while (_fd >= 0) {
        if (_connections >= maxConnections) {
            // The rest wait in the queue until a served start is done.
            _notifier->setEnabled(false);
            return;
        }
        const int fd = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            serve(fd);
            continue;
        }
        switch (errno) {
        case EAGAIN:
        case EINTR:
            return;
        case ECONNABORTED:
        case EPROTO:
        case EPERM:
            // That one start gave up; the next may be waiting.
            continue;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // The start stays queued; trying again at once would only spin.
            std::fprintf(stderr, "deep links: cannot take a start now (%s); trying again\n", std::strerror(errno));
            pauseAndListenAgain(false);
            return;
        default:
            std::fprintf(stderr, "deep links: the instance socket failed (%s); listening again\n", std::strerror(errno));
            pauseAndListenAgain(true);
            return;
        }
    }
}

void HandOverListener::pauseAndListenAgain(bool rebind)
{
    if (_notifier)
        _notifier->setEnabled(false);
    QTimer::singleShot(retryMs, this, [this, rebind] {
        if (rebind || _fd < 0) {
            if (!listen())
                pauseAndListenAgain(true);
            return;
        }
        _notifier->setEnabled(true);
        acceptPending();
    });
}

void HandOverListener::serve(int fd)
{
    // A start of another user never gets this far into the folder; should one
    // anyway, it is not served.
    if (InstanceSocket::peerUid(fd) != qint64(::geteuid())) {
        ::close(fd);
        return;
    }
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(qintptr(fd), QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        delete socket;
        return;
    }
    ++_connections;
    connect(socket, &QObject::destroyed, this, [this] {
        --_connections;
        if (_notifier && !_notifier->isEnabled() && _connections < maxConnections) {
            _notifier->setEnabled(true);
            acceptPending();
        }
    });
    auto finish = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    QTimer::singleShot(connectionTimeoutMs, socket, finish);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer, finish] {
        buffer->append(socket->readAll());
        QList<QByteArray> arguments;
        switch (InstanceSocket::decode(*buffer, &arguments)) {
        case InstanceSocket::Decoded::incomplete:
            return;
        case InstanceSocket::Decoded::refused:
            finish();
            return;
        case InstanceSocket::Decoded::complete:
            break;
        }
        buffer->clear();
        socket->write(InstanceSocket::answer);
        socket->flush();
        socket->disconnectFromServer();
        _receiver(arguments);
    });
}
