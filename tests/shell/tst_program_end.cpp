/*
 * Tests how the program ends. SIGTERM, SIGINT or SIGHUP ends it with status zero, removes both of
 * its instance sockets and leaves its stores on disk, so that a new start opens a window and takes
 * later starts. A SIGTERM that arrives while the window is being made ends it the same way. A
 * SIGHUP that the starter ignored stays ignored. A platform that cannot start ends the program
 * with status one and a single line on standard error. waitForPath times the signal to the moment
 * a socket appears, and storeOnDisk reads a store's JSON file back for checking.
 */
#include "program_session.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QDeadlineTimer>
#include <QFileInfo>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Waits until something named `path` is in its folder, made or moved in by
// anyone; false when the deadline passes first.
bool waitForPath(const QString &path, const QDeadlineTimer &deadline)
{
    const QFileInfo info(path);
    // Non-blocking, so the read after a poll cannot hang; close-on-exec, so programs started later
    // do not inherit the descriptor.
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // The folder is watched, not the path, because inotify cannot watch a name that does not exist
    // yet; IN_MOVED_TO also catches a file renamed into place.
    if (fd < 0 || ::inotify_add_watch(fd, QFile::encodeName(info.path()).constData(), IN_CREATE | IN_MOVED_TO) < 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Made before the watch was.
    bool there = info.exists() || info.isSymLink();
    // Each pass either finds the name or lets the deadline end the loop.
    while (!there && !deadline.hasExpired()) {
        pollfd entry{fd, POLLIN, 0};
        // The timeout is what remains of the deadline; a timeout or an interrupted poll returns
        // zero or less and the loop goes back to check the deadline.
        if (::poll(&entry, 1, int(deadline.remainingTime())) <= 0)
            continue;
        // Aligned for inotify_event so records can be read in place; one read may return several
        // events.
        alignas(inotify_event) char events[4096];
        const ssize_t got = ::read(fd, events, sizeof(events));
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            // Events carry names relative to the watched folder, so only the file name part of the
            // path is compared.
            if (event->len > 0 && QFile::decodeName(event->name) == info.fileName())
                there = true;
            // Each record is the fixed header followed by len bytes of name, padding included, so
            // this moves to the next record.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(fd);
    return there;
}

// Reads documents/<name>.json in the session; a missing file, an unreadable file or JSON that is
// not an object gives an empty object, whose values read as undefined.
QJsonObject storeOnDisk(const Session &session, const char *name)
{
    QFile file(session.folder("documents") + "/" + QString::fromLatin1(name) + ".json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}
}

class TestProgramEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aSignalEndsTheAppAsAClose_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM (a logout)") << int(SIGTERM);
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
        QTest::newRow("SIGHUP (its terminal closed)") << int(SIGHUP);
    }

    // Waits for the home screen first, so that start-up has finished writing its stores before the
    // signal is sent.
    void aSignalEndsTheAppAsAClose()
    {
        QFETCH(int, signal);
        Session session;
        auto window = session.start();
        QByteArray output;
        QVERIFY(waitForHomeScreen(window.get(), &output));
        // instancePath(0) and instancePath(1) are the two places where the window listens, and
        // both must exist before the signal.
        const QString sockets[] = {session.instancePath(0), session.instancePath(1)};
        for (const QString &socket : sockets)
            QVERIFY2(QFile::exists(socket), qPrintable(socket));

        // The root view has just written the settings it restored, and start-up the installation id.
        QCOMPARE(::kill(pid_t(window->processId()), signal), 0);
        QVERIFY(window->waitForFinished(30000));
        QCOMPARE(window->exitStatus(), QProcess::NormalExit);
        QCOMPARE(window->exitCode(), 0);
        for (const QString &socket : sockets)
            QVERIFY2(!QFile::exists(socket), qPrintable(socket));
        // A 32-character baseHash shows that appData reached disk; if the file were missing, the
        // empty string would have size 0.
        QCOMPARE(storeOnDisk(session, "appData").value("baseHash").toString().size(), 32);
        QCOMPARE(storeOnDisk(session, "preferences").value("pref_presentation_mode"), QJsonValue(false));

        // The name was given back: the next start opens a window, and takes starts.
        auto next = session.start();
        QByteArray nextOutput;
        QVERIFY(waitForHomeScreen(next.get(), &nextOutput));
        // This start should hand its link to the new window and exit 0, printing that window's
        // process id.
        auto handed = session.start({"vmk://book/7-psalmody/"});
        QVERIFY(handed->waitForFinished(15000));
        QCOMPARE(handed->exitCode(), 0);
        QVERIFY(handed->readAllStandardOutput().contains(QByteArray::number(next->processId())));
        stop(next.get());
    }

    void aSignalWhileTheWindowIsMadeEndsTheAppAsAClose_data()
    {
        // The socket whose making is the moment of the signal, by place.
        QTest::addColumn<int>("place");
        QTest::newRow("as it makes its socket in the runtime folder") << 0;
        QTest::newRow("as it makes its socket in the fallback folder") << 1;
    }

    // place picks the socket whose appearance triggers the signal, so the signal lands at
    // different points while the window is being made.
    void aSignalWhileTheWindowIsMadeEndsTheAppAsAClose()
    {
        QFETCH(int, place);
        Session session;
        // Both folders are there already: instancePath made the fallback folder.
        const QString sockets[] = {session.instancePath(0), session.instancePath(1)};
        // The socket paths are taken before the start, so their folders exist for the inotify
        // watch.
        auto window = session.start();
        QByteArray output;
        // Standard error is collected so that a failed exit check can print it.
        collectStandardError(window.get(), &output);
        // Signalled as soon as the socket is there, which is while the window is made.
        QVERIFY(waitForPath(sockets[place], QDeadlineTimer(60000)));
        QCOMPARE(::kill(pid_t(window->processId()), SIGTERM), 0);
        QVERIFY(window->waitForFinished(30000));
        QVERIFY2(window->exitStatus() == QProcess::NormalExit && window->exitCode() == 0,
                 qPrintable(QString::number(window->exitCode()) + " " + output));
        for (const QString &socket : sockets)
            QVERIFY2(!QFileInfo(socket).exists() && !QFileInfo(socket).isSymLink(), qPrintable(socket));
    }

    void aSignalIgnoredByWhoeverStartedItStaysIgnored()
    {
        Session session;
        // As `nohup vmk` starts it.
        auto window = std::make_unique<QProcess>();
        window->setProcessEnvironment(session.environment);
        // The modifier runs in the child before exec, and an ignored signal stays ignored across
        // exec, as nohup relies on.
        window->setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
        window->start(QStringLiteral(VMK_PROGRAM), QStringList());
        QByteArray output;
        QVERIFY(waitForHomeScreen(window.get(), &output));
        QCOMPARE(::kill(pid_t(window->processId()), SIGHUP), 0);
        // Still there, and still serving starts, after the signal.
        auto handed = session.start({"vmk://book/7-psalmody/"});
        QVERIFY(handed->waitForFinished(15000));
        QCOMPARE(handed->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(output.contains("Received URI: vmk://book/7-psalmody/"), 15000);
        // It must still be running after the SIGHUP, and it answered the start handed to it in the
        // meantime.
        QCOMPARE(window->state(), QProcess::Running);
        // The signals it does take still end it in order.
        QCOMPARE(::kill(pid_t(window->processId()), SIGTERM), 0);
        QVERIFY(window->waitForFinished(30000));
        QCOMPARE(window->exitStatus(), QProcess::NormalExit);
        QCOMPARE(window->exitCode(), 0);
    }

    void aPlatformThatCannotStartEndsWithStatusOne_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("a display that cannot be opened")
            << QStringList{"-display", ":999"} << QByteArray("qt.qpa.xcb: could not connect to display :999");
        QTest::newRow("an unknown platform") << QStringList{"-platform", "bogus"}
                                             << QByteArray("qt.qpa.plugin: Could not find the Qt platform plugin \"bogus\"");
    }

    // Each row's arguments ask for a platform that cannot start.
    void aPlatformThatCannotStartEndsWithStatusOne()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, line);
        Session session;
        // The platform that the arguments ask for, not the test's.
        session.environment.remove("QT_QPA_PLATFORM");
        session.environment.remove("QT_LOGGING_RULES");
        session.environment.remove("XDG_RUNTIME_DIR");
        auto start = session.start(arguments);
        QVERIFY(start->waitForFinished(30000));
        QCOMPARE(start->exitStatus(), QProcess::NormalExit);
        QCOMPARE(start->exitCode(), 1);
        QCOMPARE(start->readAllStandardOutput(), QByteArray());
        const QByteArray error = start->readAllStandardError();
        // Exactly one line, ending in a newline and beginning with the row's expected text.
        QVERIFY2(error.startsWith(line) && error.count('\n') == 1 && error.endsWith('\n'), error.constData());
    }
};

QTEST_MAIN(TestProgramEnd)
#include "tst_program_end.moc"
