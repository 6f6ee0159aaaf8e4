#include "form_window.h"

#include <algorithm>
#include <climits>

#include "density.h"
#include "ink.h"
#include "system_error.h"
#include "wide_string.h"

namespace win32::ui {

namespace {

constexpr const wchar_t* form_class = L"BrkForm";

}  // namespace

void register_window_classes(HICON big_icon, HICON small_icon)
{
    register_window_class(form_class, 0, big_icon, small_icon);
    register_control_classes();
}

FormWindow::FormWindow(plat::Form& form, UiContext& context, HWND owner) : form_(form), context_(context)
{
    const plat::FormDef& def = form.def();
    follows_density_ = def.design_ppi > 0 && context.scaled;
    style_ = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    ex_style_ = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;
    if (def.border == plat::BorderStyle::dialog) {
        ex_style_ |= WS_EX_DLGMODALFRAME;  // a fixed dialog frame: no resizing, no minimise or maximise box
    } else if (def.minimize_box) {
        style_ |= WS_MINIMIZEBOX;  // a fixed single frame
    }
    // Made at its designed place first: the density it is laid out for is that of the monitor there.
    create(ex_style_, form_class, to_wide(form.caption()), style_, def.left, def.top, 0, 0, owner, 0);
    // A form that keeps its table's pixels is laid out for the density the table was made at;
    // a table without one is in the pixels of a display that Windows does not scale.
    dpi_ = follows_density_ ? window_dpi(hwnd()) : (def.design_ppi > 0 ? def.design_ppi : default_dpi);
    font_ = make_ui_font(dpi_);
    create_children(nullptr, hwnd());
    // The frame as the system draws it around this window.
    const RECT frame = window_rect_for_client(scale(def.client_width), scale(def.client_height), style_, ex_style_,
                                              window_dpi(hwnd()));
    if (!::SetWindowPos(hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        throw_os_error(::GetLastError());
    }
    form.attach_peer(this);
}

int FormWindow::scale(int design) const
{
    return follows_density_ ? ::MulDiv(design, dpi_, form_.def().design_ppi) : design;
}

plat::Rect FormWindow::scale(const plat::Rect& design) const
{
    return {scale(design.left), scale(design.top), scale(design.width), scale(design.height)};
}

void FormWindow::lay_out(int dpi)
{
    unique_hfont old = std::exchange(font_, make_ui_font(dpi));
    dpi_ = dpi;
    for (const auto& c : controls_) c->lay_out();
    // The old font goes here, now that no control uses it.
}

void FormWindow::density_changed(int dpi, const RECT& suggested)
{
    // Positions, sizes and font from the table's design density, never from the old layout, so
    // that going back and forth leaves nothing rounded off; the window takes the rectangle
    // Windows suggests, which keeps it where the person put it.
    lay_out(dpi);
    if (!::SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                        suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE)) {
        throw_os_error(::GetLastError());
    }
}

FormWindow::~FormWindow()
{
    // Focus and activation messages sent while the children go must not reach a form that
    // may already be freed.
    detach();
    end_modal();
    // Children before their parents (the table lists parents first).
    while (!controls_.empty()) controls_.pop_back();
}

void FormWindow::create_children(const plat::Control* parent, HWND parent_hwnd)
{
    std::vector<plat::Control*> children;
    if (parent) {
        children = parent->children();
    } else {
        for (const auto& c : form_.controls()) {
            if (!c->parent()) children.push_back(c.get());
        }
    }
    // Windows walks the tab order along the order the windows were made in.
    auto key = [](const plat::Control* c) {
        return kind_info(c->kind()).in_tab_order && c->def().tab_order >= 0 ? c->def().tab_order : INT_MAX;
    };
    std::stable_sort(children.begin(), children.end(),
                     [&key](const plat::Control* a, const plat::Control* b) { return key(a) < key(b); });

    // The children of a control sit in its client area, where its kind says.
    POINT origin{0, 0};
    if (auto* const children_origin = parent ? kind_info(parent->kind()).children_origin : nullptr) {
        origin = children_origin(parent->def());
    }
    auto inset = [origin](const plat::Rect& r) {
        return plat::Rect{origin.x + r.left, origin.y + r.top, r.width, r.height};
    };
    for (plat::Control* child : children) {
        const plat::ControlDef& def = child->def();
        controls_.push_back(
            make_control_window(*this, *child, ControlPlace{parent_hwnd, inset(def.bounds), inset(def.label_bounds)}));
        if (kind_info(child->kind()).children_origin) create_children(child, controls_.back()->hwnd());
    }
}

void FormWindow::place()
{
    RECT r;
    if (!::GetWindowRect(hwnd(), &r)) throw_os_error(::GetLastError());
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int screen_w = ::GetSystemMetrics(SM_CXSCREEN), screen_h = ::GetSystemMetrics(SM_CYSCREEN);
    const plat::FormDef& def = form_.def();
    int x = def.left, y = def.top;
    RECT area{0, 0, screen_w, screen_h};
    bool centre = def.position == plat::Position::screen_center;
    if (def.position == plat::Position::owner_form_center) {
        centre = true;
        HWND main = context_.main_window;
        if (main && main != hwnd() && ::IsWindowVisible(main)) ::GetWindowRect(main, &area);
    }
    if (centre) {
        x = area.left + (area.right - area.left - w) / 2;
        y = area.top + (area.bottom - area.top - h) / 2;
        // Kept on the screen, as far as it fits.
        x = std::max(0, std::min(x, screen_w - w));
        y = std::max(0, std::min(y, screen_h - h));
    }
    if (!::SetWindowPos(hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        throw_os_error(::GetLastError());
    }
}

void FormWindow::focus_first()
{
    for (const auto& c : controls_) {
        const plat::Control& control = c->control();
        // A control that holds others is never focused itself.
        const ControlKindInfo& kind = kind_info(control.kind());
        if (kind.children_origin || !kind.in_tab_order) continue;
        if (::IsWindowVisible(c->hwnd()) && ::IsWindowEnabled(c->hwnd())) {
            ::SetFocus(c->hwnd());
            return;
        }
    }
}

void FormWindow::show()
{
    if (!placed_ || form_.def().position != plat::Position::designed) place();
    placed_ = true;
    static_cast<void>(::ShowWindow(hwnd(), SW_SHOW));  // answers the previous visibility
    if (!::SetForegroundWindow(hwnd())) ::SetActiveWindow(hwnd());
    ::UpdateWindow(hwnd());
    auto* active = form_.active_control() ? dynamic_cast<ControlWindow*>(form_.active_control()->peer()) : nullptr;
    if (active) {
        active->focus();
    } else if (!::GetFocus() || !::IsChild(hwnd(), ::GetFocus())) {
        focus_first();
    }
}

void FormWindow::hide()
{
    // The windows disabled for a modal form come back before it goes, so that the activation
    // returns to them.
    end_modal();
    static_cast<void>(::ShowWindow(hwnd(), SW_HIDE));
}

void FormWindow::end_modal()
{
    for (HWND w : disabled_for_modal_) {
        if (::IsWindow(w)) enable_window(w, true);
    }
    disabled_for_modal_.clear();
}

void FormWindow::caption_changed() { set_window_text(hwnd(), form_.caption()); }

void FormWindow::visible_changed()
{
    const bool shown = ::IsWindowVisible(hwnd()) != FALSE;
    if (form_.visible() && !shown) show();
    if (!form_.visible() && shown) hide();
}

void FormWindow::window_state_changed()
{
    static_cast<void>(
        ::ShowWindow(hwnd(), form_.window_state() == plat::WindowState::minimized ? SW_MINIMIZE : SW_RESTORE));
}

void FormWindow::active_control_changed()
{
    if (!::IsWindowVisible(hwnd()) || !form_.active_control()) return;
    if (auto* peer = dynamic_cast<ControlWindow*>(form_.active_control()->peer())) peer->focus();
}

LRESULT FormWindow::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == ink_message() && message != 0) return answer_ink_message(wparam, lparam);
    switch (message) {
        case WM_DPICHANGED:
            // A window that keeps its table's pixels has no layout for another density.
            if (!follows_density_ || lparam == 0) break;
            density_changed(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
            return 0;
        case WM_CLOSE:
            // The close box, Alt+F4 and Close on the system menu: the form decides.
            dispatch([this] { form_.close(); });
            return 0;
        case WM_SIZE:
            if (wparam == SIZE_MINIMIZED) {
                dispatch([this] { form_.native_window_state_changed(plat::WindowState::minimized); });
            } else if (wparam == SIZE_RESTORED || wparam == SIZE_MAXIMIZED) {
                dispatch([this] { form_.native_window_state_changed(plat::WindowState::normal); });
            }
            return 0;
        case WM_ACTIVATE:
            // Like a dialog: the focused control is kept while another window is active.
            if (LOWORD(wparam) == WA_INACTIVE) {
                HWND focused = ::GetFocus();
                if (focused && ::IsChild(hwnd(), focused)) saved_focus_ = focused;
                return 0;
            }
            if (!::IsIconic(hwnd())) {
                if (saved_focus_ && ::IsWindow(saved_focus_) && ::IsWindowEnabled(saved_focus_) &&
                    ::IsWindowVisible(saved_focus_)) {
                    ::SetFocus(saved_focus_);
                } else {
                    focus_first();
                }
            }
            return 0;
        case WM_SETFOCUS:
            if (saved_focus_ && ::IsWindow(saved_focus_) && ::IsWindowEnabled(saved_focus_)) {
                ::SetFocus(saved_focus_);
            } else {
                focus_first();
            }
            return 0;
        default:
            break;
    }
    return Window::handle(message, wparam, lparam);
}

}  // namespace win32::ui
