// Unit tests of the runner's conversions and decisions; the first argument picks
// the group, so that each group is its own test line.
#include "test_support.h"

#include "engine_project.h"
#include "running_instance.h"
#include "utils.h"
#include "win32_window.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {
// One row of the conversion table: a label for the failure line, the UTF-16 input and the bytes
// WideToUtf8 must return.
struct Utf8Case
{
    const char *name;
    std::wstring input;
    std::string expected;
};

void unicode()
{
    // Null is checked apart from the table, because each row passes the c_str of a real string.
    CHECK(WideToUtf8(nullptr).empty());
    // A lone or misordered surrogate empties the whole result, not just its part: L"ab", 0xD800,
    // L"cd" gives no bytes even though "ab" alone would convert.
    const std::vector<Utf8Case> cases = {
        {"empty", L"", ""},
        {"ascii link", L"vmk://book/12-liturgy", "vmk://book/12-liturgy"},
        {"coptic letters", L"\u2C81\u2C93\u03E3", "\xE2\xB2\x81\xE2\xB2\x93\xCF\xA3"},
        {"outside the BMP", L"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
        {"unpaired high surrogate", std::wstring(L"ab") + wchar_t(0xD800) + L"cd", ""},
        {"unpaired low surrogate", std::wstring(L"ab") + wchar_t(0xDC00), ""},
        {"surrogates in the wrong order", std::wstring(1, wchar_t(0xDE00)) + wchar_t(0xD83D), ""},
    };
    for (const Utf8Case &c : cases) {
        // Results are compared as raw bytes and printed in hex, so non-ASCII output stays readable
        // in the failure line.
        const std::string got = WideToUtf8(c.input.c_str());
        CHECK_MESSAGE(got == c.expected, std::string(c.name) + ": got " + test::hex(got) + ", expected " + test::hex(c.expected));
    }
}

// Runs this program again with a command line of our making; the child prints
// what ReadCommandLineArguments gave it, one argument a line in hex.
std::string ArgumentsSeenByChild(const std::wstring &argumentsAfterProgram)
{
    wchar_t program[MAX_PATH];
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The quoted path stays one argument even with spaces. Each caller's text is appended right
    // after the closing quote, so it starts with a space or is empty.
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\"" + argumentsAfterProgram;

    // The pipe is created inheritable so the child can take the write end as its output; the read
    // end is then made non-inheritable.
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return "no pipe";
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // STARTF_USESTDHANDLES makes the child use the three handles below instead of the parent's.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    ::SetEnvironmentVariableW(L"VMK_PRINT_ARGUMENTS", L"1");
    // The child inherits this environment, so the variable set just before makes it print its
    // arguments instead of running a group. It is cleared right after. TRUE passes the write end
    // on, and CreateProcessW may write into its command line, hence data().
    const BOOL started = ::CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &startup, &process);
    ::SetEnvironmentVariableW(L"VMK_PRINT_ARGUMENTS", nullptr);
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        return "not started";
    }
    // Reading stops when ReadFile fails or returns zero bytes, once the child has exited and no
    // write end is open; the parent's copy was closed above for this reason.
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    ::WaitForSingleObject(process.hProcess, 10000);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    ::CloseHandle(readEnd);
    // The ten-second wait comes after reading, when the child has normally exited; its outcome is
    // not checked.
    return output;
}

// Runs in the child. It writes one bracketed hex line per argument and then "end", so an empty
// argument shows as "[]" and a cut-off output is noticed.
void printArguments()
{
    std::string output;
    for (const std::string &argument : ReadCommandLineArguments())
        output += "[" + test::hex(argument) + "]\n";
    output += "end\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), output.data(), DWORD(output.size()), &written, nullptr);
}

struct ArgumentsCase
{
    const char *name;
    std::wstring commandLine;
    std::vector<std::string> expected;
};

