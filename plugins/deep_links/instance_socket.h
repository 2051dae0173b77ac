#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

// Where a running instance listens for the links of a second start, and how the
// two talk. The socket lies in a folder that only this user can enter, and each
// side checks that the other runs as the same user: another user can neither
// take the name nor receive the links.
namespace InstanceSocket {

// A start carries its launch link and a few options; more is not a start.
constexpr int maxLinksPerHandOver = 8;
constexpr qint64 maxHandOverBytes = 64 * 1024;
// The instance's answer once it has the links.
inline constexpr char answer[] = "ok\n";

// The user's own runtime folder (XDG_RUNTIME_DIR) when it is a folder of this
// user that nobody else may enter; otherwise "vellumark-<uid>" in the temporary
// folder, made with mode 0700 and used only when it is this user's own and
// private. Empty when neither is: this run then has no single instance.
QString privateFolder();
// True when the path (not followed when it is a link) is a folder of this user
// that no one else may enter.
bool isPrivateFolder(const QString &path);

// The socket path of the instance for a window class and title on the display
// this process uses; empty when there is no private folder.
QString pathFor(const QString &windowClass, const QString &title);

// The frame of one hand-over: the arguments of a start, at most
// maxLinksPerHandOver of them (the rest are dropped).
QByteArray encode(const QList<QByteArray> &arguments);
enum class Decoded { incomplete, complete, refused };
// Decodes a frame from the front of `buffer`.
Decoded decode(const QByteArray &buffer, QList<QByteArray> *arguments);

// The user id of the process at the other end of a connected local socket, or -1.
qint64 peerUid(int fd, pid_t *pid = nullptr);

// Connects to the instance at `path`, checks that it runs as this user, hands it
// the arguments and waits for its answer, all within `timeoutMs`. Returns the
// instance's process id once it has answered, else 0.
pid_t handOver(const QString &path, const QList<QByteArray> &arguments, int timeoutMs);

}
