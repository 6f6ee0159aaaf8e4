/*
 * Answers density questions for windows and the system, preferring the per-monitor user32 calls
 * when they exist and falling back to the system density otherwise. Each lookup is made once per
 * process and kept in a function-local static. Failures in font or frame creation raise EOSError
 * with the last OS error.
 */
#include "density.h"

#include "system_error.h"

namespace win32::ui {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

}  // namespace

int system_dpi()
{
    const unique_window_dc screen(nullptr);
    // With no screen device context, or a non-positive reading, the result is 96.
    if (!screen) return default_dpi;  // GDI without a screen
    const int dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSY);
    return dpi > 0 ? dpi : default_dpi;
}

int window_dpi(HWND hwnd)
{
    static const auto get_dpi_for_window = user32_function<GetDpiForWindowFn>("GetDpiForWindow");
    if (get_dpi_for_window && hwnd) {
        // A zero from the call, or a null window, falls through to the system density.
        if (const UINT dpi = get_dpi_for_window(hwnd); dpi > 0) return static_cast<int>(dpi);
    }
    return system_dpi();
}

int system_metric(int index, int dpi)
{
    static const auto for_dpi = user32_function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (for_dpi) return for_dpi(index, static_cast<UINT>(dpi));
    // The fallback scales the system-density metric, for example 32 at 96 becomes 48 at 144.
    return ::MulDiv(::GetSystemMetrics(index), dpi, system_dpi());
}

unique_hfont make_ui_font(int dpi)
{
    LOGFONTW font{};
    // A negative height asks for the character height: 8 points at 96 ppi gives -11 (MulDiv rounds
    // 10.67).
    font.lfHeight = -::MulDiv(ui_font_points, dpi, 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    ::lstrcpynW(font.lfFaceName, ui_font_face, LF_FACESIZE);
    unique_hfont made(::CreateFontIndirectW(&font));
    if (!made) throw_os_error(::GetLastError());
    return made;
}

RECT window_rect_for_client(int client_width, int client_height, DWORD style, DWORD ex_style, int dpi)
{
    static const auto for_dpi = user32_function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, client_width, client_height};
    // Without the per-density call the frame is measured at the system density and `dpi` is
    // ignored.
    const BOOL done = for_dpi ? for_dpi(&frame, style, FALSE, ex_style, static_cast<UINT>(dpi))
                              : ::AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    if (!done) throw_os_error(::GetLastError());
    return frame;
}

}  // namespace win32::ui
