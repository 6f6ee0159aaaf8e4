// Button: a native push button whose click runs the component's OnClick.
#include "control_window.h"

namespace win32::ui {

namespace {

class ButtonWindow final : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    void command(WORD notification) override
    {
        if (notification == BN_CLICKED) dispatch([this] { control().click(); });
    }

protected:
    void create_window() override
    {
        make_native(0, L"BUTTON", control().caption(), base_style() | WS_TABSTOP | BS_PUSHBUTTON);
    }
};

}  // namespace

const ControlKindInfo button_kind{.make = &make_window_of<ButtonWindow>, .in_tab_order = true};

}  // namespace win32::ui
