#include "ink.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "picture.h"
#include "system_error.h"
#include "window.h"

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

namespace {

// Drawing with room all round: a glyph may start before its origin or end past its advance, and a
// drawn line may run past the measured one (ink.h tells why). Draws by `draw` (given the
// context and the origin) on white; the ink relative to the origin.
template <typename Draw>
InkBox ink_with_room(HFONT font, const TEXTMETRICW& metrics, SIZE size, COLORREF colour, bool any_shade, Draw draw)
{
    constexpr COLORREF paper = RGB(255, 255, 255);
    const int margin_x = metrics.tmMaxCharWidth + size.cx / 4 + 1;
    const int margin_y = metrics.tmHeight;
    const Canvas canvas(size.cx + 2 * margin_x, std::max<int>(size.cy, metrics.tmHeight) + 2 * margin_y, paper);
    const unique_selection selected(canvas.dc(), font);
    ::SetTextColor(canvas.dc(), colour);
    ::SetBkMode(canvas.dc(), TRANSPARENT);
    draw(canvas.dc(), margin_x, margin_y);
    const InkBox ink = any_shade ? canvas.ink(paper, true) : canvas.ink(colour);
    if (ink.empty()) return {};
    return {ink.left - margin_x, ink.top - margin_y, ink.right - margin_x, ink.bottom - margin_y};
}

}  // namespace

TEXTMETRICW font_metrics(HFONT font)
{
    const Canvas scratch(1, 1, RGB(255, 255, 255));
    const unique_selection selected(scratch.dc(), font);
    TEXTMETRICW metrics{};
    if (!::GetTextMetricsW(scratch.dc(), &metrics)) throw_os_error(::GetLastError());
    return metrics;
}

DrawnText draw_text_alone(HFONT font, const std::wstring& text, UINT format, int wrap_width, COLORREF colour,
                          bool any_shade)
{
    const bool wraps = (format & DT_WORDBREAK) != 0;
    DrawnText drawn;
    RECT measured{0, 0, wraps ? wrap_width : 0, 0};
    {
        const Canvas scratch(1, 1, RGB(255, 255, 255));
        const unique_selection selected(scratch.dc(), font);
        ::DrawTextW(scratch.dc(), text.c_str(), -1, &measured, format | DT_CALCRECT);
    }
    drawn.extent = {measured.right, measured.bottom};
    const int width = wraps ? std::max(wrap_width, static_cast<int>(measured.right)) : measured.right;
    drawn.ink =
        ink_with_room(font, font_metrics(font), {width, measured.bottom}, colour, any_shade, [&](HDC dc, int x, int y) {
            RECT at{x, y, x + width, y + measured.bottom};
            ::DrawTextW(dc, text.c_str(), -1, &at, format | DT_NOCLIP);
        });
    return drawn;
}

InkBox draw_placed_text(HFONT font, const std::wstring& text, const std::vector<int>& starts, COLORREF colour)
{
    return draw_placed_lines(font, {PlacedLine{text, starts, 0}}, colour);
}

InkBox draw_placed_lines(HFONT font, const std::vector<PlacedLine>& lines, COLORREF colour, bool any_shade)
{
    int left = 0, right = 0, top = 0, bottom = 0;
    bool any = false;
    for (const PlacedLine& line : lines) {
        if (line.starts.size() != line.text.size()) return {};
        if (line.text.empty()) continue;
        const auto [first, last] = std::minmax_element(line.starts.begin(), line.starts.end());
        left = any ? std::min(left, *first) : *first;
        right = any ? std::max(right, *last) : *last;
        top = any ? std::min(top, line.top) : line.top;
        bottom = any ? std::max(bottom, line.top) : line.top;
        any = true;
    }
    if (!any) return {};
    const TEXTMETRICW metrics = font_metrics(font);
    const SIZE size{right - left + metrics.tmMaxCharWidth, bottom - top + metrics.tmHeight};
    const InkBox ink = ink_with_room(font, metrics, size, colour, any_shade, [&](HDC dc, int x, int y) {
        for (const PlacedLine& line : lines) {
            if (line.text.empty()) continue;
            std::vector<INT> steps(line.starts.size(), 0);
            for (size_t i = 0; i + 1 < line.starts.size(); ++i) steps[i] = line.starts[i + 1] - line.starts[i];
            ::ExtTextOutW(dc, x + line.starts.front() - left, y + line.top - top, 0, nullptr, line.text.c_str(),
                          static_cast<UINT>(line.text.size()), steps.data());
        }
    });
    if (ink.empty()) return {};
    // Where the window placed them.
    return {ink.left + left, ink.top + top, ink.right + left, ink.bottom + top};
}

