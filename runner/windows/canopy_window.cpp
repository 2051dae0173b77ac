#include "canopy_window.h"

#include "engine_embedding.h"
#include "plugin_registrant.h"

CanopyWindow::CanopyWindow(const EngineProject &project)
    : _project(project)
{
}

CanopyWindow::~CanopyWindow()
{
    _viewController.reset();
}

bool CanopyWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;
    const RECT frame = GetClientBounds();
    _viewController = createViewController(frame.right - frame.left, frame.bottom - frame.top, _project);
    if (!_viewController || !_viewController->engine() || !_viewController->view())
        return false;
    RegisterAllPlugins(_viewController->engine());
    SetChildWindow(_viewController->view());
    // The frame stays hidden until there is something to see in it.
    _viewController->engine()->setNextFrameCallback([this] { ShowNormal(); });
    // The first frame may have been drawn before the callback was set.
    _viewController->forceRedraw();
    return true;
}

void CanopyWindow::OnWindowDestroyed()
{
    // Emptied before the release: shutting the engine down may send this window messages.
    std::unique_ptr<ViewController> controller = std::move(_viewController);
    controller.reset();
}

LRESULT CanopyWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (_viewController) {
        if (std::optional<LRESULT> result = _viewController->handleTopLevelWindowMessage(window, message, wparam, lparam))
            return *result;
    }
    if (message == WM_FONTCHANGE && _viewController && _viewController->engine())
        _viewController->engine()->reloadSystemFonts();
    return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}
