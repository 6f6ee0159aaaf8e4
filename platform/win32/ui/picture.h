// A PNG picture from the program's resources, decoded with WIC and blended over a background
// colour once, ready to be drawn.
#pragma once

#include <windows.h>

#include "handles.h"

namespace win32::ui {

struct Picture {
    unique_hbitmap bitmap;  // a top-down 32-bit DIB section
    int width = 0;
    int height = 0;
};

// Decodes the RCDATA resource `name` of the program (a PNG with alpha) and blends it over
// `background`. Raises plat::Exception when the resource is missing or cannot be decoded.
// COM must be initialised on the calling thread.
Picture load_png_resource(const wchar_t* name, COLORREF background);

}  // namespace win32::ui
