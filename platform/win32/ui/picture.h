// A picture from the program's resources, scaled to the size it is shown at and blended over a
// background colour, ready to be drawn. GDI alone: nothing is decoded at run time.
#pragma once

#include <windows.h>

#include "handles.h"

namespace win32::ui {

// A picture as the build stores it: 32 bits per pixel, blue, green, red and alpha, its colours
// premultiplied by its alpha. The pixels are not copied: a resource stays in memory as long as
// the program runs.
struct PictureSource {
    const BYTE* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool bottom_up = false;  // rows from the bottom, as a bitmap file has them

    explicit operator bool() const { return pixels != nullptr; }
};

struct Picture {
    unique_hbitmap bitmap;  // a top-down 32-bit DIB section
    int width = 0;
    int height = 0;
};

// A top-down bitmap of 32 bits per pixel (blue, green, red, unused) whose pixels are written and
// read directly through `pixels`. Raises EOSError.
unique_hbitmap make_pixel_bitmap(int width, int height, void** pixels);

// The BITMAP resource `name` of the program (32 bits, BI_RGB, premultiplied; the build makes it
// from a PNG). Raises plat::Exception when it is missing or of another form.
PictureSource find_picture_resource(const wchar_t* name);

// The picture scaled smoothly to `width` x `height` (shrunk, each pixel the mean of the source it
// covers; grown, each between its nearest source pixels) and blended over `background`.
// Raises EOSError when the bitmap cannot be made.
Picture render_picture(const PictureSource& source, int width, int height, COLORREF background);

}  // namespace win32::ui
