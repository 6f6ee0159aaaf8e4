// Group box: a window of our own class that frames its children and draws its caption in the
// form's font; the children sit in its client area.
#include "control_window.h"
#include "density.h"
#include "form_window.h"
#include "handles.h"
#include "wide_string.h"

namespace win32::ui {

namespace {

constexpr const wchar_t* group_box_class = L"BrkGroupBox";

class GroupBoxWindow final : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    void lay_out() override
    {
        ControlWindow::lay_out();
        ::InvalidateRect(hwnd(), nullptr, TRUE);  // the caption in the new font
    }

    void enabled_changed() override
    {
        ControlWindow::enabled_changed();
        ::InvalidateRect(hwnd(), nullptr, TRUE);  // the caption greyed or not
    }

protected:
    void create_window() override
    {
        make_own(WS_EX_CONTROLPARENT, group_box_class, to_wide(control().caption()), base_style() | WS_CLIPCHILDREN);
    }

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == WM_SETTEXT) {
            const LRESULT result = ControlWindow::handle(message, wparam, lparam);
            ::InvalidateRect(hwnd(), nullptr, TRUE);
            return result;
        }
        return ControlWindow::handle(message, wparam, lparam);
    }

    void paint(HDC dc, const RECT& client) override
    {
        const unique_selection font(dc, form().font());
        TEXTMETRICW tm{};
        ::GetTextMetricsW(dc, &tm);
        RECT frame = client;
        frame.top = tm.tmHeight / 2;
        ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        const std::wstring caption = window_text(hwnd());
        if (caption.empty()) return;
        const std::wstring padded = L" " + caption + L" ";
        const int indent = ::MulDiv(6, form().dpi(), default_dpi);
        RECT text_rect{indent, 0, client.right - indent, tm.tmHeight};
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        ::SetTextColor(dc, ::GetSysColor(control().effectively_enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        ::DrawTextW(dc, padded.c_str(), -1, &text_rect, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_END_ELLIPSIS);
    }
};

// Inset by the frame left, right and at the bottom, and below the caption at the top; a group
// box without a client size in its table holds its children at its own origin.
POINT children_origin(const plat::ControlDef& def)
{
    if (def.client.width <= 0) return {0, 0};
    const int inset_x = (def.bounds.width - def.client.width) / 2;
    return {inset_x, def.bounds.height - def.client.height - inset_x};
}

}  // namespace

// Redrawn whole when resized: the frame follows the edges.
const ControlKindInfo group_box_kind{.make = &make_window_of<GroupBoxWindow>,
                                     .window_class = group_box_class,
                                     .class_style = CS_HREDRAW | CS_VREDRAW,
                                     .in_tab_order = true,
                                     .children_origin = &children_origin};

}  // namespace win32::ui
