#pragma once

#include <windows.h>

// The window title that, with the window class, identifies a running instance.
inline constexpr wchar_t kWindowTitle[] = L"Vellumark";

// When an instance already shows its window: hands it this start's launch links,
// brings it to the front as it was (a maximised window stays maximised) and
// returns true; this process then ends.
bool ForwardToRunningInstance();

// How to show the running window for the show state of its placement: restore a
// minimised one, keep a maximised one, otherwise show it normally.
int ShowCommandForPlacement(UINT showCommand);
