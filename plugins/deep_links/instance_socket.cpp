/*
 * Finds the private folder and socket name where a running instance listens, and speaks the
 * hand-over protocol for both sides. A second start picks a folder from runtimeFolder or
 * fallbackFolder, builds the name with pathFor, and calls handOver, which connects, checks the
 * peer's user id, sends the frame made by encode and reads one answer line. The listening side
 * feeds its growing buffer to decode, and uses identityOf, isListenedOn and peerUid to decide
 * whether a name may be taken over. The helpers at the top build name-safe keys, wait on a
 * descriptor against one shared deadline, and close descriptors on every return path.
 */
#include "plugins/deep_links/instance_socket.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Leads each frame, so decode can refuse a stream that is not a hand-over as soon as its first
// eight bytes (magic and count) have arrived.
constexpr quint32 frameMagic = 0x564d4b31; // "VMK1"
// An answer is one short line.
constexpr qsizetype maxAnswerBytes = 512;
// How often a start tries again to reach a listener whose queue is full.
constexpr int connectRetryMs = 50;

// Keeps ASCII letters, digits, '-' and '.' and turns every other character, '/' and non-ASCII
// letters included, into '_', so the result fits in one path component: "My Notes/α" becomes
// "My_Notes__".
QString sanitized(const QString &text)
{
    QString out;
    for (const QChar c : text)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('.') ? c
                                                                                                         : QLatin1Char('_');
    return out;
}

// Which display this process shows its windows on: a window on another display
// (another session of the same user) cannot be brought forward from here, so it
// gets the link of no start made here.
QString displayKey()
{
    const QString platform = QGuiApplication::platformName();
    QString key;
    if (platform == QLatin1String("xcb")) {
        // Only the part after the last colon is cut at a dot, so dots in a host name are kept;
        // "host:1.0" becomes "host:1", then "x11-host_1".
        QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
        // ":68.0" and ":68" are the same display.
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
        // The leading colon goes, so ":68.0" ends as "x11-68" and ":68" gives the same key.
        if (display.startsWith(QLatin1Char(':')))
            display.remove(0, 1);
        key = QStringLiteral("x11-") + sanitized(display);
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        QString display = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
        // An empty WAYLAND_DISPLAY gives the same key as "wayland-0", so both spellings meet on
        // one socket name.
        if (display.isEmpty())
            display = QStringLiteral("wayland-0");
        key = QStringLiteral("wayland-") + sanitized(display);
    } else {
        key = sanitized(platform.isEmpty() ? QStringLiteral("none") : platform);
    }
    // A key over 40 characters becomes the first 16 hex digits of its SHA-1 hash, which bounds its
    // length while the same display still gives the same key.
    if (key.size() > 40)
        key = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    return key;
}

// The events that came on `fd` before the deadline; none when it passed.
short waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        // Each round polls only for the time left, clamped at zero, so a retried wait never
        // outlasts the deadline and an expired one polls once without waiting.
        const int remaining = int(qMax<qint64>(0, deadline.remainingTime()));
        const int ready = ::poll(&entry, 1, remaining);
        if (ready > 0)
            return entry.revents;
        // A timeout and any error other than an interrupted call both give 0, the same as nothing
        // being ready.
        if (ready == 0 || errno != EINTR)
            return 0;
    }
}

// The other side's words go to a terminal: letters, digits and punctuation only.
QByteArray printable(const QByteArray &text)
{
    QByteArray out;
    // Only the first 200 bytes are kept; since char is compared as a signed value here, every byte
    // of 0x80 or more, like any control byte, becomes '?'.
    for (const char c : text.left(200))
        out += c >= 0x20 && c < 0x7f ? c : '?';
    return out;
}

// Owns one descriptor and closes it on leaving scope, so each early return in isListenedOn and
// handOver closes its socket; copying is deleted so it is never closed twice, and a negative value
// from a failed socket() is never closed.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : _fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

}

