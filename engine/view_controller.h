#pragma once

#include "engine/engine_export.h"
#include "engine/engine_project.h"

#include <QWidget>

#include <memory>
#include <optional>

class Engine;
class QEvent;

// Owns a running engine and the view it draws into. Either may be missing when
// the engine could not start.
class VMK_ENGINE_EXPORT ViewController
{
public:
    ViewController(int width, int height, const EngineProject &project);
    ~ViewController();

    Engine *engine() const { return _engine.get(); }
    QWidget *view() const { return _view; }

    // Gives a frame-window event to the plug-ins first; a value finishes the event.
    std::optional<bool> handleTopLevelWindowEvent(QWidget *window, QEvent *event);
    // Schedules a new frame.
    void forceRedraw();

private:
    QWidget *_view = nullptr;
    std::unique_ptr<Engine> _engine;
};

// The DPI of the screen (96 at 100 %).
VMK_ENGINE_EXPORT int dpiForScreen(const class QScreen *screen);
