/*
 * Tests the deep-links plug-in's single-instance hand-over. A running instance listens on a Unix
 * socket whose path DeepLinksInstanceName derives from the window class, the title and a place,
 * and a later start passes its arguments there through DeepLinksHandOver. Each test builds an
 * Instance, which is a window, a view, a messenger and a registrar with the plug-in registered,
 * and records every event on the deep-links channel. handOver runs the blocking call on another
 * thread while this thread spins the event loop, so the instance can answer. init gives every test
 * fresh XDG_RUNTIME_DIR and TMPDIR folders, and the tests then tamper with sockets, folders,
 * owners, descriptor limits or standard error and check what each start sees.
 */
#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"
#include "plugins/deep_links/deep_links_plugin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const char kWindowClass[] = "CANOPY_RUNNER_WIN32_WINDOW";
const char kTitle[] = "Vellumark";
// User and group id used as "another user" for listeners and folders; switching to it or chowning
// to it needs root, so those rows skip otherwise.
constexpr uid_t nobody = 65534;

// Where a start looks: 0 the runtime folder, 1 the private fallback folder.
QString instancePath(int place = 0)
{
    // Tests treat an empty result as "no place here": no socket is made there, and a hand-over to
    // it reports pid 0.
    return QString::fromUtf8(DeepLinksInstanceName(kWindowClass, kTitle, place));
}

struct HandOver
{
    // Pid reported by the hand-over: tests expect this process's own pid when an instance here
    // answered, and 0 when no instance took the start.
    int pid = 0;
    // Measured around the whole call, event-loop waiting included; stale or silent names must not
    // hold a start up for 5 s.
    qint64 elapsedMs = 0;
    // The instance's reason when it answered but did not take the links.
    std::optional<QByteArray> refusal;
};

// The second start, as the runner makes it: blocking, so from its own thread
// while this one serves the instance.
HandOver handOver(const QString &path, const QList<QByteArray> &arguments)
{
    // Arguments are separated by NUL bytes, e.g. {"a", "--verbose"} becomes "a\0--verbose" (11
    // bytes). The size is therefore passed explicitly rather than found by a terminator. An empty
    // list gives an empty payload.
    const QByteArray payload = arguments.join('\0');
    // Copied into byte arrays captured by value, so the worker thread owns its data.
    const QByteArray name = path.toUtf8();
    QElapsedTimer timer;
    timer.start();
    // launch::async forces a new thread: the instance listens on this thread's event loop, so
    // calling DeepLinksHandOver here would block the very loop that must serve it.
    auto result = std::async(std::launch::async, [name, payload] {
        const char *refusal = nullptr;
        HandOver done;
        // The refusal pointer is only set when an answer carried a reason; it is copied into a
        // QByteArray before the thread returns.
        done.pid = DeepLinksHandOver(name.constData(), payload.constData(), int(payload.size()), &refusal);
        if (refusal)
            done.refusal = QByteArray(refusal);
        return done;
    });
    (void)QTest::qWaitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
    HandOver done = result.get();
    done.elapsedMs = timer.elapsed();
    return done;
}

// Inode at the path, used to tell whether a socket file was replaced. lstat reports a link itself
// rather than its target, and 0 means nothing is there.
ino_t inodeOf(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // Copies without a terminator; the zero-initialised address supplies the NUL after the copied
    // bytes.
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return address;
}

