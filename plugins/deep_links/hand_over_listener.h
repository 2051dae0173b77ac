#pragma once

#include "plugins/deep_links/instance_socket.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <sys/types.h>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// The running instance's side of the hand-over: listens on the instance socket,
// takes the arguments of a second start from a process of this user, answers
// (a frame it does not take gets its refusal), and passes them on. It keeps
// listening through failed accepts (out of file descriptors, say): the waiting
// start is taken once the pause is over. It watches the name too: when its
// socket is removed or replaced while the instance runs, it listens again as
// soon as the name is free. A listener that dies leaves its socket behind and
// changes nothing in the folder, so while the name is not its own it also looks
// again every reclaimIntervalMs whether anyone still answers there.
class HandOverListener final : public QObject
{
public:
    using Receiver = std::function<void(const QList<QByteArray> &arguments)>;

    HandOverListener(QString path, Receiver receiver, QObject *parent = nullptr);
    ~HandOverListener() override;

    // Listens on the name when it is free: nothing there, a socket that no
    // instance of this user listens on (left by one that ended), or `silent`, the
    // socket that this process's start found not answering. A name that another
    // instance listens on stays theirs; this one takes it once it is free.
    bool listen(InstanceSocket::FileIdentity silent = {});
    bool isListening() const { return _fd >= 0; }
    QString path() const { return _path; }

    // How often a listener without its name looks whether the name is free.
    static constexpr int reclaimIntervalMs = 2000;
    // How long the listener pauses after a failed accept before it tries again.
    static constexpr int retryMs = 250;
    // How long one start may take to send its links.
    static constexpr int connectionTimeoutMs = 5000;
    // Starts served at the same time; more wait in the queue.
    static constexpr int maxConnections = 8;

private:
    bool takeName(InstanceSocket::FileIdentity silent);
    void watchName();
    void nameChanged();
    void reclaimName();
    // Looks again later while the name is not this listener's, and stops looking once it is.
    void followName();
    void acceptPending();
    void pauseAndListenAgain(bool rebind);
    void serve(int fd);
    void close();

    QString _path;
    Receiver _receiver;
    int _fd = -1;
    InstanceSocket::FileIdentity _bound;
    QSocketNotifier *_notifier = nullptr;
    QFileSystemWatcher *_watcher = nullptr;
    QTimer *_reclaim = nullptr;
    int _connections = 0;
};
