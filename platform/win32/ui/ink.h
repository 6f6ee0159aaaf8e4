// Where drawing leaves ink: a bitmap to draw into and read back, the box of the pixels a drawing
// coloured, and the ink that text leaves in a font as the system draws it.
//
// What a font draws and what it measures can differ. Wine measures a glyph from its outline hinted
// for grey output, but draws it in black and white where the font's grid-fitting table asks for
// that at small sizes (Tahoma: up to 16 pixels per em), from the font's embedded bitmap where it
// has one at that size, else from the outline hinted for black and white; each glyph then advances
// by what was drawn. At 14 pixels per em, which has no embedded bitmap (Wine's 96-ppi message font
// scaled to 120 ppi), the drawn line runs wider than GetTextExtentPoint32 and DrawText's
// DT_CALCRECT say, so a control sized by them cuts its text. A size that must hold a text is
// therefore taken from what the text draws as well.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "handles.h"

namespace win32::ui {

// A box of pixels; right and bottom exclusive. Empty when nothing was drawn.
struct InkBox {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return empty() ? 0 : right - left; }
    int height() const { return empty() ? 0 : bottom - top; }
};

// A 32-bit top-down bitmap selected into a memory device context, filled with one colour, to draw
// into and read back. Raises EOSError when it cannot be made.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill);

    HDC dc() const { return dc_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The box of the pixels of exactly `colour`, or with `other_than`, of the pixels of any other colour.
    InkBox ink(COLORREF colour, bool other_than = false) const;

private:
    int width_, height_;
    void* bits_ = nullptr;  // the bitmap's pixels, 0x00RRGGBB
    unique_hbitmap bitmap_;
    unique_memory_dc dc_;
    unique_selection selection_;  // given back before the context goes
};

// Text drawn alone by DrawTextW, unclipped, from the origin.
struct DrawnText {
    SIZE extent{};  // what DT_CALCRECT measures
    InkBox ink;     // where the drawing left pixels of `colour` (exactly, or with `any_shade`, any pixel it touched)
};

// How the glyphs of a line follow each other: as the font draws them (DrawTextW; static texts and
// buttons draw so), or at the advances the font measures (ExtTextOutW given them; edits draw so).
enum class Advances { drawn, measured };

// Draws `text` in `font` and `colour` with `format` (wrapped at `wrap_width` when the format says
// DT_WORDBREAK; with measured advances, one line, the format unused). Raises EOSError.
DrawnText draw_text_alone(HFONT font, const std::wstring& text, UINT format, int wrap_width, COLORREF colour,
                          bool any_shade, Advances advances = Advances::drawn);

}  // namespace win32::ui
