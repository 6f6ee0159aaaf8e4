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

// A function of user32 that older Windows versions lack, or nullptr there.
template <typename Function>
Function user32_function(const char* name)
{
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

// A system metric (SM_...) as it is at `dpi` pixels per inch.
int system_metric(int index, int dpi);

// The UI font of every window: the 8-pt dialog font the forms' sizes were made for (a label row of
// 13 pixels, rows of 15, buttons of 25 at 96 ppi), whatever the system's message font is: Segoe UI
// 9 pt on Windows 10 and 11 is taller than those rows and wider everywhere. Tahoma ships with every
// Windows version.
inline constexpr const wchar_t* ui_font_face = L"Tahoma";
inline constexpr int ui_font_points = 8;

// The UI font made for `dpi` pixels per inch. Raises EOSError.
unique_hfont make_ui_font(int dpi);

// The window rectangle, with its origin at the client area's, that gives a client area of that
// size to a window of those styles at `dpi` (no menu). Raises EOSError.
RECT window_rect_for_client(int client_width, int client_height, DWORD style, DWORD ex_style, int dpi);

}  // namespace win32::ui