namespace {

bool is_class(HWND hwnd, const wchar_t* name)
{
    wchar_t window_class[16] = L"";
    return ::GetClassNameW(hwnd, window_class, 16) > 0 && ::lstrcmpiW(window_class, name) == 0;
}

// The DrawTextW format a window lays its text out with.
UINT text_format(HWND hwnd)
{
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
    if (is_class(hwnd, L"Static")) {
        const UINT format = DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
        switch (style & SS_TYPEMASK) {
            case SS_LEFT:
                return format | DT_LEFT | DT_WORDBREAK;
            case SS_CENTER:
                return format | DT_CENTER | DT_WORDBREAK;
            case SS_RIGHT:
                return format | DT_RIGHT | DT_WORDBREAK;
            default:
                return format | DT_LEFT;
        }
    }
    // A button reads "&" as the mark of its access key; edits and our own controls show it.
    if (is_class(hwnd, L"Button")) return DT_SINGLELINE | DT_CENTER;
    return DT_SINGLELINE | DT_NOPREFIX;
}

// Four signed 16-bit fields from the low bits up: left, top, right, bottom.
std::uint64_t pack(const InkBox& ink)
{
    auto field = [](int value, int shift) {
        const auto v = static_cast<std::int16_t>(std::clamp(value, -0x8000, 0x7FFF));
        return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)) << shift;
    };
    return field(ink.left, 0) | field(ink.top, 16) | field(ink.right, 32) | field(ink.bottom, 48);
}

LRESULT answer_ink(HWND target, InkOf what)
{
    if (!::IsWindow(target) || ::GetWindowThreadProcessId(target, nullptr) != ::GetCurrentThreadId()) return 0;
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(target, GWL_STYLE));
    if (is_class(target, L"Edit") && (style & ES_PASSWORD)) return 0;
    const std::wstring text = window_text(target);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const int text_colour_index = !::IsWindowEnabled(target)    ? COLOR_GRAYTEXT
                                  : is_class(target, L"Button") ? COLOR_BTNTEXT
                                                                : COLOR_WINDOWTEXT;
    const COLORREF text_colour = ::GetSysColor(text_colour_index);
    RECT client{};
    ::GetClientRect(target, &client);
    InkBox ink;
    if (what == InkOf::text_alone) {
        if (text.empty()) return 0;
        auto font = reinterpret_cast<HFONT>(::SendMessageW(target, WM_GETFONT, 0, 0));
        if (!font) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
        if (is_class(target, L"Edit")) {
            // An edit places its glyphs itself; it tells where. Of a multi-line edit, the lines in
            // view: the others are reached by scrolling.
            ink = draw_placed_lines(font, edit_lines(target, true), text_colour);
        } else {
            ink = draw_text_alone(font, text, text_format(target), client.right, text_colour, false).ink;
        }
    } else {
        // Only the client area: a themed control has its parent draw the background beneath it
        // first, all of the parent's client area. A text cut at the edge leaves less ink.
        const Canvas canvas(client.right, client.bottom, face);
        ::SendMessageW(target, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT | PRF_ERASEBKGND);
        ink = text.empty() ? canvas.ink(face, true) : canvas.ink(text_colour);
    }
    return ink.empty() ? 0 : static_cast<LRESULT>(pack(ink));
}

}  // namespace

std::vector<PlacedLine> edit_lines(HWND edit, bool in_view)
{
    const std::wstring text = window_text(edit);
    // Where the edit placed the glyph at `index`: signed client coordinates.
    auto place_of = [edit](size_t index) {
        const auto at = static_cast<DWORD>(::SendMessageW(edit, EM_POSFROMCHAR, index, 0));
        return POINT{static_cast<std::int16_t>(LOWORD(at)), static_cast<std::int16_t>(HIWORD(at))};
    };
    auto line_of = [&](size_t start, size_t length, bool own_top) {
        PlacedLine line{text.substr(start, length), {}, 0};
        for (size_t i = 0; i < line.text.size(); ++i) line.starts.push_back(place_of(start + i).x);
        if (own_top && !line.text.empty()) line.top = place_of(start).y;
        return line;
    };
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(edit, GWL_STYLE));
    if (!(style & ES_MULTILINE)) return {line_of(0, text.size(), false)};

    const auto count = static_cast<int>(::SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    int first = 0, end = count;
    if (in_view) {
        auto font = reinterpret_cast<HFONT>(::SendMessageW(edit, WM_GETFONT, 0, 0));
        if (!font) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
        const int line_height = std::max<int>(1, font_metrics(font).tmHeight);
        RECT format{};
        ::SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        first = static_cast<int>(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
        end = std::min<int>(count, first + (format.bottom - format.top + line_height - 1) / line_height);
    }
    std::vector<PlacedLine> lines;
    for (int i = first; i < end; ++i) {
        const LRESULT index = ::SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        if (index < 0 || static_cast<size_t>(index) > text.size()) break;
        const auto start = static_cast<size_t>(index);
        const auto length = static_cast<size_t>(::SendMessageW(edit, EM_LINELENGTH, start, 0));
        lines.push_back(line_of(start, std::min(length, text.size() - start), true));
    }
    return lines;
}

UINT ink_message()
{
    static const UINT message = ::RegisterWindowMessageW(ink_message_name);
    return message;
}

LRESULT answer_ink_message(WPARAM wparam, LPARAM lparam)
{
    if constexpr (sizeof(LRESULT) < 8) return 0;  // the box does not fit the answer
    // A test's question: its answer never raises into the program's exception dialog.
    try {
        return answer_ink(reinterpret_cast<HWND>(wparam), static_cast<InkOf>(lparam));
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace win32::ui
