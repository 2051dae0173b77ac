/*
 * Finds a running instance's window by class and title, hands it this start's links, and brings it
 * to the front in the state it was in.
 */
#include "running_instance.h"

#include "plugins/plugin_entries.h"
#include "win32_window.h"

int ShowCommandForPlacement(UINT showCommand)
{
    switch (showCommand) {
    // A minimised window is restored to its last normal or maximised state instead of being left
    // iconic.
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        return SW_RESTORE;
    case SW_SHOWMAXIMIZED:
        return SW_SHOWMAXIMIZED;
    default:
        return SW_SHOWNORMAL;
    }
}

bool ForwardToRunningInstance()
{
    HWND window = ::FindWindowW(kWindowClassName, kWindowTitle);
    if (!window)
        return false;
    DeepLinksHandOverToWindow(window);

    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(window, &placement);
    ::ShowWindow(window, ShowCommandForPlacement(placement.showCmd));
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(window);
    return true;
}
