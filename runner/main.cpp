#include "engine/engine_project.h"
#include "plugins/deep_links/deep_links_plugin.h"
#include "runner/canopy_window.h"
#include "runner/platform_start.h"
#include "runner/quit_signals.h"
#include "runner/utils.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {
const char kWindowClass[] = "CANOPY_RUNNER_WIN32_WINDOW";
const char kTitle[] = "Vellumark";
// The exit status of a start that the running instance refused.
constexpr int refusedExitCode = 2;

// What became of this start's arguments.
struct Forwarded
{
    // The running instance that answered, or 0 when none did.
    int instance = 0;
    // Its reason when it did not take them.
    std::optional<QByteArray> refusal;
};

// A running instance of this user on this display takes this start's arguments
// and comes to the front. It is looked for where the instance listens: the
// runtime folder first, then the private fallback folder, so that a start finds
// it with or without XDG_RUNTIME_DIR.
Forwarded ForwardToRunningInstance(const QList<QByteArray> &arguments)
{
    const QByteArray payload = arguments.isEmpty() ? QByteArray() : arguments.join('\0');
    for (const int place : {0, 1}) {
        const QByteArray name = DeepLinksInstanceName(kWindowClass, kTitle, place);
        const char *refusal = nullptr;
        const int instance = DeepLinksHandOver(name.constData(), payload.constData(), int(payload.size()), &refusal);
        if (instance)
            return {instance, refusal ? std::optional<QByteArray>(refusal) : std::nullopt};
    }
    return {};
}
}

int main(int argc, char **argv)
{
    const QList<QByteArray> arguments = ReadCommandLineArguments(argc, argv);
    auto platformStart = std::make_unique<PlatformStartMessages>();
    QApplication application(argc, argv);
    platformStart.reset();
    QApplication::setApplicationName(QString::fromLatin1(kTitle));
    // Lets the desktop match the window to the installed entry (its name and icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vellumark.Vellumark"));
    const Forwarded forwarded = ForwardToRunningInstance(arguments);
    if (forwarded.instance && !forwarded.refusal) {
        // Whoever started this sees where the start went instead of a window that never comes.
        std::printf("Vellumark is already running (process %d): this start went to its window.\n", forwarded.instance);
        std::fflush(stdout);
        return 0;
    }
    if (forwarded.instance) {
        // The running window is alive and keeps the name; a window of this start
        // would only take it from that one.
        std::fprintf(stderr, "Vellumark is already running (process %d) and did not take this start: %s.\n",
                     forwarded.instance, forwarded.refusal->constData());
        return refusedExitCode;
    }

    // The data folder is found beside the program, wherever it is started from.
    EngineProject project = EngineProject::forDataFolder(QDir(QCoreApplication::applicationDirPath()).filePath("data"));
    project.entrypointArguments = arguments;

    // A logout or Ctrl+C ends the app as a close of its window does. The signals
    // are caught before the window is made, since making it opens the instance
    // sockets: one that comes meanwhile waits for the event loop, and closes the window.
    std::unique_ptr<CanopyWindow> window;
    QuitSignals quitSignals([&window] {
        if (window)
            window->close();
        QCoreApplication::quit();
    });
    window = std::make_unique<CanopyWindow>(project);
    if (!window->CreateNativeWindow(QString::fromLatin1(kTitle), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    window->SetQuitWhenClosed(true);
    const int code = application.exec();
    window.reset();
    return code;
}
