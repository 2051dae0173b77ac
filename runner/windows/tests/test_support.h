#pragma once

// A small check harness for the runner's tests, which run under wine without a
// test framework for Windows.

#include <windows.h>

#include <cstdio>
#include <string>

namespace test {
inline int failures = 0;

inline void check(bool condition, const std::string &what, const char *file, int line)
{
    if (condition)
        return;
    ++failures;
    std::printf("FAIL %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

inline std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Paths come from the Linux side of the build; wine shows the root as drive Z:.
inline std::wstring windowsPath(const std::string &path)
{
    std::wstring converted;
    if (!path.empty() && path[0] == '/')
        converted = L"Z:";
    for (char c : path)
        converted += c == '/' ? L'\\' : wchar_t(static_cast<unsigned char>(c));
    return converted;
}
}

#define CHECK(condition) ::test::check((condition), #condition, __FILE__, __LINE__)
#define CHECK_MESSAGE(condition, message) ::test::check((condition), (message), __FILE__, __LINE__)
