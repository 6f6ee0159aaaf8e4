// The widget layer: forms and their components. A component holds its property values itself;
// when the native side has made a control for it (its peer), every property change is pushed
// to that control, and the control's events call the component's handlers. Without a peer the
// same form works headless, which is how the programs' logic is tested.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace plat {

using Color = std::uint32_t;  // $00BBGGRR
constexpr Color clLime = 0x00FF00;
constexpr Color clRed = 0x0000FF;
constexpr Color clGray = 0x808080;
constexpr Color clDefault = 0x20000000;  // the control's own face colour

enum class ControlKind { button, panel, group_box, label, edit, labeled_edit, image, bevel };

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

struct Extent {
    int width = 0, height = 0;
    bool operator==(const Extent&) const = default;
};

// One row of a form's component table, at the form's design pixels per inch.
struct ControlDef {
    const char* name = "";
    ControlKind kind = ControlKind::button;
    const char* parent = "";   // name of the parent component; "" for the form itself
    const char* caption = "";  // caption; text of an edit; label caption of a labeled edit
    Rect bounds{};             // relative to the parent's client area
    int tab_order = -1;        // within the parent; -1: takes no focus
    int id = 0;                // stable control id (README lists them)
    Extent client{};           // group box: size of its client area (children are placed in it)
    Rect label_bounds{};       // labeled edit: its label, relative to the same parent
    Color color = clDefault;   // panel colour
    int max_length = 0;        // edits: 0 = no limit
    bool password = false;     // edits: mask what is typed
    const char* image = "";    // image: resource name of its PNG picture
};

class Form;

// The native side of a component.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void caption_changed() = 0;
    virtual void enabled_changed() = 0;  // also called when a parent's enabled state changes
    virtual void color_changed() = 0;
    virtual void visible_changed() = 0;
    virtual void focus() = 0;
};

class Control {
public:
    Control(Form& form, const ControlDef& def, Control* parent);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const ControlDef& def() const { return def_; }
    const std::string& name() const { return name_; }
    ControlKind kind() const { return def_.kind; }
    int id() const { return def_.id; }
    Control* parent() const { return parent_; }
    Form& form() const { return form_; }

    // Caption of a button, group box, label; Text of an edit or labeled edit.
    const std::string& caption() const { return caption_; }
    void set_caption(const std::string& caption);
    const std::string& text() const { return caption_; }
    void set_text(const std::string& text) { set_caption(text); }
    // A labeled edit's label.
    const std::string& label_caption() const { return label_caption_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled itself and every parent enabled: what a person can use.
    bool effectively_enabled() const;
    bool visible() const { return visible_; }
    void set_visible(bool visible);
    Color color() const { return color_; }
    void set_color(Color color);
    int max_length() const { return def_.max_length; }

    std::function<void()> on_click;
    std::function<void(char& key)> on_key_press;

    // What a person's actions do. A click reaches on_click only while the control can be used.
    void click();
    // An edit: on_key_press may change the key; a key changed to 0 is discarded, backspace (8)
    // removes the last character, other control characters insert nothing, and printable ones
    // are appended while the text is shorter than max_length.
    void key_press(char key);
    // The native edit's text was changed by the person.
    void native_text_changed(const std::string& text) { caption_ = text; }

    void attach_peer(ControlPeer* peer) { peer_ = peer; }
    ControlPeer* peer() const { return peer_; }
    const std::vector<Control*>& children() const { return children_; }

private:
    void notify_enabled_tree();

    Form& form_;
    ControlDef def_;
    std::string name_;
    Control* parent_;
    std::vector<Control*> children_;
    std::string caption_;
    std::string label_caption_;
    bool enabled_ = true;
    bool visible_ = true;
    Color color_;
    ControlPeer* peer_ = nullptr;
};

enum class BorderStyle { dialog, single };
enum class Position { designed, screen_center, owner_form_center };
enum class WindowState { normal, minimized };
enum class CloseAction { none, hide, free, minimize };
enum class ShowInTaskBar { by_default, never };

struct FormDef {
    const char* name = "";
    const char* caption = "";
    int client_width = 0;
    int client_height = 0;
    int design_ppi = 0;  // 0: laid out in screen pixels, never scaled
    BorderStyle border = BorderStyle::single;
    bool minimize_box = false;
    Position position = Position::designed;
    int left = 0, top = 0;  // for Position::designed
};

class FormPeer {
public:
    virtual ~FormPeer() = default;
    virtual void caption_changed() = 0;
    virtual void visible_changed() = 0;
    virtual void window_state_changed() = 0;
    virtual void active_control_changed() = 0;
};

class Form {
public:
    Form(const FormDef& def, std::span<const ControlDef> controls);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const FormDef& def() const { return def_; }
    const std::string& caption() const { return caption_; }
    void set_caption(const std::string& caption);

    // The component of that name; raises std::out_of_range when there is none.
    Control& control(const std::string& name) const;
    Control* find(const std::string& name) const;
    Control* find_id(int id) const;
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    bool visible() const { return visible_; }
    void set_visible(bool visible);
    ShowInTaskBar show_in_taskbar() const { return show_in_taskbar_; }
    void set_show_in_taskbar(ShowInTaskBar value) { show_in_taskbar_ = value; }
    WindowState window_state() const { return window_state_; }
    void set_window_state(WindowState state);
    Control* active_control() const { return active_control_; }
    void set_active_control(Control* control);

    std::function<void()> on_create;
    std::function<void()> on_show;
    std::function<void()> on_window_state_change;
    std::function<void(CloseAction& action)> on_close;

    // Makes the form visible; on_show runs each time it turns from hidden to visible.
    void show();
    void hide();
    // Shows the form modally and returns when it has been closed (hidden) again.
    void show_modal();
    // A close request: on_close with the default action (free for the main form, which ends
    // the application; hide for the others); the handler may change the action.
    void close();

    // From the native side: the window was minimised or restored.
    void native_window_state_changed(WindowState state);

    void attach_peer(FormPeer* peer) { peer_ = peer; }
    FormPeer* peer() const { return peer_; }

private:
    FormDef def_;
    std::string caption_;
    std::vector<std::unique_ptr<Control>> controls_;
    bool visible_ = false;
    ShowInTaskBar show_in_taskbar_ = ShowInTaskBar::by_default;
    WindowState window_state_ = WindowState::normal;
    Control* active_control_ = nullptr;
    FormPeer* peer_ = nullptr;
};

}  // namespace plat
