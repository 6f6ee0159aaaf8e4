// The native peer of a form: one top-level window per form, with one child window per
// component (control_window.h), made from the form's component table.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "control_window.h"
#include "handles.h"
#include "widgets.h"
#include "window.h"

namespace win32::ui {

// What every form of the program shares.
struct UiContext {
    bool scaled = false;  // the application scales forms laid out at another density
    // The window of the application's main form, once it exists.
    HWND main_window = nullptr;
};

// Registers the window classes of forms (with the program's icon) and of our own controls.
// Raises EOSError on failure.
void register_window_classes(HICON big_icon, HICON small_icon);

class FormWindow final : public Window, public plat::FormPeer {
public:
    FormWindow(plat::Form& form, UiContext& context, HWND owner);
    ~FormWindow() override;

    plat::Form& form() const { return form_; }
    UiContext& context() const { return context_; }
    // The density the window is laid out for, and its UI font, made for that density.
    int dpi() const { return dpi_; }
    HFONT font() const { return font_.get(); }
    // A length or place of the form's table in the window's pixels.
    int scale(int design) const;
    plat::Rect scale(const plat::Rect& design) const;

    // Positions (first time, or centred ones every time) and shows the window.
    void show();
    void hide();
    // While shown modally: the windows disabled for it, enabled again when it hides.
    void begin_modal(std::vector<HWND> disabled) { disabled_for_modal_ = std::move(disabled); }
    void end_modal();

    // plat::FormPeer
    void caption_changed() override;
    void visible_changed() override;
    void window_state_changed() override;
    void active_control_changed() override;

protected:
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    void create_children(const plat::Control* parent, HWND parent_hwnd);
    // Makes the font for `dpi` and lays every control out at that density.
    void lay_out(int dpi);
    void density_changed(int dpi, const RECT& suggested);
    void place();
    void focus_first();

    plat::Form& form_;
    UiContext& context_;
    // A form laid out at a design density and scaled follows the density of its monitor; any
    // other keeps its table's pixels.
    bool follows_density_ = false;
    int dpi_ = 96;
    unique_hfont font_;
    DWORD style_ = 0, ex_style_ = 0;
    bool placed_ = false;
    HWND saved_focus_ = nullptr;
    std::vector<std::unique_ptr<ControlWindow>> controls_;
    std::vector<HWND> disabled_for_modal_;
};

}  // namespace win32::ui
