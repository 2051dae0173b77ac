// Starts the runner as a user would and checks what another process can see:
// the window by class and title, the hand-over of a link to a running instance,
// its placement afterwards, and the exit codes. The test engine writes what it
// was asked to a log file that this program reads.
#include "test_support.h"

#include "engine_embedding.h"
#include "running_instance.h"
#include "utils.h"
#include "win32_window.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {
std::wstring program;
std::wstring logPath;

std::vector<std::string> LogLines()
{
    std::ifstream file(logPath.c_str(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

size_t CountLines(const std::string &line)
{
    const std::vector<std::string> lines = LogLines();
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// Starts the runner with the arguments (UTF-16) after its name.
PROCESS_INFORMATION Start(const std::wstring &arguments)
{
    std::wstring commandLine = L"\"" + program + L"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        std::printf("cannot start the runner: error %lu\n", ::GetLastError());
    return process;
}

// The process's exit code, or -1 when it has not ended in time (it is then ended).
long WaitForExit(PROCESS_INFORMATION &process, DWORD milliseconds)
{
    if (!process.hProcess)
        return -2;
    long code = -1;
    if (::WaitForSingleObject(process.hProcess, milliseconds) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        ::GetExitCodeProcess(process.hProcess, &exitCode);
        code = long(exitCode);
    } else {
        ::TerminateProcess(process.hProcess, 99);
        ::WaitForSingleObject(process.hProcess, 5000);
    }
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    process = {};
    return code;
}

template<typename Condition>
bool WaitFor(Condition condition, DWORD milliseconds = 20000)
{
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    while (::GetTickCount64() < end) {
        if (condition())
            return true;
        ::Sleep(50);
    }
    return condition();
}

BOOL CALLBACK CountRunnerWindows(HWND window, LPARAM count)
{
    wchar_t name[64];
    if (::GetClassNameW(window, name, 64) && std::wstring(name) == kWindowClassName)
        ++*reinterpret_cast<int *>(count);
    return TRUE;
}

int RunnerWindowCount()
{
    int count = 0;
    ::EnumWindows(CountRunnerWindows, reinterpret_cast<LPARAM>(&count));
    return count;
}

std::string Utf8(const std::wstring &text)
{
    return WideToUtf8(text.c_str());
}

// Hands a link over as a second start does and checks the second process ends at once.
void SecondStart(const std::wstring &link)
{
    PROCESS_INFORMATION second = Start(L" " + link);
    const long code = WaitForExit(second, 15000);
    CHECK_MESSAGE(code == 0, "the second start exits with 0, got " + std::to_string(code));
    CHECK_MESSAGE(CountLines("event vmk/deep_links/events " + Utf8(link)) == 1,
                  "the running instance received " + Utf8(link));
    CHECK_MESSAGE(RunnerWindowCount() == 1, "the second start created no window");
}

RECT WindowRect(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

bool SameRect(const RECT &a, const RECT &b)
{
    return ::EqualRect(&a, &b) != FALSE;
}

std::string Describe(const RECT &rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " size " + std::to_string(rect.right - rect.left)
        + "x" + std::to_string(rect.bottom - rect.top);
}

LRESULT CopyData(HWND window, ULONG_PTR tag, const std::string &payload)
{
    COPYDATASTRUCT data{};
    data.dwData = tag;
    data.cbData = DWORD(payload.size());
    data.lpData = const_cast<char *>(payload.data());
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &result);
    return LRESULT(result);
}

void firstStartAndHandOver()
{
    CHECK_MESSAGE(::FindWindowW(kWindowClassName, kWindowTitle) == nullptr, "no runner is running before the test");
    const std::wstring launchLink = L"vmk://book/1-\u2C81\u2C93/2-x/?lineID=7";
    ::SetEnvironmentVariableW(L"VMK_TEST_ENGINE_FIRST_FRAME_MS", L"1500");
    PROCESS_INFORMATION first = Start(L" " + launchLink);
    ::SetEnvironmentVariableW(L"VMK_TEST_ENGINE_FIRST_FRAME_MS", nullptr);

    // Hidden until the engine has drawn its first frame, then shown normally.
    HWND window = nullptr;
    CHECK_MESSAGE(WaitFor([&] { return (window = ::FindWindowW(kWindowClassName, kWindowTitle)) != nullptr; }),
                  "the first start creates its window");
    CHECK_MESSAGE(window && !::IsWindowVisible(window) && CountLines("frame") == 0,
                  "the window is not visible before the first frame");
    CHECK_MESSAGE(WaitFor([&] {
                      window = ::FindWindowW(kWindowClassName, kWindowTitle);
                      return window && ::IsWindowVisible(window);
                  }),
                  "the first start shows a window of class CANOPY_RUNNER_WIN32_WINDOW titled Vellumark");
    CHECK_MESSAGE(window && !::IsZoomed(window) && !::IsIconic(window), "the window is shown in its normal state");
    if (!window) {
        WaitForExit(first, 0);
        return;
    }
    wchar_t text[128];
    ::GetClassNameW(window, text, 128);
    CHECK(std::wstring(text) == kWindowClassName);
    ::GetWindowTextW(window, text, 128);
    CHECK(std::wstring(text) == kWindowTitle);
    CHECK_MESSAGE(CountLines("frame") >= 1, "the window was shown after a frame had been drawn");

    // Created at (10, 10) with 1280 x 720 logical pixels, scaled by the monitor's DPI.
    const POINT origin{10, 10};
    const PhysicalRect expected =
        ScaleToDpi({10, 10}, {1280, 720}, dpiForMonitor(::MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST)));
    RECT frame{};
    ::GetWindowRect(window, &frame);
    CHECK_MESSAGE(frame.left == expected.x && frame.top == expected.y && frame.right - frame.left == expected.width
                      && frame.bottom - frame.top == expected.height,
                  "frame at " + std::to_string(frame.left) + "," + std::to_string(frame.top) + " size "
                      + std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top));

    // The engine's view fills the client area and follows it.
    HWND view = ::FindWindowExW(window, nullptr, L"VMK_TEST_ENGINE_VIEW", nullptr);
    CHECK_MESSAGE(view != nullptr, "the engine's view is a child of the frame");
    auto viewFillsClient = [&] {
        RECT client{};
        RECT viewRect{};
        ::GetClientRect(window, &client);
        ::GetClientRect(view, &viewRect);
        return client.right == viewRect.right && client.bottom == viewRect.bottom;
    };
    CHECK_MESSAGE(view && viewFillsClient(), "the view covers the client area");

    // The engine got the project and the launch link, and the plug-ins in the order of their names.
    const std::vector<std::string> lines = LogLines();
    CHECK(CountLines("assets data\\canopy_assets") == 1);
    CHECK(CountLines("icu data\\icudtl.dat") == 1);
    CHECK(CountLines("module data\\app.so") == 1);
    CHECK_MESSAGE(CountLines("apartment single-threaded") == 1, "COM is a single-threaded apartment on the main thread");
    CHECK_MESSAGE(CountLines("argument " + Utf8(launchLink)) == 1, "the launch link reached the engine intact");
    std::vector<std::string> registrars;
    for (const std::string &line : lines) {
        if (line.rfind("registrar ", 0) == 0)
            registrars.push_back(line.substr(10));
    }
    CHECK_MESSAGE(registrars.size() == 9, "nine plug-ins registered, got " + std::to_string(registrars.size()));
    CHECK_MESSAGE(std::is_sorted(registrars.begin(), registrars.end()), "plug-ins registered in name order");
    CHECK(std::find(registrars.begin(), registrars.end(), "FirebaseAuthPluginCApi") != registrars.end());
    CHECK(std::find(registrars.begin(), registrars.end(), "FirebaseCorePluginCApi") != registrars.end());

    // Each hand-over leaves the window where it was created and as large, whatever
    // state it was in, and brings it to the front. Another window holds the front
    // before each one, so that the check means something.
    const RECT created{expected.x, expected.y, expected.x + expected.width, expected.y + expected.height};
    HWND other = ::CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 200, 400, 300,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // A maximised window must keep the maximised frame; any other must be back
    // where it was created.
    auto checkPlace = [&](const std::string &when, const RECT &maximised) {
        const RECT now = WindowRect(window);
        if (::IsZoomed(window))
            CHECK_MESSAGE(SameRect(now, maximised), when + ": the maximised window is at " + Describe(now) + ", maximised at "
                                                        + Describe(maximised));
        else if (!::IsIconic(window))
            CHECK_MESSAGE(SameRect(now, created), when + ": the window is at " + Describe(now) + ", created at "
                                                      + Describe(created));
    };
    auto handOver = [&](const std::string &state, const std::wstring &link) {
        ::SetForegroundWindow(other);
        CHECK_MESSAGE(WaitFor([&] { return ::GetForegroundWindow() == other; }, 5000),
                      state + ": another window is in front before the hand-over");
        const RECT maximised = WindowRect(window);
        checkPlace(state + ", before the hand-over", maximised);
        SecondStart(link);
        CHECK_MESSAGE(WaitFor([&] { return ::GetForegroundWindow() == window; }, 5000),
                      state + ": the hand-over brings the running window to the front");
        checkPlace(state + ", after the hand-over", maximised);
    };

    // A maximised window stays maximised, as large as it was.
    ::ShowWindow(window, SW_MAXIMIZE);
    CHECK_MESSAGE(WaitFor([&] { return ::IsZoomed(window) != FALSE; }), "the window maximises");
    handOver("maximised", L"vmk://book/3-\u2C81\U0001F600/?lineID=9");
    CHECK_MESSAGE(::IsZoomed(window) && ::IsWindowVisible(window), "a maximised window stays maximised");
    CHECK_MESSAGE(WaitFor([&] { return viewFillsClient(); }, 5000), "the view follows the maximised frame");

    // A minimised window is restored, raised and brought to the front where it was.
    ::ShowWindow(window, SW_RESTORE);
    CHECK_MESSAGE(WaitFor([&] { return !::IsZoomed(window) && SameRect(WindowRect(window), created); }, 5000),
                  "the window is restored to where it was created");
    ::ShowWindow(window, SW_MINIMIZE);
    CHECK_MESSAGE(WaitFor([&] { return ::IsIconic(window) != FALSE; }), "the window minimises");
    handOver("minimised", L"https://web.vellumark.example/book/4-x");
    CHECK_MESSAGE(WaitFor([&] { return !::IsIconic(window); }, 5000), "a minimised window is restored");
    CHECK_MESSAGE(!::IsZoomed(window) && ::IsWindowVisible(window), "a restored window is shown normally");
    checkPlace("minimised, once restored", created);

    // A normal window keeps its place and size.
    handOver("normal", L"vmk://book/5-y");
    ::DestroyWindow(other);

    // Only well-formed hand-overs of bounded size reach the application.
    constexpr ULONG_PTR kHandOverTag = 0x564D4B4C;
    const size_t eventsBefore = [&] {
        size_t n = 0;
        for (const std::string &line : LogLines())
            n += line.rfind("event ", 0) == 0;
        return n;
    }();
    CHECK_MESSAGE(CopyData(window, kHandOverTag, std::string(70 * 1024, 'a')) == FALSE, "an oversized hand-over is refused");
    CHECK_MESSAGE(CopyData(window, 0x1234, "vmk://book/6-z") == FALSE, "data of another kind is not taken as links");
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "vmk://book/" + std::to_string(100 + i) + std::string(1, '\0');
    many += std::string("bad\xC3(", 5) + std::string(1, '\0');
    CHECK(CopyData(window, kHandOverTag, many) == TRUE);
    size_t eventsAfter = 0;
    for (const std::string &line : LogLines())
        eventsAfter += line.rfind("event ", 0) == 0;
    CHECK_MESSAGE(eventsAfter - eventsBefore == 16, "one hand-over carries at most 16 links, got "
                                                       + std::to_string(eventsAfter - eventsBefore));

    // Installed fonts changed: the engine reloads them.
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(window, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    CHECK(CountLines("fonts reloaded") == 1);

    // A switch of the system's app mode reaches the window as a colour change; it
    // sets the title bar again and leaves the window as it was.
    CHECK(::SendMessageTimeoutW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored) != 0);
    CHECK(SameRect(WindowRect(window), created) && ::IsWindowVisible(window));

    // Closing the window ends the first instance with 0 and releases the engine once.
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    const long code = WaitForExit(first, 15000);
    CHECK_MESSAGE(code == 0, "closing the window ends the program with 0, got " + std::to_string(code));
    CHECK_MESSAGE(CountLines("released") == 1, "the view controller is released exactly once");
    CHECK(::FindWindowW(kWindowClassName, kWindowTitle) == nullptr);
}

// The display at 150 %: the frame is created at (15, 15) with 1920 x 1080 pixels.
void highDpi()
{
    HKEY desktop = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                          &desktop, nullptr)
        != ERROR_SUCCESS) {
        CHECK_MESSAGE(false, "cannot open the desktop settings");
        return;
    }
    const DWORD dpi = 144;
    ::RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&dpi), sizeof dpi);
    PROCESS_INFORMATION process = Start(L"");
    HWND window = nullptr;
    CHECK_MESSAGE(WaitFor([&] {
                      window = ::FindWindowW(kWindowClassName, kWindowTitle);
                      return window && ::IsWindowVisible(window);
                  }),
                  "the window shows");
    if (window) {
        RECT frame{};
        ::GetWindowRect(window, &frame);
        CHECK_MESSAGE(frame.left == 15 && frame.top == 15 && frame.right - frame.left == 1920
                          && frame.bottom - frame.top == 1080,
                      "frame at " + std::to_string(frame.left) + "," + std::to_string(frame.top) + " size "
                          + std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top));
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    CHECK(WaitForExit(process, 15000) == 0);
    ::RegDeleteValueW(desktop, L"LogPixels");
    ::RegCloseKey(desktop);
}

