/*
 * Builds the engine's view inside the frame window once the native window exists, and keeps the
 * view controller only while the window lives. OnWindowCreated makes the controller at the client
 * size, registers the plug-ins, embeds the view and forces a redraw. The first frame drawn then
 * shows the window.
 */
#include "runner/canopy_window.h"

#include "engine/engine.h"
#include "engine/view_controller.h"
#include "runner/plugin_registrant.h"

#include <QEvent>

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
    const QRect frame = GetClientBounds();
    _viewController = std::make_unique<ViewController>(frame.width(), frame.height(), _project);
    // Without an engine or a view the creation fails, so CreateNativeWindow reports false.
    if (!_viewController->engine() || !_viewController->view())
        return false;
    RegisterAllPlugins(_viewController->engine());
    SetChildWindow(_viewController->view());
    // The window stays hidden until the engine draws, so the first thing shown is a drawn frame;
    // forceRedraw makes sure a frame comes.
    _viewController->engine()->setNextFrameCallback([this] { ShowNormal(); });
    _viewController->forceRedraw();
    return true;
}

void CanopyWindow::OnWindowDestroyed()
{
    _viewController.reset();
}

bool CanopyWindow::event(QEvent *event)
{
    if (_viewController) {
        // The controller sees each event first, and when it claims one its answer is returned
        // without asking the base class.
        if (auto handled = _viewController->handleTopLevelWindowEvent(this, event))
            return *handled;
        if (event->type() == QEvent::ApplicationFontChange && _viewController->engine())
            _viewController->engine()->reloadSystemFonts();
    }
    return Win32Window::event(event);
}
