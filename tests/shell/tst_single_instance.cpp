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
    }
    QString folder(const char *name) const { return root.path() + "/" + QString::fromLatin1(name); }

    // The instance socket as this session's programs compute it.
    QString instancePath() const
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", folder("runtime").toUtf8());
        const QString path = QString::fromUtf8(DeepLinksInstanceName("CANOPY_RUNNER_WIN32_WINDOW", "Vellumark"));
        qputenv("XDG_RUNTIME_DIR", saved);
        return path;
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(VMK_PROGRAM), arguments);
        process->waitForStarted();
        return process;
    }

    QTemporaryDir root;
    QProcessEnvironment environment;
};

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
        connect(first.get(), &QProcess::readyReadStandardError, this, [&] { firstOutput += first->readAllStandardError(); });
        QTRY_VERIFY_WITH_TIMEOUT(firstOutput.contains("Connectivity changed"), 60000);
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
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
