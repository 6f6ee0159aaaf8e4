#include "ink.h"

#include <algorithm>
#include <vector>

#include "picture.h"
#include "system_error.h"

namespace win32::ui {

namespace {

// A bitmap's pixel (0x00RRGGBB) of a colour (0x00BBGGRR).
std::uint32_t pixel_of(COLORREF colour)
{
    return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

// Far beyond any text or control of the programs: a canvas never grows past it.
constexpr int largest_side = 8192;

}  // namespace

Canvas::Canvas(int width, int height, COLORREF fill)
    : width_(std::clamp(width, 1, largest_side)),
      height_(std::clamp(height, 1, largest_side)),
      bitmap_(make_pixel_bitmap(width_, height_, &bits_)),
      dc_(::CreateCompatibleDC(nullptr)),
      selection_(dc_.get(), bitmap_.get())
{
    if (!dc_ || !selection_) throw_os_error(::GetLastError());
    std::fill_n(static_cast<std::uint32_t*>(bits_), static_cast<size_t>(width_) * static_cast<size_t>(height_),
                pixel_of(fill));
}

InkBox Canvas::ink(COLORREF colour, bool other_than) const
{
    ::GdiFlush();  // what GDI still holds back is drawn before the pixels are read
    const std::uint32_t wanted = pixel_of(colour);
    InkBox box{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row =
            static_cast<const std::uint32_t*>(bits_) + static_cast<size_t>(y) * static_cast<size_t>(width_);
        for (int x = 0; x < width_; ++x) {
            if (((row[x] & 0x00FFFFFF) == wanted) == other_than) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box.empty() ? InkBox{} : box;
}

DrawnText draw_text_alone(HFONT font, const std::wstring& text, UINT format, int wrap_width, COLORREF colour,
                          bool any_shade, Advances advances)
{
    constexpr COLORREF paper = RGB(255, 255, 255);
    const bool wraps = advances == Advances::drawn && (format & DT_WORDBREAK) != 0;
    DrawnText drawn;
    RECT measured{0, 0, wraps ? wrap_width : 0, 0};
    TEXTMETRICW metrics{};
    std::vector<INT> steps;  // with measured advances: from each glyph to the next
    {
        const Canvas scratch(1, 1, paper);
        const unique_selection selected(scratch.dc(), font);
        if (!::GetTextMetricsW(scratch.dc(), &metrics)) throw_os_error(::GetLastError());
        if (advances == Advances::drawn) {
            ::DrawTextW(scratch.dc(), text.c_str(), -1, &measured, format | DT_CALCRECT);
        } else if (!text.empty()) {
            std::vector<INT> ends(text.size());
            SIZE size{};
            if (!::GetTextExtentExPointW(scratch.dc(), text.c_str(), static_cast<int>(text.size()), 0, nullptr,
                                         ends.data(), &size)) {
                throw_os_error(::GetLastError());
            }
            steps.resize(ends.size());
            for (size_t i = 0; i < ends.size(); ++i) steps[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
            measured = {0, 0, size.cx, size.cy};
        }
    }
    drawn.extent = {measured.right, measured.bottom};

    // Drawn with room all round: a glyph may start before its origin or end past its advance, and a
    // drawn line may run past the measured one (ink.h tells why).
    const int margin_x = metrics.tmMaxCharWidth + measured.right / 4 + 1;
    const int margin_y = metrics.tmHeight;
    const int width = wraps ? std::max(wrap_width, static_cast<int>(measured.right)) : measured.right;
    const Canvas canvas(width + 2 * margin_x, std::max<int>(measured.bottom, metrics.tmHeight) + 2 * margin_y, paper);
    const unique_selection selected(canvas.dc(), font);
    ::SetTextColor(canvas.dc(), colour);
    ::SetBkMode(canvas.dc(), TRANSPARENT);
    if (advances == Advances::drawn) {
        RECT at{margin_x, margin_y, margin_x + width, margin_y + measured.bottom};
        ::DrawTextW(canvas.dc(), text.c_str(), -1, &at, format | DT_NOCLIP);
    } else if (!text.empty()) {
        ::ExtTextOutW(canvas.dc(), margin_x, margin_y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()),
                      steps.data());
    }
    const InkBox ink = any_shade ? canvas.ink(paper, true) : canvas.ink(colour);
    if (!ink.empty()) {
        drawn.ink = {ink.left - margin_x, ink.top - margin_y, ink.right - margin_x, ink.bottom - margin_y};
    }
    return drawn;
}

}  // namespace win32::ui
