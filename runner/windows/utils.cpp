/*
 * Windows helpers that give a process without a console a new one, read the command line as UTF-8
 * arguments and convert UTF-16 to UTF-8. ReadCommandLineArguments passes each argument through
 * WideToUtf8, so an argument that fails conversion keeps its place as an empty string.
 */
#include "utils.h"

#include "engine_embedding.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

void AttachNewConsole()
{
    // AllocConsole fails when the process already has a console, which is then left as it is.
    if (!::AllocConsole())
        return;
    FILE *reopened = nullptr;
    if (::freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        ::_dup2(::_fileno(stdout), 1);
    if (::freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        ::_dup2(::_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    resyncOutputStreams();
}

std::vector<std::string> ReadCommandLineArguments()
{
    int count = 0;
    wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> list;
    // Index 0 is the program name.
    for (int i = 1; i < count; ++i)
        list.push_back(WideToUtf8(arguments[i]));
    ::LocalFree(arguments);
    return list;
}

std::string WideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (*text == L'\0' || length <= 1)
        return {};
    std::string utf8(size_t(length - 1), '\0');
    // Passing the length without the terminator writes exactly the three bytes and no terminator.
    const int written = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, int(std::wcslen(text)), utf8.data(),
                                              length - 1, nullptr, nullptr);
    if (written != length - 1)
        return {};
    return utf8;
}