// Whether a connection to the socket is taken at once (by whoever listens there).
bool isListenedOn(const QString &path)
{
    // Non-blocking, so the connect returns at once. A socket file with no listener is refused
    // straight away, while a listening socket queues the connection, even if nobody ever accepts
    // it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un address = addressOf(path);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

int listeningSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    // bind fails when anything already exists at the path; that case and a failed listen both give
    // -1, with the descriptor closed.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// This process's standard error into a pipe while it exists, to read a line the
// plug-in writes there.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        // The non-blocking read end lets text() drain what is there and return instead of waiting
        // for more. O_CLOEXEC keeps both ends out of any exec'd child.
        if (::pipe2(_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            // The original standard error is saved for the destructor, then descriptor 2 is
            // pointed at the pipe's write end.
            _saved = ::dup(STDERR_FILENO);
            ::dup2(_pipe[1], STDERR_FILENO);
        }
    }
    ~StandardErrorCapture()
    {
        // _saved stays -1 when the pipe could not be made; nothing was redirected then, and text()
        // returns only what it already holds, which is empty.
        if (_saved < 0)
            return;
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
        ::close(_pipe[0]);
        ::close(_pipe[1]);
    }
    QByteArray text()
    {
        char chunk[512];
        ssize_t got = 0;
        // The write end is still open here, so the read never sees end of file. It stops on EAGAIN
        // once the pipe is empty. _text keeps growing across calls, so earlier output stays
        // searchable.
        while (_saved >= 0 && (got = ::read(_pipe[0], chunk, sizeof(chunk))) > 0)
            _text.append(chunk, got);
        return _text;
    }
    bool contains(const QByteArray &text) { return this->text().contains(text); }

private:
    int _pipe[2] = {-1, -1};
    int _saved = -1;
    QByteArray _text;
};

// The running instance: a window holding the engine's view, the plug-in
// registered, and the links it delivers.
class Instance
{
public:
    // The messenger's eventSent is connected before the plug-in registers, so events sent during
    // registration are recorded too. The connection's context is the messenger, so it ends when
    // the messenger does.
    Instance()
    {
        window.resize(800, 600);
        view = new QWidget(&window);
        // The view is a child of the window and is deleted with it; the registrar gets the
        // messenger and that view.
        registrar = std::make_unique<PluginRegistrar>("DeepLinksPlugin", &messenger, view);
        QObject::connect(&messenger, &BinaryMessenger::eventSent, &messenger, [this](const QString &channel, const QVariant &event) {
            // Events on other channels are ignored; each delivery appends one string, so links
            // lists deliveries in order.
            if (channel == QLatin1String("vmk/deep_links/events"))
                links << event.toString();
        });
        DeepLinksPluginRegisterWithRegistrar(registrar.get());
    }

    QWidget window;
    QWidget *view = nullptr;
    BinaryMessenger messenger;
    // Declared after messenger and view, so it is destroyed before them.
    std::unique_ptr<PluginRegistrar> registrar;
    QStringList links;
};
}

class TestHandOver : public QObject
{
    Q_OBJECT
private:
    // Read once, before init overrides TMPDIR; QDir::tempPath follows TMPDIR, so later tests would
    // otherwise nest their folders inside the previous test's.
    QString _systemTemp;
    std::unique_ptr<QTemporaryDir> _runtime;
    std::unique_ptr<QTemporaryDir> _temp;

private Q_SLOTS:
    void initTestCase() { _systemTemp = QDir::tempPath(); }

