#include "engine/engine_project.h"
#include "plugins/deep_links/deep_links_plugin.h"
#include "runner/canopy_window.h"
#include "runner/utils.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {
const char kWindowClass[] = "CANOPY_RUNNER_WIN32_WINDOW";
const char kTitle[] = "Vellumark";

// A running instance of this user on this display takes this start's arguments
// and comes to the front. Returns its process id once it has answered, else 0.
int ForwardToRunningInstance(const QList<QByteArray> &arguments)
{
    const QByteArray payload = arguments.isEmpty() ? QByteArray() : arguments.join('\0');
    return DeepLinksHandOver(DeepLinksInstanceName(kWindowClass, kTitle), payload.constData(), int(payload.size()));
}
}

int main(int argc, char **argv)
{
    const QList<QByteArray> arguments = ReadCommandLineArguments(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kTitle));
    // Lets the desktop match the window to the installed entry (its name and icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vellumark.Vellumark"));
    if (const int instance = ForwardToRunningInstance(arguments)) {
        // Whoever started this sees where the start went instead of a window that never comes.
        std::printf("Vellumark is already running (process %d): this start went to its window.\n", instance);
        std::fflush(stdout);
        return 0;
    }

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
