#include "plugins/url_launcher/url_launcher_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The desktop's own opener, when there is one. Qt hands links to it as a detached
// process and calls that a success as soon as the process starts, so a mail link
// that no mail program takes was reported as sent and the report page closed over
// a lost report. Run as a child instead, its exit status is the real answer: 0 when
// a handler took the link, 3 ("no method available") or another failure when not.
// On a desktop without a session helper it waits for the handler it started, so
// the answer can come late; nothing on the UI thread waits for it meanwhile.
bool launchWithOpener(const QUrl &url, const std::shared_ptr<MethodResult> &result)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, result](int code, QProcess::ExitStatus status) {
        result->success(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, result](QProcess::ProcessError error) {
        // Only a start that failed has no finished signal to follow.
        if (error != QProcess::FailedToStart)
            return;
        result->success(false);
        process->deleteLater();
    });
    // A handler the opener started goes on by itself when the program quits; the
    // opener is ended here, quietly, rather than by its destructor with a warning.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process, [process] {
        process->disconnect();
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    });
    process->start();
    return true;
}
#else
bool launchWithOpener(const QUrl &, const std::shared_ptr<MethodResult> &)
{
    return false;
}
#endif

} // namespace

void UrlLauncherPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    registrar->messenger()->setMethodCallHandler(
        QStringLiteral("url_launcher"),
        [](const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> result) {
            if (method != QLatin1String("launch")) {
                result->error(QStringLiteral("not-implemented"), method);
                return;
            }
            const QVariant text = arguments.toMap().value(QStringLiteral("url"));
            if (text.typeId() != QMetaType::QString) {
                result->error(QStringLiteral("bad-arguments"), QStringLiteral("url is required"));
                return;
            }
            const QUrl url(text.toString(), QUrl::StrictMode);
            // A relative or local link has no handler of its own: it would open
            // whatever the file manager makes of it.
            if (!url.isValid() || url.isRelative() || url.isLocalFile()) {
                result->success(false);
                return;
            }
            if (launchWithOpener(url, result))
                return;
            result->success(QDesktopServices::openUrl(url));
        });
}