// Each case starts a child with the given text after the quoted program path and compares what it
// prints with the expected lines.
void arguments()
{
    // CommandLineToArgvW strips quotes, so " \"two words\" x" gives "two words" and "x". In the
    // last row the middle argument holds an unpaired surrogate, arrives empty and keeps its place.
    const std::vector<ArgumentsCase> cases = {
        {"no arguments", L"", {}},
        {"link with coptic letters and one outside the BMP", L" vmk://book/1-\u2C81\U0001F600 second",
         {"vmk://book/1-\xE2\xB2\x81\xF0\x9F\x98\x80", "second"}},
        {"quoted argument with spaces", L" \"two words\" x", {"two words", "x"}},
        {"unpaired surrogate keeps its place", std::wstring(L" first a") + wchar_t(0xD800) + L"b last",
         {"first", "", "last"}},
    };
    for (const ArgumentsCase &c : cases) {
        std::string expected;
        for (const std::string &argument : c.expected)
            expected += "[" + test::hex(argument) + "]\n";
        expected += "end\n";
        const std::string got = ArgumentsSeenByChild(c.commandLine);
        CHECK_MESSAGE(got == expected, std::string(c.name) + ": got\n" + got + "expected\n" + expected);
    }
}

void engineProject()
{
    // Each path is the folder name joined with a fixed file name by a backslash; the entry point
    // and its arguments stay empty.
    const EngineProject project = EngineProject::forDataFolder(L"data");
    CHECK(project.assetsPath == L"data\\canopy_assets");
    CHECK(project.icuDataPath == L"data\\icudtl.dat");
    CHECK(project.aotLibraryPath == L"data\\app.so");
    CHECK(project.entrypoint.empty());
    CHECK(project.entrypointArguments.empty());
}

void dpi()
{
    struct Case
    {
        UINT dpi;
        PhysicalRect expected;
    };
    // At 120 DPI the factor is 1.25, so 10 gives 12.5 and is truncated to 12; 168 gives 17 and 72
    // gives 7. The 1280 by 720 size scales exactly at every listed DPI.
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},   {120, {12, 12, 1600, 900}},  {144, {15, 15, 1920, 1080}},
        {168, {17, 17, 2240, 1260}}, {192, {20, 20, 2560, 1440}}, {72, {7, 7, 960, 540}},
    };
    for (const Case &c : cases) {
        const PhysicalRect got = ScaleToDpi({10, 10}, {1280, 720}, c.dpi);
        CHECK_MESSAGE(got.x == c.expected.x && got.y == c.expected.y && got.width == c.expected.width
                          && got.height == c.expected.height,
                      "DPI " + std::to_string(c.dpi) + ": got " + std::to_string(got.x) + "," + std::to_string(got.y)
                          + " " + std::to_string(got.width) + "x" + std::to_string(got.height));
    }
}

// The same key the runner reads, written here to give ReadAppsUseLightTheme known values.
constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void theme()
{
    // Only 0 asks for a dark title bar; 1 and other values such as 2 do not.
    CHECK(DarkTitleBarFor(0));
    CHECK(!DarkTitleBarFor(1));
    CHECK(!DarkTitleBarFor(2));

    HKEY key = nullptr;
    // RegCreateKeyExW opens the key, or creates it when absent.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS) {
        CHECK_MESSAGE(false, "cannot open the Personalize key");
        return;
    }
    // The prefix is the tests' own, but leave the user's setting as it was.
    DWORD original = 0;
    DWORD length = sizeof original;
    DWORD type = 0;
    // The value is kept only if it exists as a REG_DWORD. The length of four bytes makes a larger
    // value fail the query instead of overrunning original.
    const bool hadValue = ::RegQueryValueExW(key, L"AppsUseLightTheme", nullptr, &type,
                                             reinterpret_cast<BYTE *>(&original), &length)
                          == ERROR_SUCCESS
                          && type == REG_DWORD;

    // Both DWORD settings must come back unchanged through the reader.
    for (DWORD value : {DWORD(0), DWORD(1)}) {
        ::RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
        const std::optional<DWORD> read = ReadAppsUseLightTheme();
        CHECK_MESSAGE(read && *read == value, "a 32-bit value " + std::to_string(value) + " is read back");
    }
    // The reader asks only for DWORD data, so a text "0" counts as no setting.
    const wchar_t text[] = L"0";
    ::RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE *>(text), sizeof text);
    CHECK_MESSAGE(!ReadAppsUseLightTheme(), "a text value is not a setting");
    ::RegDeleteValueW(key, L"AppsUseLightTheme");
    CHECK_MESSAGE(!ReadAppsUseLightTheme(), "a missing value is not a setting");

    // If no DWORD value existed before, the deletion above already restored the key, so nothing is
    // written back.
    if (hadValue)
        ::RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&original),
                         sizeof original);
    ::RegCloseKey(key);
}

