#include "plugins/deep_links/deep_links_plugin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// The real program, started as a user would start it, each run in its own folders.
class Session
{
public:
    Session()
    {
        for (const char *name : {"runtime", "home", "documents", "temp"})
            QDir(root.path()).mkdir(QString::fromLatin1(name));
        QFile::setPermissions(folder("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Past the tour: the home screen reports its connectivity once it is shown.
        QFile appData(folder("documents") + "/appData.json");
        appData.open(QIODevice::WriteOnly);
        appData.write(R"({"isFirstLaunch": false})");
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", folder("runtime"));
        environment.insert("HOME", folder("home"));
        environment.insert("TMPDIR", folder("temp"));
        environment.insert("VMK_DOCUMENTS_DIR", folder("documents"));
        environment.insert("VMK_CONTENT_HOST", "127.0.0.1:9");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vmk-test-bus");
        // The lines the test waits for, which a release build leaves off.
        environment.insert("QT_LOGGING_RULES", "vmk.home.debug=true;vmk.links.debug=true");
    }
    QString folder(const char *name) const { return root.path() + "/" + QString::fromLatin1(name); }

    // The instance socket as this session's programs compute it.
    QString instancePath() const
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", folder("runtime").toUtf8());
        const QString path = QString::fromUtf8(DeepLinksInstanceName("CANOPY_RUNNER_WIN32_WINDOW", "Vellumark", 0));
        qputenv("XDG_RUNTIME_DIR", saved);
        return path;
    }

    // A start without the runtime folder is one from a shell that lacks XDG_RUNTIME_DIR.
    std::unique_ptr<QProcess> start(const QStringList &arguments = {}, bool withRuntimeFolder = true)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment used = environment;
        if (!withRuntimeFolder)
            used.remove("XDG_RUNTIME_DIR");
        process->setProcessEnvironment(used);
        process->start(QStringLiteral(VMK_PROGRAM), arguments);
        process->waitForStarted();
        return process;
    }

    QTemporaryDir root;
    QProcessEnvironment environment;
};

// Waits until the program shows its home screen.
bool waitForHomeScreen(QProcess *process, QByteArray *output)
{
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [process, output] { *output += process->readAllStandardError(); });
    return QTest::qWaitFor([&] { return output->contains("Connectivity changed"); }, 60000);
}

// What a start that went to the running window says.
QByteArray wentTo(const QProcess *window)
{
    return "already running (process " + QByteArray::number(window->processId()) + "): this start went to its window";
}

ino_t inodeOf(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

void stop(QProcess *process)
{
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
}

int listeningSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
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
        auto first = session.start({}, firstHasRuntimeFolder);
        QByteArray firstOutput;
        QVERIFY(waitForHomeScreen(first.get(), &firstOutput));

        auto second = session.start({"vmk://book/7-psalmody/"}, !firstHasRuntimeFolder);
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->readAllStandardOutput().contains(wentTo(first.get())));
        QTRY_VERIFY_WITH_TIMEOUT(firstOutput.contains("Received URI: vmk://book/7-psalmody/"), 15000);
        stop(first.get());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
