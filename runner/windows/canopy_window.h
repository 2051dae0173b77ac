#pragma once

#include "engine_project.h"
#include "win32_window.h"

#include <memory>

class ViewController;

// The main window: hosts the engine's view, registers the plug-ins, and shows
// itself once the engine has drawn its first frame.
class CanopyWindow final : public Win32Window
{
public:
    explicit CanopyWindow(const EngineProject &project);
    ~CanopyWindow() override;

protected:
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    EngineProject _project;
    std::unique_ptr<ViewController> _viewController;
};
