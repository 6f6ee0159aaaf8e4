/*
 * Keeps the program-side state of forms and their controls, and forwards each change to the
 * attached peer, when there is one, through its *_changed calls. Setters compare with the stored
 * value first, so setting the same value again notifies nothing. A form builds its controls in the
 * order given. Showing, hiding and modal runs also go through the application's widgets when an
 * application exists.
 */
#include "widgets.h"

#include <stdexcept>

#include "application.h"

namespace plat {

Control::Control(Form& form, const ControlDef& def, Control* parent)
    : form_(form), def_(def), name_(def.name), parent_(parent), color_(def.color)
{
    // For the edit kinds, the caption holds the typed text, so a labeled edit's definition caption
    // goes to its label.
    if (def.kind == ControlKind::labeled_edit) {
        label_caption_ = def.caption;  // the edit itself starts empty
    } else if (def.kind != ControlKind::edit) {
        caption_ = def.caption;
    }
    // Registering with the parent lets a change to the parent's enabled flag reach this control's
    // peer.
    if (parent_) parent_->children_.push_back(this);
}

void Control::set_caption(const std::string& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    if (peer_) peer_->caption_changed();
}

void Control::set_enabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Descendants are notified too, because their effective state depends on every ancestor even
    // when their own flag is unchanged.
    notify_enabled_tree();
}

void Control::notify_enabled_tree()
{
    if (peer_) peer_->enabled_changed();
    for (Control* child : children_) child->notify_enabled_tree();
}

bool Control::effectively_enabled() const
{
    for (const Control* c = this; c; c = c->parent_) {
        if (!c->enabled_) return false;
    }
    return true;
}

void Control::set_visible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    if (peer_) peer_->visible_changed();
}

void Control::set_color(Color color)
{
    if (color == color_) return;
    color_ = color;
    if (peer_) peer_->color_changed();
}

void Control::click()
{
    // A control disabled directly or through any ancestor, or a hidden one, ignores clicks.
    if (!effectively_enabled() || !visible_) return;
    if (on_click) on_click();
}

void Control::key_press(char key)
{
    if (def_.kind != ControlKind::edit && def_.kind != ControlKind::labeled_edit) return;
    if (!effectively_enabled()) return;
    if (on_key_press) on_key_press(key);
    // A key of 0 changes nothing and 8 removes the last byte. Other bytes below 32 are ignored,
    // and a positive max_length caps the text length in bytes.
    if (key == 0) return;
    std::string text = caption_;
    if (key == 8) {
        if (!text.empty()) text.pop_back();
    } else if (static_cast<unsigned char>(key) < 32) {
        return;
    } else if (def_.max_length > 0 && static_cast<int>(text.size()) >= def_.max_length) {
        return;
    } else {
        text += key;
    }
    set_caption(text);
}

Form::Form(const FormDef& def, std::span<const ControlDef> controls) : def_(def), caption_(def.caption)
{
    for (const ControlDef& cd : controls) {
        Control* parent = nullptr;
        // Parents are looked up among the controls built so far, so a parent must come earlier in
        // `controls`. An unknown name makes control() throw out_of_range.
        if (cd.parent && *cd.parent) parent = &control(cd.parent);
        controls_.push_back(std::make_unique<Control>(*this, cd, parent));
    }
}

Form::~Form() = default;

void Form::set_caption(const std::string& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    if (peer_) peer_->caption_changed();
}

Control* Form::find(const std::string& name) const
{
    for (const auto& c : controls_) {
        if (c->name() == name) return c.get();
    }
    return nullptr;
}

Control& Form::control(const std::string& name) const
{
    Control* c = find(name);
    if (!c) throw std::out_of_range("no component " + name + " on form " + def_.name);
    return *c;
}

Control* Form::find_id(int id) const
{
    for (const auto& c : controls_) {
        if (c->id() == id) return c.get();
    }
    return nullptr;
}

void Form::set_visible(bool visible)
{
    if (visible) {
        show();
    } else {
        hide();
    }
}

void Form::show()
{
    if (visible_) return;
    visible_ = true;
    if (has_application()) application().widgets().show_form(*this);
    if (peer_) peer_->visible_changed();
    if (on_show) on_show();
}

void Form::hide()
{
    if (!visible_) return;
    visible_ = false;
    if (peer_) peer_->visible_changed();
    if (has_application()) application().widgets().hide_form(*this);
}

void Form::show_modal()
{
    if (!has_application()) return;
    Application& app = application();
    // visible_ is set here directly, not through show(). It is cleared after the application's
    // show_modal returns, and no visible_changed is sent for that clearing.
    visible_ = true;
    if (peer_) peer_->visible_changed();
    if (on_show) on_show();
    app.widgets().show_modal(*this);
    visible_ = false;
}

void Form::close()
{
    const bool is_main = has_application() && application().main_form() == this;
    // The main form defaults to free and any other form to hide. on_close may change the action,
    // and only free on the main form reports the closing to the application.
    CloseAction action = is_main ? CloseAction::free : CloseAction::hide;
    if (on_close) on_close(action);
    switch (action) {
        case CloseAction::none:
            break;
        case CloseAction::minimize:
            set_window_state(WindowState::minimized);
            break;
        case CloseAction::hide:
            hide();
            break;
        case CloseAction::free:
            hide();
            if (is_main) application().main_form_closed();
            break;
    }
}

void Form::set_window_state(WindowState state)
{
    if (state == window_state_) return;
    window_state_ = state;
    if (peer_) peer_->window_state_changed();
    if (on_window_state_change) on_window_state_change();
}

// The native window already has this state, so only the stored state and the handler are updated,
// with no call back to the peer.
void Form::native_window_state_changed(WindowState state)
{
    if (state == window_state_) return;
    window_state_ = state;
    if (on_window_state_change) on_window_state_change();
}

void Form::set_active_control(Control* control)
{
    active_control_ = control;
    if (peer_) peer_->active_control_changed();
}

}  // namespace plat