namespace InstanceSocket {

bool isPrivateFolder(const QString &path)
{
    return notPrivateBecause(path).isEmpty();
}

// Uses lstat, so a link to a private folder is still refused; the checks run in order and the
// first failure names the reason, so mode 0755 gives "may be entered by other users" while 0700
// passes.
QByteArray notPrivateBecause(const QString &path)
{
    QByteArray native = QFile::encodeName(path);
    // "folder/" would follow a link named folder.
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (native.isEmpty() || native[0] != '/')
        return "is not an absolute path";
    struct stat info{};
    // Any lstat failure, not only a missing folder, gives this reason.
    if (::lstat(native.constData(), &info) != 0)
        return "cannot be made there";
    if (!S_ISDIR(info.st_mode))
        return S_ISLNK(info.st_mode) ? "is a link, not a folder" : "is not a folder";
    if (info.st_uid != ::geteuid())
        return "belongs to another user";
    if ((info.st_mode & 077) != 0)
        return "may be entered by other users";
    return {};
}

QByteArray notASocketBecause(const QString &path)
{
    struct stat info{};
    // Nothing under the name and a socket both give an empty reason, which the listener takes as a
    // name that may still become free.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISSOCK(info.st_mode))
        return {};
    if (S_ISLNK(info.st_mode))
        return "is a link, not a socket";
    if (S_ISDIR(info.st_mode))
        return "is a folder, not a socket";
    return "is a file, not a socket";
}

QString runtimeFolder()
{
    QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    // "/run/user/1000/" is trimmed to "/run/user/1000", but a lone "/" is kept.
    while (runtime.size() > 1 && runtime.endsWith(QLatin1Char('/')))
        runtime.chop(1);
    return !runtime.isEmpty() && isPrivateFolder(runtime) ? runtime : QString();
}

QString fallbackFolderPath()
{
    // Only builds the name from the temporary folder and the effective user id; whether that
    // folder exists or is private is left to fallbackFolder.
    return QDir::tempPath() + QStringLiteral("/vellumark-") + QString::number(::geteuid());
}

QString fallbackFolder()
{
    const QString fallback = fallbackFolderPath();
    // A folder of that name made by someone else stays theirs: it is checked, not taken over.
    if (::mkdir(QFile::encodeName(fallback).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(fallback) ? fallback : QString();
}

QString pathFor(const QString &folder, const QString &windowClass, const QString &title)
{
    if (folder.isEmpty())
        return {};
    // The zero byte keeps class "ab" with title "c" apart from class "a" with title "bc".
    const QByteArray identity = windowClass.toUtf8() + '\0' + title.toUtf8();
    const QString tag = QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(8));
    // The sanitized title alone could match for titles "a b" and "a_b"; the 8-digit tag of the
    // unsanitized class and title keeps their names apart.
    return folder + QLatin1Char('/') + sanitized(title) + QLatin1Char('-') + displayKey() + QLatin1Char('-') + tag
        + QStringLiteral(".socket");
}

bool addressOf(const QString &path, sockaddr_un *address)
{
    const QByteArray native = QFile::encodeName(path);
    address->sun_family = AF_UNIX;
    // A path as long as sun_path or longer is refused, leaving one byte that stays zero because
    // callers zero the address first; on Linux, with its 108-byte sun_path, a 107-byte path fits
    // and a 108-byte one does not.
    if (native.isEmpty() || size_t(native.size()) >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, native.constData(), size_t(native.size()));
    return true;
}

FileIdentity identityOf(const QString &path)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // A missing name gives the empty identity, which the listener treats as a failure to bind.
    return {info.st_dev, info.st_ino};
}

QByteArray encode(const QList<QByteArray> &arguments)
{
    QByteArray frame;
    // QDataStream writes big-endian by default: magic, count, then each argument with its length
    // in front; ten arguments send the first eight and a count of 8.
    QDataStream out(&frame, QIODevice::WriteOnly);
    const QList<QByteArray> sent = arguments.mid(0, maxLinksPerHandOver);
    out << frameMagic << quint32(sent.size());
    for (const QByteArray &argument : sent)
        out << argument;
    return frame;
}

Decoded decode(const QByteArray &buffer, QList<QByteArray> *arguments, QByteArray *reason)
{
    auto refuse = [reason](const char *why) {
        if (reason)
            *reason = why;
        return Decoded::refused;
    };
    // The size is checked before anything is parsed, so a sender that keeps sending past 64 KiB is
    // refused even though its frame never completed.
    if (buffer.size() > maxHandOverBytes)
        return refuse("the links are over 64 KiB");
    QDataStream in(buffer);
    quint32 magic = 0;
    quint32 count = 0;
    in >> magic >> count;
    if (in.status() != QDataStream::Ok)
        return Decoded::incomplete;
    if (magic != frameMagic)
        return refuse("not a hand-over of links");
    // A count over the limit is refused before any argument is read, so a large count never makes
    // the loop wait for bytes that may never come.
    if (count > quint32(maxLinksPerHandOver))
        return refuse("more than 8 links");
    QList<QByteArray> decoded;
    for (quint32 i = 0; i < count; ++i) {
        QByteArray argument;
        in >> argument;
        if (in.status() != QDataStream::Ok)
            return Decoded::incomplete;
        decoded << argument;
    }
    *arguments = decoded;
    return Decoded::complete;
}

qint64 peerUid(int fd, pid_t *pid)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    // SO_PEERCRED gives the peer's credentials from when the connection was made; any failure
    // gives -1, which never equals a real user id, so callers refuse the peer.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return -1;
    if (pid)
        *pid = credentials.pid;
    return qint64(credentials.uid);
}

