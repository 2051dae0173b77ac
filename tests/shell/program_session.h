#pragma once

#include "plugins/deep_links/deep_links_plugin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

    // The instance socket as this session's programs compute it, in the runtime
    // folder (place 0) or the fallback folder in the temporary folder (place 1).
    QString instancePath(int place = 0) const
    {
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", folder("runtime").toUtf8());
        qputenv("TMPDIR", folder("temp").toUtf8());
        const QString path = QString::fromUtf8(DeepLinksInstanceName("CANOPY_RUNNER_WIN32_WINDOW", "Vellumark", place));
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("TMPDIR", savedTemp);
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

// Collects what the program writes to standard error into `output`.
inline void collectStandardError(QProcess *process, QByteArray *output)
{
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [process, output] { *output += process->readAllStandardError(); });
}

// Waits until the program shows its home screen.
inline bool waitForHomeScreen(QProcess *process, QByteArray *output)
{
    collectStandardError(process, output);
    return QTest::qWaitFor([&] { return output->contains("Connectivity changed"); }, 60000);
}

inline void stop(QProcess *process)
{
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
}
