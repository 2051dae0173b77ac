#include "program_session.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

namespace {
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

    void aSignalEndsTheAppAsAClose()
    {
        QFETCH(int, signal);
        Session session;
        auto window = session.start();
        QByteArray output;
        QVERIFY(waitForHomeScreen(window.get(), &output));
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
        QCOMPARE(storeOnDisk(session, "appData").value("baseHash").toString().size(), 32);
        QCOMPARE(storeOnDisk(session, "preferences").value("pref_presentation_mode"), QJsonValue(false));

        // The name was given back: the next start opens a window, and takes starts.
        auto next = session.start();
        QByteArray nextOutput;
        QVERIFY(waitForHomeScreen(next.get(), &nextOutput));
        auto handed = session.start({"vmk://book/7-psalmody/"});
        QVERIFY(handed->waitForFinished(15000));
        QCOMPARE(handed->exitCode(), 0);
        QVERIFY(handed->readAllStandardOutput().contains(QByteArray::number(next->processId())));
        stop(next.get());
    }

    void aSignalIgnoredByWhoeverStartedItStaysIgnored()
    {
        Session session;
        // As `nohup vmk` starts it.
        auto window = std::make_unique<QProcess>();
        window->setProcessEnvironment(session.environment);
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
        QVERIFY2(error.startsWith(line) && error.count('\n') == 1 && error.endsWith('\n'), error.constData());
    }
};

QTEST_MAIN(TestProgramEnd)
#include "tst_program_end.moc"
