#include "engine/engine_project.h"
#include "plugins/deep_links/deep_links_plugin.h"
#include "runner/canopy_window.h"
#include "runner/utils.h"

#include <QApplication>
#include <QDir>

namespace {
const char kWindowClass[] = "CANOPY_RUNNER_WIN32_WINDOW";
const char kTitle[] = "Vellumark";

// A running instance takes this start's arguments and comes to the front.
bool ForwardToRunningInstance(const QList<QByteArray> &arguments)
{
    const QByteArray payload = arguments.isEmpty() ? QByteArray() : arguments.join('\0');
    return DeepLinksHandOver(DeepLinksInstanceName(kWindowClass, kTitle), payload.constData(), int(payload.size())) == 1;
}
}

int main(int argc, char **argv)
{
    const QList<QByteArray> arguments = ReadCommandLineArguments(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kTitle));
    if (ForwardToRunningInstance(arguments))
        return 0;

    // The data folder is found beside the program, wherever it is started from.
    EngineProject project = EngineProject::forDataFolder(QDir(QCoreApplication::applicationDirPath()).filePath("data"));
    project.entrypointArguments = arguments;

    auto window = std::make_unique<CanopyWindow>(project);
    if (!window->CreateNativeWindow(QString::fromLatin1(kTitle), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    window->SetQuitWhenClosed(true);
    const int code = application.exec();
    window.reset();
    return code;
}
