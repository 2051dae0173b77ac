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
};

QTEST_MAIN(TestProgramEnd)
#include "tst_program_end.moc"
