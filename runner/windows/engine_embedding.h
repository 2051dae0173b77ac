#pragma once

// The UI engine as the Windows runner and the native plug-ins call it: the same
// operations as the engine layer offers on Linux, with native window handles and
// window messages in place of widgets and events.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct EngineProject;

// What a native plug-in gets when it registers with an engine.
class PluginRegistrar
{
public:
    // A handler of the frame window's messages; returning a value finishes the message.
    using TopLevelMessageHandler = std::function<std::optional<LRESULT>(HWND window, UINT message, WPARAM wparam, LPARAM lparam)>;

    virtual ~PluginRegistrar() = default;
    virtual std::string name() const = 0;
    // The native window of the engine's view.
    virtual HWND view() const = 0;
    virtual void addTopLevelMessageHandler(TopLevelMessageHandler handler) = 0;
    // Sends an event (UTF-8 text) to the listeners of a named channel in the application module.
    virtual void sendEvent(const std::string &channel, const std::string &event) = 0;
};

// A running engine: it loads the application module named by the project.
class Engine
{
public:
    virtual ~Engine() = default;
    virtual PluginRegistrar *registrarForPlugin(const std::string &name) = 0;
    // Runs once, on the main thread, after the next frame has been drawn.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void reloadSystemFonts() = 0;
};

// Owns a running engine and the view it draws into. Either may be missing when
// the engine could not start.
class ViewController
{
public:
    virtual ~ViewController() = default;
    virtual Engine *engine() const = 0;
    // The view's native window, ready to be re-parented into a frame window.
    virtual HWND view() const = 0;
    // Gives a frame-window message to the engine and its plug-ins first; a value finishes it.
    virtual std::optional<LRESULT> handleTopLevelWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
    // Schedules a new frame.
    virtual void forceRedraw() = 0;
};

// Starts an engine for the project with a view of width x height physical pixels.
std::unique_ptr<ViewController> createViewController(int width, int height, const EngineProject &project);

// The DPI of a monitor (96 at 100 %).
UINT dpiForMonitor(HMONITOR monitor);

// Makes the engine's own output streams follow standard output and error again
// after they were reopened on a new console.
void resyncOutputStreams();