    void init()
    {
        // Replacing the pointers removes the previous test's folders, which QTemporaryDir deletes
        // by default.
        _runtime = std::make_unique<QTemporaryDir>(_systemTemp + "/vmk-runtime-XXXXXX");
        _temp = std::make_unique<QTemporaryDir>(_systemTemp + "/vmk-temp-XXXXXX");
        ::chmod(QFile::encodeName(_runtime->path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", _runtime->path().toUtf8());
        qputenv("TMPDIR", _temp->path().toUtf8());
    }

    void aSecondStartHandsItsLinksOver()
    {
        Instance instance;
        instance.window.show();
        const QString path = instancePath();
        // With a private runtime folder, place 0 lies inside it.
        QVERIFY2(path.startsWith(_runtime->path() + "/"), qPrintable(path));
        // The instance is in this process, so the reported pid is its own. "--verbose" is
        // delivered as a link too: arguments pass through as they are.
        const HandOver result = handOver(path, {"vmk://book/2-liturgy/", "--verbose"});
        QCOMPARE(result.pid, int(::getpid()));
        QCOMPARE(instance.links, QStringList({"vmk://book/2-liturgy/", "--verbose"}));
        // And again: one hand-over does not use the listener up.
        QCOMPARE(handOver(path, {"vmk://book/3/"}).pid, int(::getpid()));
        // A second hand-over on the same path adds its one link, giving three in all.
        QCOMPARE(instance.links.size(), 3);
    }

    void theWindowKeepsItsState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("minimisedFirst");
        // Each row names the state the window is in before a start arrives; minimisedFirst also
        // minimises it on top of that state.
        QTest::newRow("normal") << int(Qt::WindowNoState) << false;
        QTest::newRow("maximised") << int(Qt::WindowMaximized) << false;
        QTest::newRow("full screen") << int(Qt::WindowFullScreen) << false;
        QTest::newRow("minimised from normal") << int(Qt::WindowNoState) << true;
        QTest::newRow("minimised from full screen") << int(Qt::WindowFullScreen) << true;
    }

    void theWindowKeepsItsState()
    {
        QFETCH(int, state);
        QFETCH(bool, minimisedFirst);
        Instance instance;
        instance.window.setGeometry(40, 50, 700, 500);
        instance.window.show();
        // State changes reach the window system asynchronously, so QTRY_COMPARE waits until they
        // are reflected.
        instance.window.setWindowState(Qt::WindowStates(state));
        QTRY_COMPARE(int(instance.window.windowState()), state);
        // Another window takes the focus. The window system answers in order, so
        // once that one is active, it has answered all that was asked of this one
        // (its geometry in that state included).
        QWidget other;
        other.resize(200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Taken only after the other window is active, so it is the geometry the window system
        // settled on for this state.
        const QRect geometry = instance.window.geometry();
        if (minimisedFirst) {
            // Adds the minimised flag to the existing state, so full screen stays set underneath,
            // as the window system keeps it.
            instance.window.setWindowState(instance.window.windowState() | Qt::WindowMinimized);
            QTRY_VERIFY(instance.window.isMinimized());
        }
        QVERIFY(handOver(instancePath(), {"vmk://book/1/"}).pid > 0);
        // Bringing the window forward ends with its activation: whatever else it
        // asked of the window system (a new state or geometry) has come by then.
        QVERIFY(QTest::qWaitForWindowActive(&instance.window));
        // WindowActive is masked off and minimised must be gone. For the "minimised from full
        // screen" row, the state must come back to exactly WindowFullScreen.
        QCOMPARE(int(instance.window.windowState() & ~Qt::WindowActive), state);
        // Bringing the window forward must not move or resize it.
        QCOMPARE(instance.window.geometry(), geometry);
        QCOMPARE(instance.links, QStringList{"vmk://book/1/"});
    }

    void hostileOrStaleNamesDoNotStopTheStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a socket left by an instance that ended") << "stale";
        QTest::newRow("a listener that never answers") << "silent";
        QTest::newRow("a listener of another user") << "other user";
    }

    void hostileOrStaleNamesDoNotStopTheStart()
    {
        QFETCH(QString, kind);
        QString path = instancePath();
        QVERIFY(!path.isEmpty());
        int fd = -1;
        pid_t child = 0;
        // Binding and then closing leaves a socket file that nobody listens on, so connections to
        // it are refused.
        if (kind == "stale") {
            fd = listeningSocket(path);
            ::close(fd);
            fd = -1;
        } else if (kind == "silent") {
            fd = listeningSocket(path);
        } else if (kind == "other user") {
            if (::geteuid() != 0)
                QSKIP("needs root to listen as another user");
            // Where another user can bind a name, as in a shared temporary folder.
            const QString shared = _temp->path() + "/shared";
            // The temporary folder is opened to 0755 so nobody can pass through it, and the shared
            // folder is world-writable with the sticky bit (01777).
            QVERIFY(QDir().mkdir(shared));
            ::chmod(QFile::encodeName(_temp->path()).constData(), 0755);
            ::chmod(QFile::encodeName(shared).constData(), 01777);
            // The socket lives outside the instance paths here, so the later Instance still finds
            // its own name free.
            path = shared + "/instance.socket";
            const sockaddr_un address = addressOf(path);
            // The child writes one byte once it listens; exit codes 2 and 3 tell the parent which
            // step failed.
            int ready[2];
            QCOMPARE(::pipe(ready), 0);
            child = ::fork();
            if (child == 0) {
                // Plain system calls only, in the copy of a threaded process.
                if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    ::_exit(2);
                const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
                    || ::listen(listener, 4) != 0)
                    ::_exit(3);
                (void)::write(ready[1], "x", 1);
                // Takes anything and claims to be the instance.
                for (;;) {
                    const int client = ::accept(listener, nullptr, nullptr);
                    if (client >= 0) {
                        char buffer[4096];
                        (void)::read(client, buffer, sizeof(buffer));
                        (void)::write(client, "ok\n", 3);
                        ::close(client);
                    }
                }
            }
            // Only the child may hold the write end: when it ends without a word,
            // the read sees the end of the pipe rather than waiting for ever.
            ::close(ready[1]);
            char byte = 0;
            const ssize_t got = ::read(ready[0], &byte, 1);
            ::close(ready[0]);
            if (got != 1) {
                int status = 0;
                ::waitpid(child, &status, 0);
                // Exit code 3 means bind or listen failed as nobody, which depends on the host's
                // temporary folder, so the row skips rather than fails.
                if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
                    QSKIP(qPrintable("user nobody cannot listen in " + shared
                                     + " (a temporary folder that only its owner may enter, say)"));
                QFAIL(qPrintable("the other user's listener did not start (status " + QString::number(status) + ")"));
            }
            struct stat info{};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            // Confirms the listener really belongs to the other user before the start tries it.
            QCOMPARE(info.st_uid, nobody);
        }

        const HandOver result = handOver(path, {"vmk://book/1/"});
        // The child is killed before any assertion, because a failing QCOMPARE returns at once and
        // would leave it running.
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        // All three cases count as no instance: a refused connection, no answer in time, and an
        // answer from a socket of another user.
        QCOMPARE(result.pid, 0);
        QVERIFY2(result.elapsedMs < 5000, qPrintable(QString::number(result.elapsedMs)));

        // The start goes on as the instance: it takes the name and serves the next start.
        Instance instance;
        QCOMPARE(handOver(instancePath(), {"vmk://book/7/"}).pid, int(::getpid()));
        QCOMPARE(instance.links, QStringList{"vmk://book/7/"});
        if (fd >= 0)
            ::close(fd);
    }

