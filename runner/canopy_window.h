#pragma once

#include "engine/engine_project.h"
#include "runner/win32_window.h"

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
    bool event(QEvent *event) override;

private:
    EngineProject _project;
    std::unique_ptr<ViewController> _viewController;
};