void engineFailure()
{
    ::SetEnvironmentVariableW(L"VMK_TEST_ENGINE_FAIL", L"1");
    PROCESS_INFORMATION process = Start(L"");
    ::SetEnvironmentVariableW(L"VMK_TEST_ENGINE_FAIL", nullptr);
    const long code = WaitForExit(process, 15000);
    CHECK_MESSAGE(code == 1, "an engine that cannot start ends the program with 1, got " + std::to_string(code));
    CHECK(CountLines("engine failed") == 1);
    CHECK(::FindWindowW(kWindowClassName, kWindowTitle) == nullptr);
}
}

int wmain(int argc, wchar_t **argv)
{
    if (argc < 4) {
        std::printf("usage: vmk_runner_smoke_tests first_start_and_hand_over|engine_failure|high_dpi PROGRAM LOG\n");
        return 2;
    }
    const std::wstring scenario = argv[1];
    program = test::windowsPath(WideToUtf8(argv[2]));
    logPath = test::windowsPath(WideToUtf8(argv[3]));
    ::DeleteFileW(logPath.c_str());
    ::SetEnvironmentVariableW(L"VMK_TEST_ENGINE_LOG", logPath.c_str());
    // The runner's relative data folder is looked for in the working folder.
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
    ::SetCurrentDirectoryW(folder.c_str());

    if (scenario == L"first_start_and_hand_over")
        firstStartAndHandOver();
    else if (scenario == L"engine_failure")
        engineFailure();
    else if (scenario == L"high_dpi")
        highDpi();
    else
        return 2;
    std::printf("%s: %d failure(s)\n", Utf8(scenario).c_str(), test::failures);
    return test::failures == 0 ? 0 : 1;
}
