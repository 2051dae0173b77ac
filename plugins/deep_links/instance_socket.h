#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

struct sockaddr_un;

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
// The instance's answer to a frame it does not take: this, its reason, a line end.
inline constexpr char refusal[] = "refused: ";

// The places where a start looks for the instance, in this order; the instance
// listens in each of them, so that a start finds it whichever of them it has.
// The user's own runtime folder (XDG_RUNTIME_DIR), when it is a folder of this
// user that nobody else may enter; else empty.
QString runtimeFolder();
// "vellumark-<uid>" in the temporary folder, made with mode 0700, when it is this
// user's own and private; else empty. A start without XDG_RUNTIME_DIR (a shell
// that lacks it) still finds the instance here.
QString fallbackFolder();
// Where the fallback folder is, whether or not it is this user's.
QString fallbackFolderPath();
// True when the path (not followed when it is a link) is a folder of this user
// that no one else may enter.
bool isPrivateFolder(const QString &path);
// Why the path is not such a folder, in a few words for a diagnostic line
// ("belongs to another user"); empty when it is one.
QByteArray notPrivateBecause(const QString &path);

// What holds the name `path` when that is not a socket, in a few words for a
// diagnostic line ("is a link, not a socket"); empty when nothing or a socket
// does. Such a name is never taken over, so no start finds the instance there.
QByteArray notASocketBecause(const QString &path);

// The socket path of the instance for a window class and title on the display
// this process uses, in one of the folders above; empty for an empty folder.
QString pathFor(const QString &folder, const QString &windowClass, const QString &title);

// The local socket address of a path; false when the path does not fit one.
bool addressOf(const QString &path, sockaddr_un *address);

// Which file a path names (not followed when it is a link); equal to the empty
// identity when there is none.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};
FileIdentity identityOf(const QString &path);

// The frame of one hand-over: the arguments of a start, at most
// maxLinksPerHandOver of them (the rest are dropped).
QByteArray encode(const QList<QByteArray> &arguments);
enum class Decoded { incomplete, complete, refused };
// Decodes a frame from the front of `buffer`; a refused one gets its reason.
Decoded decode(const QByteArray &buffer, QList<QByteArray> *arguments, QByteArray *reason = nullptr);

// The user id of the process at the other end of a connected local socket, or -1.
qint64 peerUid(int fd, pid_t *pid = nullptr);

// Whether an instance of this user listens on the socket at `path` now: a socket
// nobody listens on (left by an instance that ended), or whose listener is
// another user, is free to take over. Never waits.
bool isListenedOn(const QString &path);

struct HandOver
{
    enum class Outcome {
        nobody, // no socket, nobody listening, or a listener of another user
        silent, // a listener of this user that did not answer in time
        taken, // the instance took the links
        refused, // the instance answered but did not take them
    };
    Outcome outcome = Outcome::nobody;
    // Who listens, once connected.
    pid_t instance = 0;
    // Refused: the instance's reason, printable text only.
    QByteArray reason;
    // Silent: the socket that did not answer, which this start may take over.
    FileIdentity socket;
};
// Connects to the instance at `path`, checks that it runs as this user, hands it
// the arguments and waits for its answer, all within `timeoutMs`.
HandOver handOver(const QString &path, const QList<QByteArray> &arguments, int timeoutMs);

}
