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
#include <vector>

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

// The metrics of a font. Raises EOSError.
TEXTMETRICW font_metrics(HFONT font);

// Text drawn alone by DrawTextW, unclipped, from the origin.
struct DrawnText {
    SIZE extent{};  // what DT_CALCRECT measures
    InkBox ink;     // where the drawing left pixels of `colour` (exactly, or with `any_shade`, any pixel it touched)
};

// Draws `text` in `font` and `colour` with `format` (wrapped at `wrap_width` when the format says
// DT_WORDBREAK), as static texts and buttons draw theirs. Raises EOSError.
DrawnText draw_text_alone(HFONT font, const std::wstring& text, UINT format, int wrap_width, COLORREF colour,
                          bool any_shade);

// The ink of one line in `font` and `colour` whose glyphs start where `starts` says, one start per
// UTF-16 unit of `text`, as an edit places them (it lays a line out by its own advances, which
// under Wine differ from both of the above): exactly `colour`, relative to the origin of `starts`.
// Empty when the starts do not fit the text. Raises EOSError.
InkBox draw_placed_text(HFONT font, const std::wstring& text, const std::vector<int>& starts, COLORREF colour);

// A line of an edit: its text, where each of its glyphs starts (one start per UTF-16 unit) and the
// top of the line, in the edit's client area.
struct PlacedLine {
    std::wstring text;
    std::vector<int> starts;
    int top = 0;
};
// The lines of an edit as it lays them out: a single-line edit's whole text on one line (top 0);
// a multi-line edit's wrapped lines, all of them or (`in_view`) those its format rectangle shows,
// a line it shows in part included.
std::vector<PlacedLine> edit_lines(HWND edit, bool in_view);
// The ink of such lines in `font` and `colour` (exactly, or with `any_shade`, any pixel they
// touched), in the edit's client area. Empty when no line has text or the starts do not fit a
// line's text. Raises EOSError.
InkBox draw_placed_lines(HFONT font, const std::vector<PlacedLine>& lines, COLORREF colour, bool any_shade = false);

// The message a test sends to a form window of a program to see where one of that program's
// windows leaves ink (what a window draws, and its font, can only be read back in its own process).
// wparam: the window; lparam: an InkOf. Answers the box of the ink relative to the window's client
// area, four signed 16-bit values left, top, right, bottom (exclusive) from the low bits up. The
// ink of a window with text is the pixels of its text colour, of one without, every pixel not of
// the face colour. Answers 0 when there is no ink, for a window of another thread, for a password
// edit (its ink would tell the password's length), and in 32-bit builds (the box does not fit
// their answer).
const wchar_t* const ink_message_name = L"BrkInk";
enum class InkOf : int {
    window = 0,      // the window as it draws its client area (WM_PRINTCLIENT)
    text_alone = 1,  // its text as it lays it out, in its font, drawn unclipped
};
UINT ink_message();
// The answer to the ink message sent to a form window.
LRESULT answer_ink_message(WPARAM wparam, LPARAM lparam);

}  // namespace win32::ui
