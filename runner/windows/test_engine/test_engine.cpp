// A stand-in for the UI engine in the cross build: it implements the embedding
// interface with a plain child window as its view and writes what the runner
// asked of it to the file named by VMK_TEST_ENGINE_LOG, one line per event, so
// that tests can check it. VMK_TEST_ENGINE_FAIL=1 makes it fail to start.
#include "engine_embedding.h"
#include "engine_project.h"

#include <objbase.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>

namespace {
constexpr wchar_t kViewClass[] = L"VMK_TEST_ENGINE_VIEW";
// The host is a hidden top-level window that holds the view until the runner re-parents it.
constexpr wchar_t kHostClass[] = L"VMK_TEST_ENGINE_HOST";
// Posted to the view to draw one frame; WM_APP + 1 lies in the range set aside for an
// application's own messages.
constexpr UINT kDrawFrame = WM_APP + 1;
// Id of the timer that holds back the first frame; its tick is turned into a kDrawFrame.
constexpr UINT_PTR kFirstFrameTimer = 1;

std::string Utf8(const std::wstring &text)
{
    // With zero input the conversion call fails, so an empty string returns here.
    if (text.empty())
        return {};
    // The first call only measures: with no output buffer it returns the byte count, and because
    // the length is passed explicitly no NUL is counted.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

void Log(const std::string &line)
{
    // Read on every call, so an unset or empty variable simply turns logging off.
    const wchar_t *path = ::_wgetenv(L"VMK_TEST_ENGINE_LOG");
    if (!path || !*path)
        return;
    // Opened in append mode and closed after each line, so every line is on disk before the next
    // one and the file can be read while the program runs.
    if (FILE *file = ::_wfopen(path, L"ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

class TestEngine;

class TestRegistrar final : public PluginRegistrar
{
public:
    TestRegistrar(std::string name, HWND view)
        : _name(std::move(name))
        , _view(view)
    {
    }
    std::string name() const override { return _name; }
    HWND view() const override { return _view; }
    // Handlers are kept in the order they were added, which is the order the view controller asks
    // them in.
    void addTopLevelMessageHandler(TopLevelMessageHandler handler) override { handlers.push_back(std::move(handler)); }
    void sendEvent(const std::string &channel, const std::string &event) override
    {
        // Written as "event <channel> <event>", the form the smoke tests count.
        Log("event " + channel + " " + event);
    }

    std::vector<TopLevelMessageHandler> handlers;

private:
    std::string _name;
    HWND _view;
};

class TestEngine final : public Engine
{
public:
    explicit TestEngine(HWND view)
        : _view(view)
    {
    }
    PluginRegistrar *registrarForPlugin(const std::string &name) override
    {
        Log("registrar " + name);
        // operator[] creates an empty slot for a new name; a repeated name gets the same registrar
        // and is listed again in _order.
        auto &registrar = _registrars[name];
        if (!registrar)
            registrar = std::make_unique<TestRegistrar>(name, _view);
        // _order keeps the registration order, which the std::map, sorted by name, does not.
        _order.push_back(registrar.get());
        return registrar.get();
    }
    // Callbacks queue up, and all of them run when the next frame is drawn.
    void setNextFrameCallback(std::function<void()> callback) override { _nextFrame.push_back(std::move(callback)); }
    void reloadSystemFonts() override { Log("fonts reloaded"); }

    bool hasDrawnFrame() const { return _framesDrawn > 0; }
    // The queue is swapped out before the calls, so a callback that sets a new callback waits for
    // the following frame instead of running in this loop.
    void frameDrawn()
    {
        ++_framesDrawn;
        Log("frame");
        std::vector<std::function<void()>> callbacks;
        callbacks.swap(_nextFrame);
        for (auto &callback : callbacks)
            callback();
    }
    const std::vector<TestRegistrar *> &registrars() const { return _order; }

private:
    HWND _view;
    std::map<std::string, std::unique_ptr<TestRegistrar>> _registrars;
    std::vector<TestRegistrar *> _order;
    std::vector<std::function<void()>> _nextFrame;
    int _framesDrawn = 0;
};

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The held-back first frame arrives as a timer tick; killing the timer here makes it fire
    // once, and the tick then takes the kDrawFrame path.
    if (message == WM_TIMER && wparam == kFirstFrameTimer) {
        ::KillTimer(window, kFirstFrameTimer);
        message = kDrawFrame;
    }
    // A frame repaints the view, then reports itself to the engine stored in GWLP_USERDATA; once
    // the destructor has cleared that pointer, no engine is told.
    if (message == kDrawFrame) {
        ::InvalidateRect(window, nullptr, FALSE);
        if (auto *engine = reinterpret_cast<TestEngine *>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
            engine->frameDrawn();
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        // The brush is created for each paint and deleted before EndPaint, so no GDI object
        // outlives the message.
        HBRUSH brush = ::CreateSolidBrush(RGB(0xfa, 0xf6, 0xef));
        ::FillRect(dc, &paint.rcPaint, brush);
        ::DeleteObject(brush);
        ::EndPaint(window, &paint);
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void RegisterClasses(HINSTANCE module)
{
    // Both classes are registered once per process, and later view controllers reuse them.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW view{};
    view.lpfnWndProc = ViewProcedure;
    view.hInstance = module;
    view.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    view.lpszClassName = kViewClass;
    ::RegisterClassW(&view);
    WNDCLASSW host{};
    // The host needs no behaviour of its own, so it uses the default procedure.
    host.lpfnWndProc = ::DefWindowProcW;
    host.hInstance = module;
    host.lpszClassName = kHostClass;
    ::RegisterClassW(&host);
    registered = true;
}

class TestViewController final : public ViewController
{
public:
    TestViewController(int width, int height, const EngineProject &project)
    {
        // The size and the project are logged first, so tests see them even when the start then
        // fails.
        Log("view " + std::to_string(width) + "x" + std::to_string(height));
        Log("assets " + Utf8(project.assetsPath));
        Log("icu " + Utf8(project.icuDataPath));
        Log("module " + Utf8(project.aotLibraryPath));
        for (const std::string &argument : project.entrypointArguments)
            Log("argument " + argument);
        APTTYPE apartment{};
        APTTYPEQUALIFIER qualifier{};
        // Reports the calling thread's COM apartment, which the smoke tests expect to be
        // single-threaded; without COM initialised the call fails and "apartment none" is logged.
        if (SUCCEEDED(::CoGetApartmentType(&apartment, &qualifier)))
            Log(apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA ? "apartment single-threaded"
                                                                        : "apartment other");
        else
            Log("apartment none");
        const wchar_t *fail = ::_wgetenv(L"VMK_TEST_ENGINE_FAIL");
        // Only the exact value "1" fails the start, leaving both view and engine null, which
        // CanopyWindow treats as a failure to start.
        if (fail && std::wstring(fail) == L"1") {
            Log("engine failed");
            return;
        }
        HINSTANCE module = ::GetModuleHandleW(nullptr);
        RegisterClasses(module);
        // The view starts inside a hidden window of its own until the runner re-parents it.
        _host = ::CreateWindowExW(0, kHostClass, L"", WS_OVERLAPPED, 0, 0, width, height, nullptr, nullptr, module,
                                  nullptr);
        // The view is a visible child of the hidden host, so it shows as soon as it is re-parented
        // into a shown frame.
        _view = ::CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, _host, nullptr, module,
                                  nullptr);
        // Without a view no engine is created, so engine() is null as well.
        if (!_view)
            return;
        // The view's user data points at the engine, which ViewProcedure uses to report frames.
        _engine = std::make_unique<TestEngine>(_view);
        ::SetWindowLongPtrW(_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(_engine.get()));
        // VMK_TEST_ENGINE_FIRST_FRAME_MS holds the first frame back, as a slow start would.
        const wchar_t *delay = ::_wgetenv(L"VMK_TEST_ENGINE_FIRST_FRAME_MS");
        // wcstoul gives 0 for text that is not a number, so such a value means no delay; "1500"
        // holds the first frame back 1.5 s.
        _firstFrameDelay = delay ? UINT(std::wcstoul(delay, nullptr, 10)) : 0;
        // The first frame is scheduled before the runner has set its next-frame callback, which is
        // why CanopyWindow asks for another redraw.
        forceRedraw();
    }
    ~TestViewController() override
    {
        // IsWindow skips a view already destroyed along with the frame it was moved into; clearing
        // the user data first stops any message handled during destruction from reporting a frame.
        if (_view && ::IsWindow(_view)) {
            ::SetWindowLongPtrW(_view, GWLP_USERDATA, 0);
            ::DestroyWindow(_view);
        }
        if (_host)
            ::DestroyWindow(_host);
        // Logged once per controller; the smoke tests expect exactly one release.
        Log("released");
    }

    Engine *engine() const override { return _engine.get(); }
    HWND view() const override { return _view; }
    std::optional<LRESULT> handleTopLevelWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        // Without an engine no plug-in can have added a handler.
        if (!_engine)
            return std::nullopt;
        // Registrars are asked in registration order, and each registrar's handlers in the order
        // added; the first value returned finishes the message. The deep-link handler, for
        // example, answers only WM_COPYDATA carrying its tag, so other messages pass on.
        for (TestRegistrar *registrar : _engine->registrars()) {
            for (auto &handler : registrar->handlers) {
                if (std::optional<LRESULT> result = handler(window, message, wparam, lparam))
                    return result;
            }
        }
        return std::nullopt;
    }
    void forceRedraw() override
    {
        if (!_view)
            return;
        // The delay applies only before the first frame; after that, redraws are posted at once.
        // _engine is always set when _view is, so the dereference holds.
        if (_firstFrameDelay > 0 && !_engine->hasDrawnFrame())
            ::SetTimer(_view, kFirstFrameTimer, _firstFrameDelay, nullptr);
        else
            ::PostMessageW(_view, kDrawFrame, 0, 0);
    }

private:
    UINT _firstFrameDelay = 0;
    HWND _host = nullptr;
    HWND _view = nullptr;
    std::unique_ptr<TestEngine> _engine;
};
}

std::unique_ptr<ViewController> createViewController(int width, int height, const EngineProject &project)
{
    // Failure shows as a null engine or view, not as a null controller.
    return std::make_unique<TestViewController>(width, height, project);
}

UINT dpiForMonitor(HMONITOR monitor)
{
    // 96 is returned when no monitor is given or the query fails; at 150 % the query gives 144.
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (!monitor || FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 96;
    // Effective DPI is the same on both axes, so X alone is returned.
    return dpiX;
}

// Nothing to resync, since this engine writes only to its log file.
void resyncOutputStreams()
{
}