    void onlyAPrivateFolderHoldsTheSocket_data()
    {
        QTest::addColumn<QString>("runtime");
        // Where a start looks first ("runtime" or "none") and then ("fallback" or "none").
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::newRow("the user's runtime folder") << "private" << "runtime" << "fallback";
        QTest::newRow("no runtime folder") << "unset" << "none" << "fallback";
        QTest::newRow("a runtime folder others may enter") << "open" << "none" << "fallback";
        QTest::newRow("a link to a private folder") << "link" << "none" << "fallback";
        QTest::newRow("another user's runtime folder") << "other user" << "none" << "fallback";
        // With no runtime folder and the fallback owned by someone else, neither place is usable.
        QTest::newRow("the fallback taken by another user") << "fallback taken" << "none" << "none";
        // When XDG_RUNTIME_DIR already points at the fallback folder, place 0 is that folder and
        // place 1 has nothing left to add.
        QTest::newRow("the fallback as the runtime folder") << "fallback" << "fallback" << "none";
    }

    void onlyAPrivateFolderHoldsTheSocket()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, first);
        QFETCH(QString, then);
        const QByteArray folder = QFile::encodeName(_runtime->path());
        // The fallback folder is named from TMPDIR and the effective uid, e.g. uid 1000 gives
        // "<TMPDIR>/vellumark-1000".
        const QByteArray fallback = QFile::encodeName(_temp->path()) + "/vellumark-" + QByteArray::number(::geteuid());
        if ((runtime == "other user" || runtime == "fallback taken") && ::geteuid() != 0)
            QSKIP("needs root to make a folder of another user");
        if (runtime == "unset") {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (runtime == "open") {
            ::chmod(folder.constData(), 0777);
        } else if (runtime == "link") {
            const QByteArray link = QFile::encodeName(_temp->path()) + "/link";
            QCOMPARE(::symlink(folder.constData(), link.constData()), 0);
            // The link points at a private folder, yet must still be rejected.
            qputenv("XDG_RUNTIME_DIR", link);
        } else if (runtime == "other user") {
            QCOMPARE(::chown(folder.constData(), nobody, nobody), 0);
        } else if (runtime == "fallback taken") {
            qunsetenv("XDG_RUNTIME_DIR");
            QCOMPARE(::mkdir(fallback.constData(), 0700), 0);
            QCOMPARE(::chown(fallback.constData(), nobody, nobody), 0);
        } else if (runtime == "fallback") {
            QCOMPARE(::mkdir(fallback.constData(), 0700), 0);
            qputenv("XDG_RUNTIME_DIR", fallback);
        }
        const QString expected[] = {first, then};
        // Place 0 is checked against first and place 1 against then.
        for (const int place : {0, 1}) {
            const QString path = instancePath(place);
            const QString &where = expected[place];
            if (where == "runtime") {
                QVERIFY2(path.startsWith(_runtime->path() + "/"), qPrintable(path));
            } else if (where == "fallback") {
                QVERIFY2(path.startsWith(QFile::decodeName(fallback) + "/"), qPrintable(path));
                struct stat info{};
                // lstat, so a link in place of the folder is seen as a link. Finding the folder
                // means instancePath made it, mode 0700 and owned by this user.
                QCOMPARE(::lstat(fallback.constData(), &info), 0);
                QCOMPARE(info.st_mode & 0777, mode_t(0700));
                QCOMPARE(info.st_uid, ::geteuid());
            } else {
                QVERIFY2(path.isEmpty(), qPrintable(path));
                // Without a private folder there is nothing to hand over to there.
                QCOMPARE(handOver(path, {"vmk://book/1/"}).pid, 0);
            }
        }
        ::chown(folder.constData(), ::geteuid(), ::getegid());
        ::chmod(folder.constData(), 0700);
    }

    void listensAgainAfterAFailedAccept()
    {
        Instance instance;
        const QString path = instancePath();
        // A start waits in the queue while the instance has no file descriptor left.
        const int waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(path);
        QCOMPARE(::connect(waiting, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        // Made before the limit drops, since the pipe and the saved stderr need descriptors.
        StandardErrorCapture standardError;
        rlimit limits{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limits), 0);
        // dup returns the lowest free descriptor number. Setting the soft limit to it leaves no
        // number the process may open. For example, if 0 to 11 are in use, dup gives 12, the limit
        // becomes 12, and accept fails.
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit exhausted = limits;
        exhausted.rlim_cur = rlim_t(lowestFree);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
        // The instance tried to take the start, and could not.
        const bool refused =
            QTest::qWaitFor([&] { return standardError.contains("deep links: cannot take a start now"); }, 10000);
        // The limit is restored before asserting, because a failing check returns at once and
        // would leave the process without descriptors.
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limits), 0);
        QVERIFY(refused);
        QVERIFY(instance.links.isEmpty());
        ::close(waiting);

        // Listening still: the next start is served.
        const HandOver result = handOver(path, {"vmk://book/9/"});
        QCOMPARE(result.pid, int(::getpid()));
        QCOMPARE(instance.links, QStringList{"vmk://book/9/"});
    }

    void aHandOverCarriesAFewLinksAtMost()
    {
        Instance instance;
        QList<QByteArray> many;
        QStringList expected;
        // 3000 links are sent and only the first eight are expected, in order, while the start
        // still reports an instance.
        for (int i = 0; i < 3000; ++i) {
            many << "vmk://book/" + QByteArray::number(i) + "/";
            if (i < 8)
                expected << QString::fromLatin1(many.last());
        }
        QVERIFY(handOver(instancePath(), many).pid > 0);
        QCOMPARE(instance.links, expected);
    }

    void aRefusedStartIsAnsweredAndTheInstanceListensOn_data()
    {
        QTest::addColumn<QList<QByteArray>>("links");
        // When frame is set, its bytes are written to the socket directly, and the links column is
        // unused.
        QTest::addColumn<QByteArray>("frame"); // sent as it is, instead of links through a start
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("a link of 64 KiB") << QList<QByteArray>{"vmk://book/2-liturgy/?x=" + QByteArray(64 * 1024, 'a')}
                                          << QByteArray() << QByteArray("the links are over 64 KiB");
        QTest::newRow("a frame that claims thousands of links")
            << QList<QByteArray>() << QByteArray::fromHex("564d4b3100000bb8") << QByteArray("more than 8 links");
        QTest::newRow("not a hand-over") << QList<QByteArray>() << QByteArray("GET / HTTP/1.1\r\n\r\n")
                                         << QByteArray("not a hand-over of links");
    }

    void aRefusedStartIsAnsweredAndTheInstanceListensOn()
    {
        QFETCH(QList<QByteArray>, links);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, reason);
        Instance instance;
        const QString path = instancePath();
        // Recorded first, to prove later that the refusal did not make the instance replace or
        // drop its socket.
        const ino_t socket = inodeOf(path);
        if (frame.isEmpty()) {
            // The start hears that the instance is alive and why it took nothing.
            const HandOver result = handOver(path, links);
            // A refusal still counts as an instance: its pid is returned along with the reason.
            QCOMPARE(result.pid, int(::getpid()));
            QVERIFY(result.refusal);
            QCOMPARE(*result.refusal, reason);
        } else {
            // Non-blocking: the read returns -1 until the answer comes, and QTRY_VERIFY keeps
            // retrying while events are processed so the instance can reply.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            const sockaddr_un address = addressOf(path);
            QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
            QCOMPARE(::write(fd, frame.constData(), size_t(frame.size())), ssize_t(frame.size()));
            QByteArray answer;
            // The lambda is called on each retry and keeps appending until the answer ends in a
            // newline.
            QTRY_VERIFY([&] {
                char buffer[256];
                const ssize_t n = ::read(fd, buffer, sizeof(buffer));
                if (n > 0)
                    answer.append(buffer, n);
                return answer.endsWith('\n');
            }());
            ::close(fd);
            // The wire form of a refusal: "refused: " followed by the reason and a newline.
            QCOMPARE(answer, "refused: " + reason + "\n");
        }
        QVERIFY(instance.links.isEmpty());
        // The instance keeps its name and serves the next start.
        QCOMPARE(inodeOf(path), socket);
        const HandOver next = handOver(path, {"vmk://book/5/"});
        QCOMPARE(next.pid, int(::getpid()));
        QVERIFY(!next.refusal);
        QCOMPARE(instance.links, QStringList{"vmk://book/5/"});
    }

    void aListenerThatAnswersKeepsTheName_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("reason");
        // A "refused: " line yields its reason, e.g. "refused: busy\n" gives "busy"; any other
        // answer yields a fixed reason.
        QTest::newRow("a refusal") << QByteArray("refused: busy\n") << QByteArray("busy");
        QTest::newRow("something else") << QByteArray("no\n") << QByteArray("an answer this start does not know");
    }

    void aListenerThatAnswersKeepsTheName()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, reason);
        const QString path = instancePath();
        const int fd = listeningSocket(path);
        QVERIFY(fd >= 0);
        // Serves exactly one connection from a plain socket in this process, so the reported pid
        // is this one's.
        std::thread server([fd, answer] {
            const int client = ::accept(fd, nullptr, nullptr);
            if (client >= 0) {
                char buffer[4096];
                (void)::read(client, buffer, sizeof(buffer));
                (void)::write(client, answer.constData(), size_t(answer.size()));
                ::close(client);
            }
        });
        const HandOver result = handOver(path, {"vmk://book/1/"});
        server.join();
        QCOMPARE(result.pid, int(::getpid()));
        QVERIFY(result.refusal);
        QCOMPARE(*result.refusal, reason);

        // Whoever answered is alive: a window that this start opened anyway (it
        // should not) leaves the name to it, and takes it once it is free.
        const ino_t theirs = inodeOf(path);
        Instance instance;
        // The fake listener's socket is still bound, so the new window must leave it there.
        QCOMPARE(inodeOf(path), theirs);
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        QTRY_VERIFY(inodeOf(path) != 0);
        QCOMPARE(handOver(path, {"vmk://book/2/"}).pid, int(::getpid()));
        QCOMPARE(instance.links, QStringList{"vmk://book/2/"});
    }

    void theWindowListensAgainWhenItsSocketGoes_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("replacement");
        // place picks which socket is removed. replacement picks what is put there afterwards, and
        // "no folder" removes the fallback folder itself.
        QTest::newRow("removed") << 0 << "none";
        QTest::newRow("replaced by a socket nobody listens on") << 0 << "stale";
        QTest::newRow("replaced by another window's, which then ends") << 0 << "live";
        QTest::newRow("replaced by another window's, which then dies (its socket stays)") << 0 << "dead";
        QTest::newRow("removed with the fallback folder (a cleaner of the temporary folder)") << 1 << "no folder";
    }

    void theWindowListensAgainWhenItsSocketGoes()
    {
        QFETCH(int, place);
        QFETCH(QString, replacement);
        Instance instance;
        const QString path = instancePath(place);
        QVERIFY(inodeOf(path) != 0);
        QVERIFY(::unlink(QFile::encodeName(path).constData()) == 0);
        if (replacement == "no folder") {
            // With its folder gone, the window must make the folder again before it can listen.
            QVERIFY(QDir().rmdir(QFileInfo(path).path()));
        } else if (replacement == "stale") {
            ::close(listeningSocket(path));
        } else if (replacement == "live" || replacement == "dead") {
            const int other = listeningSocket(path);
            QVERIFY(other >= 0);
            ::fcntl(other, F_SETFL, O_NONBLOCK);
            const ino_t theirs = inodeOf(path);
            // The window looks whether the new socket is listened on when it comes,
            // and again a while later; each time it leaves it be.
            for (int look = 0; look < 2; ++look) {
                int probe = -1;
                QTRY_VERIFY([&] {
                    if (probe < 0)
                        probe = ::accept(other, nullptr, nullptr);
                    return probe >= 0;
                }());
                ::close(probe);
                QCOMPARE(inodeOf(path), theirs);
            }
            // That window ends: its socket goes with it, unless it died.
            ::close(other);
            // A window that ends removes its socket; one that died leaves the file behind with no
            // listener, which the window must then take over.
            if (replacement == "live")
                ::unlink(QFile::encodeName(path).constData());
            else
                QCOMPARE(inodeOf(path), theirs);
        }
        // The socket must both exist and accept, showing the window listens there again.
        QTRY_VERIFY(inodeOf(path) != 0 && isListenedOn(path));
        const HandOver result = handOver(path, {"vmk://book/4/"});
        QCOMPARE(result.pid, int(::getpid()));
        QCOMPARE(instance.links, QStringList{"vmk://book/4/"});
    }

    void aLinkInPlaceOfTheSocketIsSaidAndLeftBe()
    {
        Instance instance;
        const QString path = instancePath();
        const QString stale = _runtime->path() + "/stale.socket";
        ::close(listeningSocket(stale));
        StandardErrorCapture standardError;
        QVERIFY(::unlink(QFile::encodeName(path).constData()) == 0);
        QVERIFY(QFile::link(stale, path));
        // Expected text for a link found at the name; it must be reported rather than followed or
        // removed.
        const QByteArray line = "deep links: " + QFile::encodeName(path)
            + " was replaced and is a link, not a socket; later starts do not find this window there\n";
        // On failure, the captured standard error is printed.
        QTRY_VERIFY2(standardError.contains(line), standardError.text().constData());
        QVERIFY(QFileInfo(path).isSymLink());
        // Once someone removes the link, the window takes its name again.
        QVERIFY(QFile::remove(path));
        QTRY_VERIFY(inodeOf(path) != 0 && isListenedOn(path));
        QCOMPARE(handOver(path, {"vmk://book/5/"}).pid, int(::getpid()));
        QCOMPARE(instance.links, QStringList{"vmk://book/5/"});
    }

    void aSecondWindowLeavesTheNameToTheFirst()
    {
        auto first = std::make_unique<Instance>();
        const QString path = instancePath();
        const ino_t socket = inodeOf(path);
        // Both windows are in this process; the hand-over below must reach the first.
        Instance second;
        QCOMPARE(inodeOf(path), socket);
        QCOMPARE(handOver(path, {"vmk://book/1/"}).pid, int(::getpid()));
        QCOMPARE(first->links, QStringList{"vmk://book/1/"});

        // Once the first window closes, the second one takes the name.
        first.reset();
        QTRY_VERIFY(inodeOf(path) != 0 && isListenedOn(path));
        QCOMPARE(handOver(path, {"vmk://book/2/"}).pid, int(::getpid()));
        QCOMPARE(second.links, QStringList{"vmk://book/2/"});
    }

    void theWindowSaysOnceWhyAStartWillNotFindIt_data()
    {
        QTest::addColumn<QString>("setting");
        // "<fallback>" stands for the fallback folder, "<socket>" for its socket, "<runtime socket>" for the other
        QTest::addColumn<QString>("line");
        QTest::newRow("a socket path over the limit (a long TMPDIR, no runtime folder)")
            << "long temporary folder" << "deep links: <socket> is too long for a socket (";
        QTest::newRow("a link at the socket's name")
            << "link" << "deep links: <runtime socket> is a link, not a socket; later starts do not find this window there\n";
        QTest::newRow("a file at the socket's name")
            << "file" << "deep links: <runtime socket> is a file, not a socket; later starts do not find this window there\n";
        QTest::newRow("the fallback folder made by another user")
            << "fallback taken" << "deep links: <fallback> belongs to another user; starts without XDG_RUNTIME_DIR open "
                                   "windows of their own\n";
        QTest::newRow("the fallback folder made by another user, no runtime folder")
            << "fallback taken, no runtime folder"
            << "deep links: no private runtime folder, and <fallback> belongs to another user; later starts open windows "
               "of their own\n";
    }

    void theWindowSaysOnceWhyAStartWillNotFindIt()
    {
        QFETCH(QString, setting);
        QFETCH(QString, line);
        if (setting.startsWith("fallback taken")) {
            if (::geteuid() != 0)
                QSKIP("needs root to make a folder of another user");
            const QByteArray fallback = QFile::encodeName(_temp->path()) + "/vellumark-" + QByteArray::number(::geteuid());
            QCOMPARE(::mkdir(fallback.constData(), 0700), 0);
            QCOMPARE(::chown(fallback.constData(), nobody, nobody), 0);
            if (setting.endsWith("no runtime folder"))
                qunsetenv("XDG_RUNTIME_DIR");
        } else if (setting == "link") {
            // To a socket nobody listens on, which would be free to take over were it here.
            const QString stale = _runtime->path() + "/stale.socket";
            ::close(listeningSocket(stale));
            QVERIFY(QFile::link(stale, instancePath(0)));
        } else if (setting == "file") {
            QFile file(instancePath(0));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // 100 't' characters make the fallback socket path longer than a Unix socket address
            // can hold.
            const QString temp = _temp->path() + "/" + QString(100, QLatin1Char('t'));
            QVERIFY(QDir().mkdir(temp));
            qputenv("TMPDIR", QFile::encodeName(temp));
            qunsetenv("XDG_RUNTIME_DIR");
        }
        line.replace("<fallback>", _temp->path() + "/vellumark-" + QString::number(::geteuid()));
        // Evaluated after TMPDIR changes, so "<socket>" names the fallback socket under the long
        // folder.
        line.replace("<socket>", instancePath(1));
        line.replace("<runtime socket>", instancePath(0));
        // Made before the Instance, so anything written while it is being set up is captured.
        StandardErrorCapture standardError;
        Instance instance;
        const QByteArray said = standardError.text();
        // The line must appear exactly once, and the whole capture is printed otherwise.
        QVERIFY2(said.count(line.toUtf8()) == 1, said.constData());
        QVERIFY2(!said.contains("not listening on"), said.constData());
    }

    void theInstanceListensInBothPlaces()
    {
        // Both places exist together, and each takes a start on its own.
        Instance instance;
        QVERIFY(!instancePath(0).isEmpty());
        QVERIFY(!instancePath(1).isEmpty());
        QCOMPARE(handOver(instancePath(0), {"vmk://book/1/"}).pid, int(::getpid()));
        QCOMPARE(handOver(instancePath(1), {"vmk://book/2/"}).pid, int(::getpid()));
        QCOMPARE(instance.links, QStringList({"vmk://book/1/", "vmk://book/2/"}));
    }
};

QTEST_MAIN(TestHandOver)
#include "tst_hand_over.moc"
