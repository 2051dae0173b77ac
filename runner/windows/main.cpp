/*
 * Runs the program: a start that finds an instance already running hands over to it and exits with
 * 0; otherwise it creates the main window for the project under the relative "data" folder, with
 * the command-line arguments as entry arguments, pumps messages until the window quits and exits
 * with 0, or with 1 when the window cannot be created.
 */
#include "canopy_window.h"
#include "engine_project.h"
#include "running_instance.h"
#include "utils.h"

#include <windows.h>

#include <objbase.h>

#include <memory>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    if (ForwardToRunningInstance())
        return 0;

    // Started from a console, the diagnostics go there; under a debugger without
    // one they get their own.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        AttachNewConsole();

    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    auto project = std::make_unique<EngineProject>(EngineProject::forDataFolder(L"data"));
    project->entrypointArguments = ReadCommandLineArguments();

    auto window = std::make_unique<CanopyWindow>(*project);
    if (!window->CreateNativeWindow(kWindowTitle, {10, 10}, {1280, 720})) {
        window.reset();
        if (SUCCEEDED(com))
            ::CoUninitialize();
        return 1;
    }
    window->SetQuitWhenClosed(true);

    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on error; testing for > 0 ends the loop on both.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    if (SUCCEEDED(com))
        ::CoUninitialize();
    window.reset();
    project.reset();
    return 0;
}
