// A picture from the program's resources, blended over a background colour once, ready to be
// drawn.
#pragma once

#include <windows.h>

#include "handles.h"

namespace win32::ui {

struct Picture {
    unique_hbitmap bitmap;  // a top-down 32-bit DIB section
    int width = 0;
    int height = 0;
};

// Blends the BITMAP resource `name` of the program (32 bits, BI_RGB, its colours premultiplied
// by its alpha; the build makes it from a PNG) over `background`. Raises plat::Exception when
// the resource is missing or of another form. GDI alone: nothing is decoded.
Picture load_picture_resource(const wchar_t* name, COLORREF background);

}  // namespace win32::ui
