// The native peer of one component: the window base every kind of control shares, and the table
// that says, per kind, how its window is made and where it stands among its siblings. Each kind's
// own class (its creation, commands and painting) lives in the file of its kind.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "widgets.h"
#include "window.h"

namespace win32::ui {

class FormWindow;

// Where a component's window goes: its parent window and, at the form's design density, its
// bounds and (a labeled edit's) its label's bounds, both in the parent's client area.
struct ControlPlace {
    HWND parent = nullptr;
    plat::Rect bounds{};
    plat::Rect label_bounds{};
};

// The window base of every kind: each kind makes its window and paints it (our own classes) in a
// class of its own, made through make_control_window().
class ControlWindow : public Window, public plat::ControlPeer {
public:
    ControlWindow(FormWindow& form, plat::Control& control, const ControlPlace& place);

    plat::Control& control() const { return control_; }
    FormWindow& form() const { return form_; }
    // Places the control at the form's density and gives it the form's font.
    virtual void lay_out();

    // plat::ControlPeer
    void caption_changed() override;
    void enabled_changed() override;
    void color_changed() override;
    void visible_changed() override;
    void focus() override;

protected:
    // Makes the kind's window at its place (with make_native() or make_own()). Raises EOSError.
    virtual void create_window() = 0;

    const ControlPlace& place() const { return place_; }
    // The window style every control starts from.
    DWORD base_style() const;
    // Makes the control's window at its place: a native control of a system class, or a window
    // of one of our own classes. Raises EOSError on failure.
    void make_native(DWORD ex_style, const wchar_t* window_class, const std::string& text, DWORD style);
    void make_own(DWORD ex_style, const wchar_t* window_class, const std::wstring& text, DWORD style);

    // Our own classes: paints the control's client area (`client`) into `dc`. Paints nothing by default.
    virtual void paint(HDC dc, const RECT& client);
    // Our own classes: paint() covers the whole client area, so the background is never erased first.
    virtual bool paints_background() const { return false; }
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    friend std::unique_ptr<ControlWindow> make_control_window(FormWindow& form, plat::Control& control,
                                                              const ControlPlace& place);
    // Once the window is made: lays it out, shows the component's state and becomes its peer.
    void connect();

    FormWindow& form_;
    plat::Control& control_;
    const ControlPlace place_;  // at the form's design density
};

// Makes the window of a component of any kind and makes it the component's peer.
std::unique_ptr<ControlWindow> make_control_window(FormWindow& form, plat::Control& control, const ControlPlace& place);

// One kind of control as the form sees it.
struct ControlKindInfo {
    // The object of the kind, its window not yet made.
    std::unique_ptr<ControlWindow> (*make)(FormWindow& form, plat::Control& control,
                                           const ControlPlace& place) = nullptr;
    // Our own window class for the kind and its class style; nullptr for a native control.
    const wchar_t* window_class = nullptr;
    UINT class_style = 0;
    // Its table's tab order places its window among its siblings (Windows tabs along the order
    // the windows were made in).
    bool in_tab_order = false;
    // A kind that holds children: where their table bounds start in its window's client area.
    // nullptr for the other kinds.
    POINT (*children_origin)(const plat::ControlDef& def) = nullptr;
};

const ControlKindInfo& kind_info(plat::ControlKind kind);

// ControlKindInfo::make for the class of a kind.
template <typename KindWindow>
std::unique_ptr<ControlWindow> make_window_of(FormWindow& form, plat::Control& control, const ControlPlace& place)
{
    return std::make_unique<KindWindow>(form, control, place);
}

// Registers our own window classes of every kind. Raises EOSError on failure.
void register_control_classes();

// Each defined in the file of its kind.
extern const ControlKindInfo button_kind;
extern const ControlKindInfo edit_kind;  // also a labeled edit
extern const ControlKindInfo label_kind;
extern const ControlKindInfo group_box_kind;
extern const ControlKindInfo panel_kind;
extern const ControlKindInfo image_kind;
extern const ControlKindInfo bevel_kind;

// Calls on a control's windows (a labeled edit has two).
// A native control of a system class at `r` (in the form's pixels), or nullptr.
HWND make_native_window(DWORD ex_style, const wchar_t* window_class, const std::string& text, DWORD style,
                        const plat::Rect& r, HWND parent, int id);
void move_window(HWND hwnd, const plat::Rect& r);
void set_window_font(HWND hwnd, HFONT font);
void show_child(HWND hwnd, bool visible);

}  // namespace win32::ui