void placement()
{
    struct Case
    {
        const char *name;
        UINT showCommand;
        int expected;
    };
    // Every minimised state restores, maximised stays maximised, and hidden or plain shown become
    // a normal show.
    const Case cases[] = {
        {"minimised", SW_SHOWMINIMIZED, SW_RESTORE},   {"minimised without activation", SW_SHOWMINNOACTIVE, SW_RESTORE},
        {"minimise command", SW_MINIMIZE, SW_RESTORE}, {"maximised", SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED},
        {"normal", SW_SHOWNORMAL, SW_SHOWNORMAL},      {"hidden", SW_HIDE, SW_SHOWNORMAL},
        {"shown", SW_SHOW, SW_SHOWNORMAL},
    };
    for (const Case &c : cases)
        CHECK_MESSAGE(ShowCommandForPlacement(c.showCommand) == c.expected, c.name);
}

// A frame window with a hook on creation and a count of destructions.
class ProbeWindow final : public Win32Window
{
public:
    // Returned by OnWindowCreated and so by CreateNativeWindow; false tests a failed setup.
    bool createSucceeds = true;
    // Counts every hook call. DestroyNativeWindow makes one on each call, including the one at the
    // start of CreateNativeWindow, hence the check for at least one.
    int destroyedCount = 0;

protected:
    bool OnWindowCreated() override { return createSucceeds; }
    void OnWindowDestroyed() override { ++destroyedCount; }
};

// Checked after each change in the number of window objects.
bool ClassRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    return ::GetClassInfoExW(::GetModuleHandleW(nullptr), kWindowClassName, &info) != FALSE;
}

// Drains this thread's whole queue and reports whether a WM_QUIT with code 0 was in it; later
// calls see only newer messages.
bool QuitPosted()
{
    MSG message;
    bool quit = false;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        quit = quit || (message.message == WM_QUIT && message.wParam == 0);
    return quit;
}

// Client rectangles start at 0,0, so equal right and bottom mean equal width and height.
bool Covers(HWND child, HWND frame)
{
    RECT client{};
    RECT content{};
    ::GetClientRect(frame, &client);
    ::GetClientRect(child, &content);
    return ::GetParent(child) == frame && client.right == content.right && client.bottom == content.bottom;
}

