// Edit and labeled edit: a native edit whose typed characters pass the component's key filter
// first; a labeled edit also has a native static label beside it.
#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <stdexcept>

#include "application.h"
#include "control_window.h"
#include "form_window.h"
#include "handles.h"
#include "system_error.h"
#include "wide_string.h"

namespace win32::ui {

namespace {

constexpr int labeled_edit_label_offset = 100;  // a labeled edit's label id = the edit's id + 100

class EditWindow final : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    // The application frees its forms before the widget set frees their peers, so a peer being
    // destroyed never touches its form or component again.
    ~EditWindow() override
    {
        if (subclassed_ && ::IsWindow(hwnd())) {
            static_cast<void>(::RemoveWindowSubclass(hwnd(), &EditWindow::edit_procedure, 1));  // going anyway
        }
    }

    void lay_out() override
    {
        ControlWindow::lay_out();
        if (!label_) return;
        move_window(label_.get(), form().scale(place().label_bounds));
        set_window_font(label_.get(), form().font());
    }

    void enabled_changed() override
    {
        ControlWindow::enabled_changed();
        if (label_) enable_window(label_.get(), control().effectively_enabled());
    }

    void visible_changed() override
    {
        ControlWindow::visible_changed();
        if (label_) show_child(label_.get(), control().visible());
    }

    void command(WORD notification) override
    {
        if (notification == EN_CHANGE) control().native_text_changed(to_utf8(window_text(hwnd())));
    }

protected:
    void create_window() override
    {
        const plat::ControlDef& def = control().def();
        make_native(WS_EX_CLIENTEDGE, L"EDIT", control().text(),
                    base_style() | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | (def.password ? ES_PASSWORD : 0));
        if (def.max_length > 0) ::SendMessageW(hwnd(), EM_SETLIMITTEXT, static_cast<WPARAM>(def.max_length), 0);
        // Typed characters pass the component's key filter before the edit sees them.
        if (!::SetWindowSubclass(hwnd(), &EditWindow::edit_procedure, 1, reinterpret_cast<DWORD_PTR>(this))) {
            throw_os_error(::GetLastError());
        }
        subclassed_ = true;
        if (def.kind == plat::ControlKind::labeled_edit) {
            label_.reset(make_native_window(
                0, L"STATIC", control().label_caption(), base_style() | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                form().scale(place().label_bounds), place().parent, def.id + labeled_edit_label_offset));
            if (!label_) throw_os_error(::GetLastError());
        }
    }

private:
    LRESULT edit_char(WPARAM wparam, LPARAM lparam)
    {
        if (!control().on_key_press) return ::DefSubclassProc(hwnd(), WM_CHAR, wparam, lparam);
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
        dispatch([this, &key] { control().on_key_press(key); });
        if (key == 0) return 0;  // discarded
        if (key == original) return ::DefSubclassProc(hwnd(), WM_CHAR, wparam, lparam);
        return ::DefSubclassProc(hwnd(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(key)), lparam);
    }

    static LRESULT CALLBACK edit_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                           DWORD_PTR self)
    {
        // Like the window procedure of our own classes, this one lets no exception through.
        try {
            if (message == WM_CHAR) return reinterpret_cast<EditWindow*>(self)->edit_char(wparam, lparam);
            if (message == WM_NCDESTROY) {
                static_cast<void>(::RemoveWindowSubclass(hwnd, &EditWindow::edit_procedure, 1));
                reinterpret_cast<EditWindow*>(self)->subclassed_ = false;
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

    unique_hwnd label_;  // a labeled edit's label
    bool subclassed_ = false;
};

}  // namespace

const ControlKindInfo edit_kind{.make = &make_window_of<EditWindow>, .in_tab_order = true};

}  // namespace win32::ui
