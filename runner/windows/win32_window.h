#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The runner's frame window: registers its class once per process, is created
// hidden at a logical origin and size scaled by the monitor's DPI, fills its
// client area with one child window, follows the system's light or dark app
// mode in its title bar, and can end the message loop when closed.
class Win32Window
{
public:
    struct Point
    {
        int x;
        int y;
    };
    struct Size
    {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Returns whether the window is ready; false when the frame window could not
    // be created or the derived window could not set itself up.
    bool CreateNativeWindow(const std::wstring &title, const Point &origin, const Size &size);
    void DestroyNativeWindow();

    void SetChildWindow(HWND content);
    RECT GetClientBounds() const;
    void SetQuitWhenClosed(bool quitWhenClosed) { _quitWhenClosed = quitWhenClosed; }
    // Returns whether the window was visible before.
    bool ShowNormal();

    HWND GetHandle() const { return _window; }

    static void ApplySystemTheme(HWND window);

protected:
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnWindowCreated() { return true; }
    virtual void OnWindowDestroyed() {}

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    bool _quitWhenClosed = false;
    HWND _window = nullptr;
    HWND _child = nullptr;
};

// The window class that, with the title, identifies a running instance.
inline constexpr wchar_t kWindowClassName[] = L"CANOPY_RUNNER_WIN32_WINDOW";

// The frame's physical rectangle for a logical origin and size on a monitor of
// the given DPI: each product cut towards zero.
struct PhysicalRect
{
    int x;
    int y;
    int width;
    int height;
};
PhysicalRect ScaleToDpi(const Win32Window::Point &origin, const Win32Window::Size &size, UINT dpi);

// The user's "AppsUseLightTheme" setting; none when it is missing or not a 32-bit value.
std::optional<DWORD> ReadAppsUseLightTheme();
// Whether the title bar is to be dark for that setting (0 means dark app mode).
bool DarkTitleBarFor(DWORD appsUseLightTheme);
