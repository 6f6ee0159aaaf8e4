// The native peers of a form and its components: one top-level window per form, one child
// window per component (a native button, edit or static, or a window of our own classes for
// group boxes, panels, images and bevels), made from the form's component table.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "handles.h"
#include "picture.h"
#include "widgets.h"
#include "window.h"

namespace win32::ui {

// What every form of the program shares.
struct UiContext {
    bool scaled = false;  // the application scales forms laid out at another density
    // The window of the application's main form, once it exists.
    HWND main_window = nullptr;
};

// The message a test sends to a form window of a program to have the text of one of that
// program's windows measured in the window's own font (a font belongs to its process, so another
// process cannot measure with it). wparam: the window; lparam: the width to wrap the text at, 0
// for no wrapping. Answers MAKELRESULT(width, height) of the text as drawn, 0 for a window of
// another thread or without text.
const wchar_t* const measure_text_message_name = L"BrkMeasureText";

class FormWindow;

class ControlWindow final : public Window, public plat::ControlPeer {
public:
    // bounds and label_bounds: in the parent's client area, at the form's design density.
    ControlWindow(FormWindow& form, plat::Control& control, HWND parent, plat::Rect bounds, plat::Rect label_bounds);
    ~ControlWindow() override;

    plat::Control& control() const { return control_; }
    HWND label() const { return label_.get(); }
    // Places the control (and a label) at the form's density and gives it the form's font.
    void lay_out();

    // plat::ControlPeer
    void caption_changed() override;
    void enabled_changed() override;
    void color_changed() override;
    void visible_changed() override;
    void focus() override;

    void command(WORD notification) override;

protected:
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    static LRESULT CALLBACK edit_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                           DWORD_PTR self);
    LRESULT edit_char(WPARAM wparam, LPARAM lparam);
    void size_label_to_text();
    void paint_group(HDC dc, const RECT& client);

    FormWindow& form_;
    plat::Control& control_;
    plat::Rect bounds_, label_bounds_;  // at the form's design density
    unique_hwnd label_;                 // a labeled edit's label
    Picture picture_;
    bool subclassed_ = false;
};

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
