#pragma once

// The application icon; the window class takes it by this number.
#define IDI_APP_ICON 101