bool isListenedOn(const QString &path)
{
    sockaddr_un address{};
    if (!addressOf(path, &address))
        return false;
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return false;
    // On a non-blocking local socket, connect refuses at once when nobody listens and fails with
    // EAGAIN when the backlog is full.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
        // A full queue still has a listener behind it.
        return errno == EAGAIN;
    return peerUid(socket.get()) == qint64(::geteuid());
}

HandOver handOver(const QString &path, const QList<QByteArray> &arguments, int timeoutMs)
{
    HandOver result;
    sockaddr_un address{};
    if (!addressOf(path, &address))
        return result;

    // One deadline covers the connect retries, the sending and the wait for the answer together.
    const QDeadlineTimer deadline(timeoutMs);
    // The identity is taken before connecting, so a silent outcome names the file that was there
    // when this start tried it.
    const FileIdentity socketFile = identityOf(path);
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return result;
    for (;;) {
        if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
            break;
        if (errno == EINTR)
            continue;
        // A stale name refuses at once: nobody is there.
        if (errno != EAGAIN)
            return result;
        // A listener whose queue is full is there but busy; it is silent if it stays so.
        if (deadline.hasExpired()) {
            result.outcome = HandOver::Outcome::silent;
            result.socket = socketFile;
            return result;
        }
        ::poll(nullptr, 0, connectRetryMs);
    }
    // Whoever listens must be this user; anyone else gets nothing of this start.
    pid_t instance = 0;
    // A pid of zero or less is refused together with a user mismatch, so the instance field is
    // always a real process once connected.
    if (peerUid(socket.get(), &instance) != qint64(::geteuid()) || instance <= 0)
        return result;
    result.instance = instance;

    // The instance may answer before it has read the whole frame (a refusal): the
    // answer is read then, and the rest not sent.
    const QByteArray frame = encode(arguments);
    qsizetype written = 0;
    while (written < frame.size()) {
        // Waiting for readable as well as writable lets an early refusal or a hang-up end the
        // sending, instead of blocking on a peer that no longer reads.
        const short ready = waitFor(socket.get(), POLLOUT | POLLIN, deadline);
        if (ready & (POLLIN | POLLHUP | POLLERR))
            break;
        if (!(ready & POLLOUT))
            break;
        // MSG_NOSIGNAL turns writing to a closed peer into an EPIPE error instead of a signal that
        // would end this process.
        const ssize_t n = ::send(socket.get(), frame.constData() + written, size_t(frame.size() - written), MSG_NOSIGNAL);
        if (n > 0)
            written += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            break;
    }

    // Only an answer shows that someone took or refused the links; silence, or a
    // hang-up without a word, means that nobody did.
    QByteArray received;
    // Reads until a line end arrives or 512 bytes are in, whichever comes first, within the same
    // deadline.
    while (!received.contains('\n') && received.size() < maxAnswerBytes) {
        if (!(waitFor(socket.get(), POLLIN, deadline) & (POLLIN | POLLHUP | POLLERR)))
            break;
        char buffer[256];
        const ssize_t n = ::recv(socket.get(), buffer, sizeof(buffer), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    if (received.isEmpty()) {
        result.outcome = HandOver::Outcome::silent;
        result.socket = socketFile;
        return result;
    }
    // With no line end, indexOf gives -1 and left keeps everything, so a 512-byte answer without a
    // newline is treated as one unknown line.
    const QByteArray line = received.left(received.indexOf('\n'));
    if (line + '\n' == answer) {
        result.outcome = HandOver::Outcome::taken;
        return result;
    }
    result.outcome = HandOver::Outcome::refused;
    // "refused: more than 8 links" gives the reason "more than 8 links"; a line that is neither
    // "ok" nor a refusal still counts as refused, with a generic reason.
    result.reason = line.startsWith(refusal) ? printable(line.mid(qsizetype(std::strlen(refusal))))
                                             : QByteArray("an answer this start does not know");
    return result;
}

}
