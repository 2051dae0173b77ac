#pragma once

#include <string>
#include <vector>

// Gives a process without a console a new one for its diagnostic output.
void AttachNewConsole();

// The arguments of the process's command line after the program name, as UTF-8;
// one that is not valid UTF-16 arrives as an empty text at its place.
std::vector<std::string> ReadCommandLineArguments();

// A zero-terminated UTF-16 text as UTF-8; empty for no text and for a text that
// is not valid UTF-16 (an unpaired surrogate).
std::string WideToUtf8(const wchar_t *text);
