// Display density: the pixels per inch of the system and of each window, the UI font made for a
// density, and the frame around a client area at a density. The per-window calls came with later
// Windows versions; they are looked up when first needed, so the programs still start where they
// are missing, and there every window has the system's one density.
#pragma once

#include <windows.h>

#include "handles.h"

namespace win32::ui {

// The density Windows lays out a program for that declares none (and shows it scaled up).
inline constexpr int default_dpi = 96;

// The system's pixels per inch, as this process sees them.
int system_dpi();
// The pixels per inch of the monitor the window is on.
int window_dpi(HWND hwnd);

// The system's message font (the UI font of Windows desktop programs) made for `dpi` pixels per
// inch. Raises EOSError.
unique_hfont make_ui_font(int dpi);

// The window rectangle, with its origin at the client area's, that gives a client area of that
// size to a window of those styles at `dpi` (no menu). Raises EOSError.
RECT window_rect_for_client(int client_width, int client_height, DWORD style, DWORD ex_style, int dpi);

}  // namespace win32::ui
