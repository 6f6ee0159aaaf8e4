#include "form_window.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "application.h"
#include "density.h"
#include "system_error.h"
#include "wide_string.h"

namespace win32::ui {

namespace {

constexpr int labeled_edit_label_offset = 100;  // a labeled edit's label id = the edit's id + 100

bool takes_focus(plat::ControlKind kind)
{
    using plat::ControlKind;
    return kind == ControlKind::button || kind == ControlKind::edit || kind == ControlKind::labeled_edit ||
           kind == ControlKind::group_box;
}

std::wstring window_text(HWND hwnd)
{
    const int length = ::GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

void set_text(HWND hwnd, const std::string& text)
{
    if (!::SetWindowTextW(hwnd, to_wide(text).c_str())) throw_os_error(::GetLastError());
}

HWND make_native(DWORD ex_style, const wchar_t* window_class, const std::string& text, DWORD style, const plat::Rect& r,
                 HWND parent, int id)
{
    return ::CreateWindowExW(ex_style, window_class, to_wide(text).c_str(), style, r.left, r.top, r.width, r.height,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                             nullptr);
}

// Runs a handler of the program the way the message loop does: its exceptions end in the
// default exception dialog.
void dispatch(const std::function<void()>& handler)
{
    if (plat::has_application()) {
        plat::application().dispatch(handler);
    } else {
        handler();
    }
}

// Enabling returns the previous state, not a success flag: there is nothing to check.
void enable(HWND hwnd, bool enabled) { static_cast<void>(::EnableWindow(hwnd, enabled ? TRUE : FALSE)); }
void show_child(HWND hwnd, bool visible) { static_cast<void>(::ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE)); }

void move(HWND hwnd, const plat::Rect& r)
{
    if (!::SetWindowPos(hwnd, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE)) {
        throw_os_error(::GetLastError());
    }
}

void set_font(HWND hwnd, HFONT font) { ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

UINT measure_text_message()
{
    static const UINT message = ::RegisterWindowMessageW(measure_text_message_name);
    return message;
}

// The answer to the measuring message: the window's text as it shows it (a masked edit shows its
// password character), in its font, wrapped at `wrap_width` when that is not 0.
LRESULT measure_text(HWND target, int wrap_width)
{
    if (!::IsWindow(target) || ::GetWindowThreadProcessId(target, nullptr) != ::GetCurrentThreadId()) return 0;
    std::wstring text = window_text(target);
    wchar_t window_class[16] = L"";
    const bool edit = ::GetClassNameW(target, window_class, 16) > 0 && ::lstrcmpiW(window_class, L"Edit") == 0;
    if (const auto mask = edit ? static_cast<wchar_t>(::SendMessageW(target, EM_GETPASSWORDCHAR, 0, 0)) : L'\0';
        mask != L'\0') {
        text.assign(text.size(), mask);
    }
    if (text.empty()) return 0;
    auto font = reinterpret_cast<HFONT>(::SendMessageW(target, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    HDC dc = ::GetDC(target);
    if (!dc) return 0;
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT r{0, 0, wrap_width, 0};
    // None of the programs' texts carries a mnemonic.
    ::DrawTextW(dc, text.c_str(), -1, &r,
                DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT | (wrap_width > 0 ? DT_WORDBREAK : 0));
    ::SelectObject(dc, old);
    ::ReleaseDC(target, dc);
    return MAKELRESULT(std::min<LONG>(r.right, 0xFFFF), std::min<LONG>(r.bottom, 0xFFFF));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Components

ControlWindow::ControlWindow(FormWindow& form, plat::Control& control, HWND parent, plat::Rect bounds,
                             plat::Rect label_bounds)
    : form_(form), control_(control), bounds_(bounds), label_bounds_(label_bounds)
{
    using plat::ControlKind;
    const plat::ControlDef& def = control.def();
    // Made at their place; lay_out() gives them their font.
    bounds = form.scale(bounds);
    label_bounds = form.scale(label_bounds);
    const DWORD base = WS_CHILD | WS_CLIPSIBLINGS | (control.visible() ? WS_VISIBLE : 0);
    const int id = def.id;
    switch (def.kind) {
        case ControlKind::button:
            attach(make_native(0, L"BUTTON", control.caption(), base | WS_TABSTOP | BS_PUSHBUTTON, bounds, parent, id));
            break;
        case ControlKind::edit:
        case ControlKind::labeled_edit: {
            const DWORD style = base | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | (def.password ? ES_PASSWORD : 0);
            attach(make_native(WS_EX_CLIENTEDGE, L"EDIT", control.text(), style, bounds, parent, id));
            if (def.max_length > 0) ::SendMessageW(hwnd(), EM_SETLIMITTEXT, static_cast<WPARAM>(def.max_length), 0);
            // Typed characters pass the component's key filter before the edit sees them.
            if (!::SetWindowSubclass(hwnd(), &ControlWindow::edit_procedure, 1, reinterpret_cast<DWORD_PTR>(this))) {
                throw_os_error(::GetLastError());
            }
            subclassed_ = true;
            if (def.kind == ControlKind::labeled_edit) {
                label_.reset(make_native(0, L"STATIC", control.label_caption(), base | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                                         label_bounds, parent, id + labeled_edit_label_offset));
                if (!label_) throw_os_error(::GetLastError());
            }
            break;
        }
        case ControlKind::label:
            attach(make_native(0, L"STATIC", control.caption(), base | SS_LEFTNOWORDWRAP | SS_NOPREFIX, bounds, parent,
                               id));
            break;
        case ControlKind::group_box:
            create(WS_EX_CONTROLPARENT, group_box_class, to_wide(control.caption()), base | WS_CLIPCHILDREN,
                   bounds.left, bounds.top, bounds.width, bounds.height, parent, id);
            break;
        case ControlKind::panel:
            create(0, panel_class, L"", base, bounds.left, bounds.top, bounds.width, bounds.height, parent, id);
            break;
        case ControlKind::image:
            if (def.image && *def.image) {
                try {
                    picture_ = load_picture_resource(to_wide(def.image).c_str(), ::GetSysColor(COLOR_BTNFACE));
                } catch (const std::exception& e) {
                    // The window still works without its picture; the person is told why.
                    if (plat::has_application()) plat::application().handle_exception(e);
                }
            }
            create(0, image_class, L"", base, bounds.left, bounds.top, bounds.width, bounds.height, parent, id);
            break;
        case ControlKind::bevel:
            create(0, bevel_class, L"", base, bounds.left, bounds.top, bounds.width, bounds.height, parent, id);
            break;
    }
    lay_out();
    if (!control.effectively_enabled()) enabled_changed();
    control.attach_peer(this);
}

// The application frees its forms before the widget set frees their peers, so a peer being
// destroyed never touches its form or component again.
ControlWindow::~ControlWindow()
{
    if (subclassed_ && ::IsWindow(hwnd())) {
        static_cast<void>(::RemoveWindowSubclass(hwnd(), &ControlWindow::edit_procedure, 1));  // going anyway
    }
}

void ControlWindow::lay_out()
{
    move(hwnd(), form_.scale(bounds_));
    set_font(hwnd(), form_.font());
    if (label_) {
        move(label_.get(), form_.scale(label_bounds_));
        set_font(label_.get(), form_.font());
    }
    if (control_.kind() == plat::ControlKind::label) size_label_to_text();
    // Our own group box draws its caption in the form's font.
    if (control_.kind() == plat::ControlKind::group_box) ::InvalidateRect(hwnd(), nullptr, TRUE);
}

void ControlWindow::size_label_to_text()
{
    // Labels size themselves to their text and never wrap; each line break starts a new line.
    HDC dc = ::GetDC(hwnd());
    if (!dc) throw_os_error(::GetLastError());
    HGDIOBJ old = ::SelectObject(dc, form_.font());
    std::wstring text = to_wide(control_.caption());
    RECT r{0, 0, 0, 0};
    if (text.empty()) text = L" ";  // an empty label keeps the height of one line
    ::DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd(), dc);
    if (control_.caption().empty()) r.right = 0;
    if (!::SetWindowPos(hwnd(), nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        throw_os_error(::GetLastError());
    }
}

void ControlWindow::caption_changed()
{
    set_text(hwnd(), control_.caption());
    if (control_.kind() == plat::ControlKind::label) size_label_to_text();
}

void ControlWindow::enabled_changed()
{
    const bool enabled = control_.effectively_enabled();
    enable(hwnd(), enabled);
    if (label_) enable(label_.get(), enabled);
    if (control_.kind() == plat::ControlKind::group_box) ::InvalidateRect(hwnd(), nullptr, TRUE);
}

void ControlWindow::color_changed() { ::InvalidateRect(hwnd(), nullptr, TRUE); }

void ControlWindow::visible_changed()
{
    show_child(hwnd(), control_.visible());
    if (label_) show_child(label_.get(), control_.visible());
}

void ControlWindow::focus()
{
    // SetFocus answers the window that had the focus before (possibly none), not success.
    static_cast<void>(::SetFocus(hwnd()));
}

void ControlWindow::command(WORD notification)
{
    switch (control_.kind()) {
        case plat::ControlKind::button:
            if (notification == BN_CLICKED) dispatch([this] { control_.click(); });
            break;
        case plat::ControlKind::edit:
        case plat::ControlKind::labeled_edit:
            if (notification == EN_CHANGE) control_.native_text_changed(to_utf8(window_text(hwnd())));
            break;
        default:
            break;
    }
}

LRESULT ControlWindow::edit_char(WPARAM wparam, LPARAM lparam)
{
    if (!control_.on_key_press) return ::DefSubclassProc(hwnd(), WM_CHAR, wparam, lparam);
    // The handler sees one 8-bit character: ASCII as it is, anything else as the first byte of
    // its UTF-8 form (which no filter mistakes for a digit or a control character).
    const wchar_t typed = static_cast<wchar_t>(wparam);
    char key = '?';
    if (typed < 0x80) {
        key = static_cast<char>(typed);
    } else {
        const std::string utf8 = to_utf8(std::wstring_view(&typed, 1));
        if (!utf8.empty()) key = utf8.front();
    }
    const char original = key;
    dispatch([this, &key] { control_.on_key_press(key); });
    if (key == 0) return 0;  // discarded
    if (key == original) return ::DefSubclassProc(hwnd(), WM_CHAR, wparam, lparam);
    return ::DefSubclassProc(hwnd(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(key)), lparam);
}

LRESULT CALLBACK ControlWindow::edit_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                               DWORD_PTR self)
{
    // Like the window procedure of our own classes, this one lets no exception through.
    try {
        if (message == WM_CHAR) return reinterpret_cast<ControlWindow*>(self)->edit_char(wparam, lparam);
        if (message == WM_NCDESTROY) {
            static_cast<void>(::RemoveWindowSubclass(hwnd, &ControlWindow::edit_procedure, 1));
            reinterpret_cast<ControlWindow*>(self)->subclassed_ = false;
        }
    } catch (const std::exception& e) {
        if (plat::has_application()) plat::application().handle_exception(e);
        return 0;
    } catch (...) {
        if (plat::has_application()) plat::application().handle_exception(std::runtime_error("Unknown exception"));
        return 0;
    }
    return ::DefSubclassProc(hwnd, message, wparam, lparam);
}

void ControlWindow::paint_group(HDC dc, const RECT& client)
{
    HGDIOBJ old = ::SelectObject(dc, form_.font());
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    RECT frame = client;
    frame.top = tm.tmHeight / 2;
    ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::wstring caption = window_text(hwnd());
    if (!caption.empty()) {
        const std::wstring padded = L" " + caption + L" ";
        const int indent = ::MulDiv(6, form_.dpi(), default_dpi);
        RECT text_rect{indent, 0, client.right - indent, tm.tmHeight};
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        ::SetTextColor(dc, ::GetSysColor(control_.effectively_enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        ::DrawTextW(dc, padded.c_str(), -1, &text_rect, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_END_ELLIPSIS);
    }
    ::SelectObject(dc, old);
}

LRESULT ControlWindow::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    using plat::ControlKind;
    switch (message) {
        case WM_ERASEBKGND:
            // Panels and images cover their whole area when they paint.
            if (control_.kind() == ControlKind::panel || control_.kind() == ControlKind::image) return 1;
            break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd(), &ps);
            if (!dc) break;
            RECT client;
            ::GetClientRect(hwnd(), &client);
            switch (control_.kind()) {
                case ControlKind::panel: {
                    const plat::Color color = control_.color();
                    if (color == plat::clDefault) {
                        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
                    } else {
                        HBRUSH brush = ::CreateSolidBrush(static_cast<COLORREF>(color & 0x00FFFFFF));
                        ::FillRect(dc, &client, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
                        if (brush) ::DeleteObject(brush);
                    }
                    break;
                }
                case ControlKind::image: {
                    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
                    if (picture_.bitmap) {
                        // Drawn at its own size from the top left corner, never stretched.
                        HDC memory = ::CreateCompatibleDC(dc);
                        if (memory) {
                            HGDIOBJ old = ::SelectObject(memory, picture_.bitmap.get());
                            ::BitBlt(dc, 0, 0, picture_.width, picture_.height, memory, 0, 0, SRCCOPY);
                            ::SelectObject(memory, old);
                            ::DeleteDC(memory);
                        }
                    }
                    break;
                }
                case ControlKind::bevel:
                    ::DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT);
                    break;
                case ControlKind::group_box:
                    paint_group(dc, client);
                    break;
                default:
                    break;
            }
            ::EndPaint(hwnd(), &ps);
            return 0;
        }
        case WM_GETFONT:
            // Our own controls draw in the form's font (a group box its caption).
            return reinterpret_cast<LRESULT>(form_.font());
        case WM_SETFONT:
            return 0;
        case WM_SETTEXT:
            if (control_.kind() == ControlKind::group_box) {
                const LRESULT result = Window::handle(message, wparam, lparam);
                ::InvalidateRect(hwnd(), nullptr, TRUE);
                return result;
            }
            break;
        default:
            break;
    }
    return Window::handle(message, wparam, lparam);
}

// ---------------------------------------------------------------------------------------------
// Forms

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
    const RECT frame =
        window_rect_for_client(scale(def.client_width), scale(def.client_height), style_, ex_style_, window_dpi(hwnd()));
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
        return takes_focus(c->kind()) && c->def().tab_order >= 0 ? c->def().tab_order : INT_MAX;
    };
    std::stable_sort(children.begin(), children.end(),
                     [&key](const plat::Control* a, const plat::Control* b) { return key(a) < key(b); });

    // A group box's children sit in its client area: inset by the frame left, right and at the
    // bottom, and below the caption at the top.
    int inset_x = 0, inset_y = 0;
    if (parent && parent->kind() == plat::ControlKind::group_box && parent->def().client.width > 0) {
        const plat::ControlDef& g = parent->def();
        inset_x = (g.bounds.width - g.client.width) / 2;
        inset_y = g.bounds.height - g.client.height - inset_x;
    }
    auto inset = [inset_x, inset_y](const plat::Rect& r) {
        return plat::Rect{inset_x + r.left, inset_y + r.top, r.width, r.height};
    };
    for (plat::Control* child : children) {
        const plat::ControlDef& def = child->def();
        controls_.push_back(
            std::make_unique<ControlWindow>(*this, *child, parent_hwnd, inset(def.bounds), inset(def.label_bounds)));
        if (child->kind() == plat::ControlKind::group_box) create_children(child, controls_.back()->hwnd());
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
        if (control.kind() == plat::ControlKind::group_box || !takes_focus(control.kind())) continue;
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
        if (::IsWindow(w)) enable(w, true);
    }
    disabled_for_modal_.clear();
}

void FormWindow::caption_changed() { set_text(hwnd(), form_.caption()); }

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
    if (message == measure_text_message() && message != 0) {
        return measure_text(reinterpret_cast<HWND>(wparam), static_cast<int>(lparam));
    }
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
