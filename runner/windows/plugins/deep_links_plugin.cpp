// The deep-link plug-in's Windows side: a second start hands its launch links to
// the running instance in one WM_COPYDATA message; the instance sends each link
// to the application module as an incoming link.
#include "plugins/plugin_entries.h"

#include "engine_embedding.h"

#include <shellapi.h>

#include <string>
#include <vector>

namespace {
// Tells our hand-over apart from any other data copied to the window.
constexpr ULONG_PTR kHandOverTag = 0x564D4B4C;
// One hand-over is a few links at most; anything bigger is not ours.
constexpr DWORD kMaxHandOverBytes = 64 * 1024;
constexpr size_t kMaxLinks = 16;
// A hung instance must not hang the second start with it.
constexpr UINT kHandOverTimeoutMs = 5000;

const char kDeepLinksEvents[] = "vmk/deep_links/events";

bool IsValidUtf8(const std::string &text)
{
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0) > 0;
}

std::string Utf8OrEmpty(const wchar_t *text)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string utf8(size_t(length), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, utf8.data(), length, nullptr, nullptr) != length)
        return {};
    utf8.resize(size_t(length - 1));
    return utf8;
}

// The links of this start: its arguments after the program name, NUL-separated.
std::string LaunchLinksPayload()
{
    std::string payload;
    int count = 0;
    wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments)
        return payload;
    size_t links = 0;
    for (int i = 1; i < count && links < kMaxLinks; ++i) {
        const std::string link = Utf8OrEmpty(arguments[i]);
        if (link.empty() || payload.size() + link.size() + 1 > kMaxHandOverBytes)
            continue;
        payload += link;
        payload += '\0';
        ++links;
    }
    ::LocalFree(arguments);
    return payload;
}

// The links of a received hand-over; a malformed or oversized one gives none.
std::vector<std::string> LinksOf(const COPYDATASTRUCT &data)
{
    std::vector<std::string> links;
    if (data.dwData != kHandOverTag || data.cbData > kMaxHandOverBytes || (data.cbData > 0 && !data.lpData))
        return links;
    const std::string payload(static_cast<const char *>(data.lpData), data.cbData);
    size_t start = 0;
    while (start < payload.size() && links.size() < kMaxLinks) {
        size_t end = payload.find('\0', start);
        if (end == std::string::npos)
            end = payload.size();
        std::string link = payload.substr(start, end - start);
        if (!link.empty() && IsValidUtf8(link))
            links.push_back(std::move(link));
        start = end + 1;
    }
    return links;
}
}

extern "C" int DeepLinksHandOverToWindow(HWND window)
{
    std::string payload = LaunchLinksPayload();
    COPYDATASTRUCT data{};
    data.dwData = kHandOverTag;
    data.cbData = DWORD(payload.size());
    data.lpData = payload.empty() ? nullptr : payload.data();
    DWORD_PTR taken = 0;
    if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                               kHandOverTimeoutMs, &taken))
        return 0;
    return taken == TRUE ? 1 : 0;
}

extern "C" void DeepLinksPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    registrar->addTopLevelMessageHandler(
        [registrar](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
            if (message != WM_COPYDATA || !lparam)
                return std::nullopt;
            const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lparam);
            if (data->dwData != kHandOverTag)
                return std::nullopt;
            if (data->cbData > kMaxHandOverBytes)
                return FALSE;
            for (const std::string &link : LinksOf(*data))
                registrar->sendEvent(kDeepLinksEvents, link);
            return TRUE;
        });
}
