#include "plugins/deep_links/hand_over_listener.h"

#include "plugins/deep_links/instance_socket.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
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

bool HandOverListener::listen(InstanceSocket::FileIdentity silent)
{
    close();
    takeName(silent);
    watchName();
    followName();
    return isListening();
}

bool HandOverListener::takeName(InstanceSocket::FileIdentity silent)
{
    sockaddr_un address{};
    if (!InstanceSocket::addressOf(_path, &address))
        return false;
    const QByteArray native = QFile::encodeName(_path);

    // A cleaner of the temporary folder may have taken the fallback folder away;
    // it is made again as at start. The socket goes only into a private folder.
    const QString folder = QFileInfo(_path).path();
    if (!QFileInfo::exists(folder))
        (void)InstanceSocket::fallbackFolder();
    if (!InstanceSocket::isPrivateFolder(folder))
        return false;

    // Only a socket is replaced: anything else under the name is not ours to
    // remove, nor is a socket that another instance of this user listens on.
    struct stat existing{};
    if (::lstat(native.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode))
            return false;
        const InstanceSocket::FileIdentity found{existing.st_dev, existing.st_ino};
        if (found != silent && InstanceSocket::isListenedOn(_path))
            return false;
        if (::unlink(native.constData()) != 0)
            return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    _bound = InstanceSocket::identityOf(_path);
    if (_bound == InstanceSocket::FileIdentity{}) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    _notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &HandOverListener::acceptPending);
    return true;
}

void HandOverListener::watchName()
{
    if (!_watcher) {
        _watcher = new QFileSystemWatcher(this);
        connect(_watcher, &QFileSystemWatcher::directoryChanged, this, &HandOverListener::nameChanged);
    }
    const QString folder = QFileInfo(_path).path();
    if (!_watcher->directories().contains(folder))
        _watcher->addPath(folder);
}

void HandOverListener::nameChanged()
{
    if (_fd >= 0 && InstanceSocket::identityOf(_path) == _bound)
        return;
    const bool wasListening = _fd >= 0;
    // Whatever has the name now is not our socket: ours goes, the name stays.
    close();
    if (takeName({}))
        std::fprintf(stderr, "deep links: listening again on %s\n", qPrintable(_path));
    else if (wasListening) {
        const QByteArray held = InstanceSocket::notASocketBecause(_path);
        if (!held.isEmpty())
            std::fprintf(stderr, "deep links: %s was replaced and %s; later starts do not find this window there\n",
                         qPrintable(_path), held.constData());
        else
            std::fprintf(stderr, "deep links: %s was removed or replaced; listening again once it is free\n",
                         qPrintable(_path));
    }
    // The folder may have been made again.
    watchName();
    followName();
}

void HandOverListener::reclaimName()
{
    if (_fd >= 0 || !takeName({}))
        return;
    std::fprintf(stderr, "deep links: listening again on %s\n", qPrintable(_path));
    watchName();
    followName();
}

void HandOverListener::followName()
{
    if (_fd >= 0) {
        if (_reclaim)
            _reclaim->stop();
        return;
    }
    // A name too long for a socket address never becomes free.
    sockaddr_un address{};
    if (!InstanceSocket::addressOf(_path, &address))
        return;
    if (!_reclaim) {
        _reclaim = new QTimer(this);
        _reclaim->setInterval(reclaimIntervalMs);
        connect(_reclaim, &QTimer::timeout, this, &HandOverListener::reclaimName);
    }
    if (!_reclaim->isActive())
        _reclaim->start();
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
    if (InstanceSocket::identityOf(_path) == _bound)
        ::unlink(QFile::encodeName(_path).constData());
    _bound = {};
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
    auto refused = std::make_shared<bool>(false);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer, refused] {
        if (*refused) {
            // The rest of a refused frame is dropped, so that the start is not
            // stuck sending it and reads the refusal; it then hangs up, or the
            // connection times out.
            socket->readAll();
            return;
        }
        buffer->append(socket->readAll());
        QList<QByteArray> arguments;
        QByteArray reason;
        switch (InstanceSocket::decode(*buffer, &arguments, &reason)) {
        case InstanceSocket::Decoded::incomplete:
            return;
        case InstanceSocket::Decoded::refused:
            // The start learns that this instance is alive and why it did not
            // take the links: it must not take the name over.
            buffer->clear();
            *refused = true;
            socket->write(InstanceSocket::refusal + reason + '\n');
            socket->flush();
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
