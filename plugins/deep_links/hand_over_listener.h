#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <sys/types.h>

class QSocketNotifier;
class QWidget;

// The running instance's side of the hand-over: listens on the instance socket,
// takes the arguments of a second start from a process of this user, answers,
// and passes them on. It keeps listening through failed accepts (out of file
// descriptors, say): the waiting start is taken once the pause is over.
class HandOverListener final : public QObject
{
public:
    using Receiver = std::function<void(const QList<QByteArray> &arguments)>;

    HandOverListener(QString path, Receiver receiver, QObject *parent = nullptr);
    ~HandOverListener() override;

    // Takes the name over (a socket left there by an instance that ended or never
    // answers) and listens on it.
    bool listen();
    bool isListening() const { return _fd >= 0; }
    QString path() const { return _path; }

    // How long the listener pauses after a failed accept before it tries again.
    static constexpr int retryMs = 250;
    // How long one start may take to send its links.
    static constexpr int connectionTimeoutMs = 5000;
    // Starts served at the same time; more wait in the queue.
    static constexpr int maxConnections = 8;

private:
    void acceptPending();
    void pauseAndListenAgain(bool rebind);
    void serve(int fd);
    void close();

    QString _path;
    Receiver _receiver;
    int _fd = -1;
    ino_t _inode = 0;
    QSocketNotifier *_notifier = nullptr;
    int _connections = 0;
};
