/*
 * Tests that one window serves all starts. A second start hands its link over the window's
 * instance socket, prints one line and exits 0, while a start on another platform opens its own
 * window. A listener that never answers does not swallow a start, which then takes the name. An
 * oversized link is refused and leaves the socket untouched. The runtime folder being present or
 * absent on either side does not matter. A window whose names were taken listens again once the
 * taker ends. listeningSocket fakes a silent listener, and inodeOf detects whether a socket was
 * replaced.
 */
#include "program_session.h"

#include <cstring>

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// What a start that went to the running window says.
QByteArray wentTo(const QProcess *window)
{
    // The line a start prints after handing over to window, including that window's process id.
    return "already running (process " + QByteArray::number(window->processId()) + "): this start went to its window";
}

ino_t inodeOf(const QString &path)
{
    struct stat info{};
    // lstat looks at the socket or link itself rather than following it; 0 means nothing is there.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Binds and listens on a Unix stream socket at path with a backlog of 4, returning -1 if either
// step fails.
int listeningSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The zeroed address supplies the terminating NUL after the copied path.
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aSecondStartGoesToTheRunningWindow()
    {
        Session session;
        auto first = session.start();
        QByteArray firstOutput;
        QVERIFY(waitForHomeScreen(first.get(), &firstOutput));
        QVERIFY(QFile::exists(session.instancePath()));

        auto second = session.start({"vmk://book/7-psalmody/"});
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // Exactly one line of standard output.
        const QList<QByteArray> lines = second->readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("already running (process " + QByteArray::number(first->processId()) + ")"),
                 lines.first().constData());
        QTRY_VERIFY_WITH_TIMEOUT(firstOutput.contains("Received URI: vmk://book/7-psalmody/"), 15000);
        QCOMPARE(first->state(), QProcess::Running);

        // The same user on another display (another session) cannot be shown that
        // window: that start opens its own.
        session.environment.insert("QT_QPA_PLATFORM", "minimal");
        auto elsewhere = session.start({"vmk://book/8-x/"});
        // Still running after 5 s means it opened its own window instead of exiting.
        QVERIFY(!elsewhere->waitForFinished(5000));
        QVERIFY(!elsewhere->readAllStandardOutput().contains("already running"));
        QVERIFY(!firstOutput.contains("vmk://book/8-x/"));
        stop(elsewhere.get());
        stop(first.get());
    }

    void aNameThatNobodyAnswersOnDoesNotSwallowTheStart()
    {
        Session session;
        const QString path = session.instancePath();
        QVERIFY(!path.isEmpty());
        // A listener that takes the connection and never answers (a hung or foreign program).
        const int silent = listeningSocket(path);
        QVERIFY(silent >= 0);
        auto start = session.start({"vmk://book/7-psalmody/"});
        QByteArray output;
        connect(start.get(), &QProcess::readyReadStandardError, this, [&] { output += start->readAllStandardError(); });
        // Not finishing within 6 s shows the start neither hung up nor gave up, and it goes on to
        // open its own window.
        QVERIFY(!start->waitForFinished(6000));
        QCOMPARE(start->state(), QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(output.contains("Initial URI: vmk://book/7-psalmody/"), 60000);

        // It listens under the name from now on: the next start goes to it.
        auto next = session.start({"vmk://book/8-x/"});
        QVERIFY(next->waitForFinished(15000));
        QCOMPARE(next->exitCode(), 0);
        QVERIFY(next->readAllStandardOutput().contains(QByteArray::number(start->processId())));
        ::close(silent);
        stop(start.get());
    }

    void aRefusedStartLeavesTheNameToTheRunningWindow()
    {
        Session session;
        auto first = session.start();
        QByteArray firstOutput;
        QVERIFY(waitForHomeScreen(first.get(), &firstOutput));
        const ino_t socket = inodeOf(session.instancePath());
        QVERIFY(socket != 0);

        // A link larger than a hand-over may be: the window refuses it, and the
        // start says so and ends, without a window of its own.
        auto refused = session.start({"vmk://book/2-liturgy/?x=" + QString(64 * 1024, QLatin1Char('a'))});
        QVERIFY(refused->waitForFinished(15000));
        QCOMPARE(refused->exitStatus(), QProcess::NormalExit);
        QVERIFY(refused->exitCode() != 0);
        QVERIFY(refused->readAllStandardOutput().isEmpty());
        const QList<QByteArray> lines = refused->readAllStandardError().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("already running (process " + QByteArray::number(first->processId()) + ")")
                     && lines.first().contains("over 64 KiB"),
                 lines.first().constData());
        // The same inode shows the refused start neither removed nor replaced the first window's
        // socket.
        QCOMPARE(inodeOf(session.instancePath()), socket);

        // The name is still the first window's: the next start goes there.
        auto next = session.start({"vmk://book/7-psalmody/"});
        QVERIFY(next->waitForFinished(15000));
        QCOMPARE(next->exitCode(), 0);
        QVERIFY(next->readAllStandardOutput().contains(wentTo(first.get())));
        QTRY_VERIFY_WITH_TIMEOUT(firstOutput.contains("Received URI: vmk://book/7-psalmody/"), 15000);
        stop(first.get());
    }

    void oneWindowWithOrWithoutARuntimeFolder_data()
    {
        QTest::addColumn<bool>("firstHasRuntimeFolder");
        QTest::newRow("the window started with a runtime folder") << true;
        QTest::newRow("the window started without one") << false;
    }

    void oneWindowWithOrWithoutARuntimeFolder()
    {
        QFETCH(bool, firstHasRuntimeFolder);
        Session session;
        // Per the row names, the flag says whether the start has a runtime folder.
        auto first = session.start({}, firstHasRuntimeFolder);
        QByteArray firstOutput;
        QVERIFY(waitForHomeScreen(first.get(), &firstOutput));

        // The second start takes the opposite setting and must still reach the first window.
        auto second = session.start({"vmk://book/7-psalmody/"}, !firstHasRuntimeFolder);
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->readAllStandardOutput().contains(wentTo(first.get())));
        // Its one line is all it says, with or without XDG_RUNTIME_DIR.
        QCOMPARE(second->readAllStandardError(), QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(firstOutput.contains("Received URI: vmk://book/7-psalmody/"), 15000);
        stop(first.get());
    }

    void aWindowTakesItsNameBackOnceTheTakerIsGone_data()
    {
        QTest::addColumn<int>("ending");
        QTest::newRow("the other window killed (its sockets stay)") << int(SIGKILL);
        QTest::newRow("the other window ended by SIGTERM") << int(SIGTERM);
    }

    void aWindowTakesItsNameBackOnceTheTakerIsGone()
    {
        QFETCH(int, ending);
        Session session;
        auto first = session.start();
        QByteArray firstOutput;
        QVERIFY(waitForHomeScreen(first.get(), &firstOutput));

        // While the first window is stopped, a start finds it silent in both
        // places and opens a window of its own, which takes both names.
        QCOMPARE(::kill(pid_t(first->processId()), SIGSTOP), 0);
        auto taker = session.start();
        QByteArray takerOutput;
        // The result is kept and SIGCONT is sent before the check, so a failed wait never leaves
        // the first window stopped.
        const bool takerShown = waitForHomeScreen(taker.get(), &takerOutput);
        QCOMPARE(::kill(pid_t(first->processId()), SIGCONT), 0);
        QVERIFY(takerShown);
        QVERIFY(!session.instancePath(1).isEmpty());
        // Two messages, one for each place whose socket the taker replaced.
        QTRY_VERIFY_WITH_TIMEOUT(firstOutput.count("was removed or replaced; listening again once it is free") == 2, 15000);

        // The taker goes; the first window listens in both places again.
        QCOMPARE(::kill(pid_t(taker->processId()), ending), 0);
        QVERIFY(taker->waitForFinished(15000));
        // Once the taker is gone, the first window reports listening again in both places.
        QTRY_VERIFY_WITH_TIMEOUT(firstOutput.count("listening again on /") == 2, 15000);
        auto next = session.start({"vmk://book/7-psalmody/"});
        QVERIFY(next->waitForFinished(15000));
        QCOMPARE(next->exitCode(), 0);
        QVERIFY(next->readAllStandardOutput().contains(wentTo(first.get())));
        // A start without a runtime folder must reach the first window through the other place.
        auto withoutRuntime = session.start({"vmk://book/8-x/"}, false);
        QVERIFY(withoutRuntime->waitForFinished(15000));
        QCOMPARE(withoutRuntime->exitCode(), 0);
        QVERIFY(withoutRuntime->readAllStandardOutput().contains(wentTo(first.get())));
        QTRY_VERIFY_WITH_TIMEOUT(firstOutput.contains("Received URI: vmk://book/7-psalmody/")
                                     && firstOutput.contains("Received URI: vmk://book/8-x/"),
                                 15000);
        stop(first.get());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
