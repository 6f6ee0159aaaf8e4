/*
 * Creates and drives the window behind each form control. kind_info maps a control kind to its
 * table entry, whose make function builds the matching ControlWindow subclass; make_control_window
 * then has it create its window, of a native class or of its own, and connect it to the control.
 * After that the control calls back through its peer on caption, enabled, color and visibility
 * changes, while handle paints own-class windows and answers font queries with the form's font.
 * Bounds are scaled by the form before a window is placed.
 */
#include "control_window.h"

#include "form_window.h"
#include "handles.h"
#include "system_error.h"
#include "wide_string.h"

namespace win32::ui {

HWND make_native_window(DWORD ex_style, const wchar_t* window_class, const std::string& text, DWORD style,
                        const plat::Rect& r, HWND parent, int id)
{
    // The control id travels as the child's menu handle, which is how Windows carries a child
    // window's id.
    return ::CreateWindowExW(ex_style, window_class, to_wide(text).c_str(), style, r.left, r.top, r.width, r.height,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                             nullptr);
}

void move_window(HWND hwnd, const plat::Rect& r)
{
    // Only position and size change: SWP_NOZORDER keeps the sibling order, and SWP_NOACTIVATE
    // keeps activation where it is.
    if (!::SetWindowPos(hwnd, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE)) {
        throw_os_error(::GetLastError());
    }
}

// The final TRUE asks the window to redraw in the new font.
void set_window_font(HWND hwnd, HFONT font) { ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

// Showing returns the previous visibility, not a success flag: there is nothing to check.
void show_child(HWND hwnd, bool visible) { static_cast<void>(::ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE)); }

const ControlKindInfo& kind_info(plat::ControlKind kind)
{
    using plat::ControlKind;
    switch (kind) {
        case ControlKind::button:
            return button_kind;
        case ControlKind::edit:
        // An edit and a labeled edit share one window kind.
        case ControlKind::labeled_edit:
            return edit_kind;
        case ControlKind::label:
            return label_kind;
        case ControlKind::group_box:
            return group_box_kind;
        case ControlKind::panel:
            return panel_kind;
        case ControlKind::image:
            return image_kind;
        case ControlKind::bevel:
            return bevel_kind;
    }
    return button_kind;  // not reached: every kind is listed above
}

void register_control_classes()
{
    for (const ControlKindInfo* kind :
         {&button_kind, &edit_kind, &label_kind, &group_box_kind, &panel_kind, &image_kind, &bevel_kind}) {
        // Only kinds with a class of their own are registered; button_kind sets no class and uses
        // the native one.
        if (kind->window_class) register_window_class(kind->window_class, kind->class_style);
    }
}

std::unique_ptr<ControlWindow> make_control_window(FormWindow& form, plat::Control& control, const ControlPlace& place)
{
    std::unique_ptr<ControlWindow> window = kind_info(control.kind()).make(form, control, place);
    // Order matters: create_window is virtual, so it cannot run in the constructor, and connect
    // needs the window it creates.
    window->create_window();
    window->connect();
    return window;
}

ControlWindow::ControlWindow(FormWindow& form, plat::Control& control, const ControlPlace& place)
    : form_(form), control_(control), place_(place)
{
}

void ControlWindow::connect()
{
    // Windows are created enabled, so a disabled control's window is disabled here. The peer is
    // attached last, so notifications reach only a finished window.
    lay_out();
    if (!control_.effectively_enabled()) enabled_changed();
    control_.attach_peer(this);
}

// WS_VISIBLE is set only for a visible control, so a hidden control's window starts hidden.
DWORD ControlWindow::base_style() const { return WS_CHILD | WS_CLIPSIBLINGS | (control_.visible() ? WS_VISIBLE : 0); }

// Made at their place; lay_out() gives them their font.
void ControlWindow::make_native(DWORD ex_style, const wchar_t* window_class, const std::string& text, DWORD style)
{
    attach(make_native_window(ex_style, window_class, text, style, form_.scale(place_.bounds), place_.parent,
                              control_.id()));
}

void ControlWindow::make_own(DWORD ex_style, const wchar_t* window_class, const std::wstring& text, DWORD style)
{
    const plat::Rect r = form_.scale(place_.bounds);
    create(ex_style, window_class, text, style, r.left, r.top, r.width, r.height, place_.parent, control_.id());
}

void ControlWindow::lay_out()
{
    move_window(hwnd(), form_.scale(place_.bounds));
    set_window_font(hwnd(), form_.font());
}

void ControlWindow::caption_changed() { set_window_text(hwnd(), control_.caption()); }

void ControlWindow::enabled_changed() { enable_window(hwnd(), control_.effectively_enabled()); }

// A new color means the whole client area is erased and repainted.
void ControlWindow::color_changed() { ::InvalidateRect(hwnd(), nullptr, TRUE); }

void ControlWindow::visible_changed() { show_child(hwnd(), control_.visible()); }

void ControlWindow::focus()
{
    // SetFocus answers the window that had the focus before (possibly none), not success.
    static_cast<void>(::SetFocus(hwnd()));
}

void ControlWindow::paint(HDC, const RECT&) {}

LRESULT ControlWindow::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_ERASEBKGND:
            // Returning 1 tells Windows the background is done, so the default handler does not
            // fill over it.
            if (paints_background()) return 1;
            break;
        case WM_PAINT: {
            const unique_paint painting(hwnd());
            // Without a context from BeginPaint, the message falls through to the default
            // handling.
            if (!painting) break;
            RECT client;
            ::GetClientRect(hwnd(), &client);
            paint(painting.get(), client);
            return 0;
        }
        case WM_PRINTCLIENT: {
            // Drawn into a device context of someone else's (a test reading back what it draws).
            const auto dc = reinterpret_cast<HDC>(wparam);
            RECT client;
            ::GetClientRect(hwnd(), &client);
            // When the caller asks for a background that the control does not paint itself, it is
            // first filled with the button-face color.
            if ((lparam & PRF_ERASEBKGND) && !paints_background()) {
                ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
            }
            paint(dc, client);
            return 0;
        }
        case WM_GETFONT:
            // Our own controls draw in the form's font (a group box its caption).
            return reinterpret_cast<LRESULT>(form_.font());
        // The font passed in is ignored; WM_GETFONT keeps answering the form's font.
        case WM_SETFONT:
            return 0;
        default:
            break;
    }
    return Window::handle(message, wparam, lparam);
}

}  // namespace win32::ui
