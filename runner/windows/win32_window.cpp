/*
 * Creates a top-level frame window that hosts one child content window, keeps that child sized to
 * the client area, and sets a light or dark title bar from the system setting. CreateNativeWindow
 * registers one window class on first use, scales the logical rectangle to the monitor's DPI and
 * passes the object as the creation parameter. WindowProcedure stores that pointer at WM_NCCREATE
 * and forwards messages to HandleWindowMessage until WM_NCDESTROY. A count of live Win32Window
 * objects decides when DestroyNativeWindow may unregister the class.
 */
#include "win32_window.h"

#include "engine_embedding.h"
#include "resource.h"

#include <dwmapi.h>

#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace {
// Counts live Win32Window objects, not native windows; the constructor raises it and the
// destructor lowers it.
int ActiveWindowCount = 0;

// Set when the class is registered; cleared only when unregistering succeeds.
bool &WindowClassRegistered()
{
    static bool registered = false;
    return registered;
}

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Older systems lack per-monitor scaling of the caption and borders; they keep
// the unscaled frame.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    // Looked up at run time; where the function is absent, GetProcAddress gives null and nothing
    // is called.
    HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI *)(HWND);
    if (auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
            reinterpret_cast<void (*)()>(::GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    ::FreeLibrary(user32);
}
}

// Converts 96-DPI logical units to pixels, truncating toward zero: at 144 DPI the factor is 1.5,
// so 10 becomes 15 and 1280 becomes 1920.
PhysicalRect ScaleToDpi(const Win32Window::Point &origin, const Win32Window::Size &size, UINT dpi)
{
    const double factor = dpi / 96.0;
    return {int(origin.x * factor), int(origin.y * factor), int(size.width * factor), int(size.height * factor)};
}

std::optional<DWORD> ReadAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD length = sizeof value;
    // RRF_RT_REG_DWORD makes a value of any other type fail like a missing one, so both give no
    // setting.
    if (::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value,
                       &length)
        != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool DarkTitleBarFor(DWORD appsUseLightTheme)
{
    return appsUseLightTheme == 0;
}

Win32Window::Win32Window()
{
    ++ActiveWindowCount;
}

Win32Window::~Win32Window()
{
    --ActiveWindowCount;
    DestroyNativeWindow();
}

bool Win32Window::CreateNativeWindow(const std::wstring &title, const Point &origin, const Size &size)
{
    // Any window this object already has is replaced.
    DestroyNativeWindow();

    HINSTANCE module = ::GetModuleHandleW(nullptr);
    if (!WindowClassRegistered()) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = module;
        windowClass.hIcon = ::LoadIconW(module, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kWindowClassName;
        ::RegisterClassW(&windowClass);
        WindowClassRegistered() = true;
    }

    const POINT target{origin.x, origin.y};
    // The DPI comes from the monitor at the logical origin, or the nearest one, and scales both
    // the origin and the size.
    const UINT dpi = dpiForMonitor(::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST));
    const PhysicalRect frame = ScaleToDpi(origin, size, dpi);
    // Passing this lets WindowProcedure attach the object at WM_NCCREATE, before CreateWindowExW
    // returns. Without WS_VISIBLE the window starts hidden.
    HWND window = ::CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, frame.x, frame.y,
                                    frame.width, frame.height, nullptr, nullptr, module, this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    // Once a window exists, the result is the hook's; a false result leaves the window for
    // DestroyNativeWindow to remove.
    return OnWindowCreated();
}

void Win32Window::DestroyNativeWindow()
{
    // The hook runs on every call, whether or not a window exists.
    OnWindowDestroyed();
    if (HWND window = _window) {
        // Emptied first: destroying sends the destroyed message back to this object.
        _window = nullptr;
        ::DestroyWindow(window);
    }
    // Called again from inside the destruction of the last frame window, the class
    // still has that window and stays registered; the outer call then unregisters it.
    if (ActiveWindowCount == 0 && WindowClassRegistered()
        && ::UnregisterClassW(kWindowClassName, ::GetModuleHandleW(nullptr)))
        WindowClassRegistered() = false;
}

// After this call, WM_SIZE keeps the content at the client area's size.
void Win32Window::SetChildWindow(HWND content)
{
    _child = content;
    ::SetParent(content, _window);
    const RECT frame = GetClientBounds();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ::SetFocus(_child);
}

RECT Win32Window::GetClientBounds() const
{
    RECT frame{};
    ::GetClientRect(_window, &frame);
    return frame;
}

// Returns the visibility from before the show.
bool Win32Window::ShowNormal()
{
    const bool wasVisible = ::IsWindowVisible(_window);
    ::ShowWindow(_window, SW_SHOWNORMAL);
    return wasVisible;
}

void Win32Window::ApplySystemTheme(HWND window)
{
    const std::optional<DWORD> lightTheme = ReadAppsUseLightTheme();
    // Without a readable DWORD setting, the frame keeps its default look.
    if (!lightTheme)
        return;
    const BOOL dark = DarkTitleBarFor(*lightTheme) ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark);
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        // lpCreateParams carries the pointer given to CreateWindowExW.
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        // A window of this class made without its object gets default handling only.
        if (auto *self = static_cast<Win32Window *>(create->lpCreateParams)) {
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            EnableFullDpiSupportIfAvailable(window);
            self->_window = window;
        }
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages before WM_NCCREATE or after WM_NCDESTROY find no pointer and get default handling.
    auto *self = reinterpret_cast<Win32Window *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        // The last message of the window: the object may outlive it and must not be reached through it.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    if (self)
        return self->HandleWindowMessage(window, message, wparam, lparam);
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first so DestroyNativeWindow does not destroy the window again; it still runs
        // the hook and may unregister the class.
        _window = nullptr;
        DestroyNativeWindow();
        // Exit code 0 ends the message loop of this thread.
        if (_quitWhenClosed)
            ::PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // lparam points to the system's suggested rectangle in screen pixels; applying it sends
        // WM_SIZE, which resizes the child.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (_child) {
            const RECT frame = GetClientBounds();
            ::MoveWindow(_child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (_child)
            ::SetFocus(_child);
        return 0;
    // The theme setting is read again on each of these messages.
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}