// The steps run in order on one frame: creation, hosting, resizing, a DPI change, showing,
// destruction, then two objects sharing the window class.
void window()
{
    {
        auto first = std::make_unique<ProbeWindow>();
        CHECK(first->CreateNativeWindow(L"probe", {10, 10}, {400, 300}));
        HWND frame = first->GetHandle();
        CHECK(frame != nullptr && ClassRegistered());
        // CreateNativeWindow does not use WS_VISIBLE, so the frame stays hidden until ShowNormal.
        CHECK_MESSAGE(!::IsWindowVisible(frame), "created hidden");
        wchar_t title[32];
        ::GetWindowTextW(frame, title, 32);
        CHECK(std::wstring(title) == L"probe");
        CHECK_MESSAGE(::GetWindowLongW(frame, GWL_STYLE) & WS_THICKFRAME, "an overlapped window with a resizing frame");

        // The hosted content fills the client area and follows its size.
        HWND content = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, ::GetDesktopWindow(),
                                         nullptr, nullptr, nullptr);
        // The static control starts under the desktop; SetChildWindow moves it into the frame and
        // sizes it to the client area.
        first->SetChildWindow(content);
        CHECK_MESSAGE(Covers(content, frame), "the child covers the client area");
        ::SetWindowPos(frame, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CHECK_MESSAGE(Covers(content, frame), "the child follows a new size");

        // Moved to a monitor of another DPI: the system's suggested rectangle.
        RECT suggested{30, 40, 30 + 960, 40 + 540};
        ::SendMessageW(frame, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        // Sending WM_DPICHANGED directly tests the handler without a second monitor; the window
        // must take the rectangle exactly.
        RECT now{};
        ::GetWindowRect(frame, &now);
        CHECK_MESSAGE(std::memcmp(&now, &suggested, sizeof now) == 0, "the window takes the suggested rectangle");
        CHECK_MESSAGE(Covers(content, frame), "the child follows the DPI change");

        // ShowNormal returns the visibility from before it showed the window, so the first call
        // gives false and the second true.
        CHECK_MESSAGE(!first->ShowNormal(), "ShowNormal reports a hidden window");
        CHECK(::IsWindowVisible(frame));
        CHECK_MESSAGE(first->ShowNormal(), "ShowNormal reports a visible window");

        // Without the flag, closing ends nothing.
        ::DestroyWindow(frame);
        // The WM_DESTROY handler clears the handle of the object.
        CHECK(first->GetHandle() == nullptr);
        CHECK_MESSAGE(first->destroyedCount >= 1, "the destroyed window tells its object");
        CHECK_MESSAGE(!QuitPosted(), "no quit message without SetQuitWhenClosed");

        // A second object keeps the class while the first lives; the last one takes it away.
        auto second = std::make_unique<ProbeWindow>();
        // Set before creation; the WM_DESTROY handler reads it.
        second->SetQuitWhenClosed(true);
        CHECK(second->CreateNativeWindow(L"second", {0, 0}, {200, 100}));
        // The object count drops to one, so this destructor leaves the class registered for the
        // second object.
        first.reset();
        CHECK_MESSAGE(ClassRegistered(), "the class stays while a window object lives");
        ::DestroyWindow(second->GetHandle());
        CHECK_MESSAGE(QuitPosted(), "closing a window set to quit posts the quit message with 0");
        CHECK_MESSAGE(ClassRegistered(), "the class stays while its object lives");
        // The count reaches zero and no window is left, so this destructor unregisters the class.
        second.reset();
        CHECK_MESSAGE(!ClassRegistered(), "the class is unregistered with the last window object");
    }
    {
        // The native window exists even though setup fails. The destructor at the end of the block
        // destroys it and unregisters the class, as the last check confirms.
        ProbeWindow failing;
        failing.createSucceeds = false;
        CHECK_MESSAGE(!failing.CreateNativeWindow(L"failing", {10, 10}, {400, 300}),
                      "a window that cannot set itself up is not ready");
    }
    CHECK(!ClassRegistered());
}

// Returns "(missing)" for an absent entry, so the failure line shows it.
std::wstring VersionString(const std::vector<BYTE> &block, const wchar_t *name)
{
    wchar_t *value = nullptr;
    UINT length = 0;
    // 040904e4 is language 0x0409 with code page 0x04e4, which is 1252: the same pair checked in
    // the Translation entry below.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return L"(missing)";
    // wcsnlen stops at a terminator within length, so none is kept in the string.
    return std::wstring(value, wcsnlen(value, length));
}

void version(const std::wstring &program)
{
    DWORD handle = 0;
    // Zero means there is no version block, and the checks after it are skipped.
    const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &handle);
    CHECK_MESSAGE(size > 0, "the program has a version block");
    if (size == 0)
        return;
    std::vector<BYTE> block(size);
    CHECK(::GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

    const std::pair<const wchar_t *, const wchar_t *> expected[] = {
        {L"CompanyName", L"com.vellumark"}, {L"FileDescription", L"Vellumark"},  {L"FileVersion", L"2.5.1+4750"},
        {L"InternalName", L"vmk"},          {L"OriginalFilename", L"vmk.exe"}, {L"ProductName", L"Vellumark"},
        {L"ProductVersion", L"2.5.1+4750"},
    };
    for (const auto &[name, value] : expected) {
        const std::wstring got = VersionString(block, name);
        std::string gotUtf8 = WideToUtf8(got.c_str());
        CHECK_MESSAGE(got == value, WideToUtf8(name) + " is " + gotUtf8);
    }

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    CHECK(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed);
    if (fixed) {
        // MAKELONG puts its second argument in the high word. So 2 and 5 make the first half and 1
        // and 4750 the second, giving 2.5.1.4750 to match "2.5.1+4750".
        CHECK(fixed->dwFileVersionMS == MAKELONG(5, 2));
        CHECK(fixed->dwFileVersionLS == MAKELONG(4750, 1));
    }

    struct Translation
    {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    CHECK(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length)
          && translation && translation->language == 0x409 && translation->codePage == 1252);

    // Loaded as data and image resources only, so none of its code runs.
    HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK_MESSAGE(module != nullptr, "the program loads as a resource file");
    if (module) {
        CHECK_MESSAGE(::FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr, "icon 101");
        HRSRC manifest = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
        CHECK_MESSAGE(manifest != nullptr, "the manifest");
        if (manifest) {
            // The resource bytes are not zero-terminated, so the text takes the size
            // SizeofResource reports.
            const char *text = static_cast<const char *>(::LockResource(::LoadResource(module, manifest)));
            const std::string manifestText(text, ::SizeofResource(module, manifest));
            // Each fragment is searched for as plain text: the execution level, no UI access,
            // PerMonitorV2 awareness and four fixed identifiers.
            for (const char *part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                                     "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                                     "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
                CHECK_MESSAGE(manifestText.find(part) != std::string::npos, std::string("manifest has ") + part);
        }
        ::FreeLibrary(module);
    }
}
}

int wmain(int argc, wchar_t **argv)
{
    // Checked before the group, so a child started by ArgumentsSeenByChild only prints the
    // arguments it was given.
    if (::GetEnvironmentVariableW(L"VMK_PRINT_ARGUMENTS", nullptr, 0) > 0) {
        printArguments();
        return 0;
    }
    // With no group, the usage message follows and the exit code is 2.
    const std::wstring group = argc > 1 ? argv[1] : L"";
    if (group == L"unicode")
        unicode();
    else if (group == L"arguments")
        arguments();
    else if (group == L"engine_project")
        engineProject();
    else if (group == L"dpi")
        dpi();
    else if (group == L"theme")
        theme();
    else if (group == L"placement")
        placement();
    else if (group == L"window")
        window();
    else if (group == L"version" && argc > 2)
        version(test::windowsPath(WideToUtf8(argv[2])));
    else {
        // The version group also needs the program's Linux path, which windowsPath maps onto drive
        // Z:.
        std::printf("usage: vmk_runner_unit_tests unicode|arguments|engine_project|dpi|theme|placement|window|version PROGRAM\n");
        return 2;
    }
    // The exit code is 1 when any check failed and 0 otherwise.
    std::printf("%s: %d failure(s)\n", WideToUtf8(group.c_str()).c_str(), test::failures);
    return test::failures == 0 ? 0 : 1;
}
