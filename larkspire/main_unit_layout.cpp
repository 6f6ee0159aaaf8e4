// The layout of the window: the component table of its form resource, in screen pixels.
#include <array>

#include "main_unit.h"

namespace main_unit {

using plat::ControlKind;

// Handed with the control table to plat::Form by the Tmain constructor. Because the position is
// designed, the window opens at left 503, top 165. Its 318 by 175 client area holds every
// control's bounds: the farthest right is the group box at 16 + 282 = 298, and the lowest are the
// two start buttons at 136 + 25 = 161.
const plat::FormDef tmain_form = {
    .name = "main",
    .caption = "Kestrane FileZilla Controller",
    .client_width = 318,
    .client_height = 175,
    .design_ppi = 0,
    .border = plat::BorderStyle::single,
    .minimize_box = true,
    .position = plat::Position::designed,
    .left = 503,
    .top = 165,
};

namespace {
// clang-format off
const std::array<plat::ControlDef, 10> tmain_controls = {{
    {.name = "GB_config_user", .kind = ControlKind::group_box, .caption = "Pre-configured User", .bounds = {16, 14, 282, 73}, .tab_order = 0, .id = 2001, .client = {278, 55}},
    {.name = "LB_set_user_name", .kind = ControlKind::labeled_edit, .parent = "GB_config_user", .caption = "Change user name", .bounds = {8, 24, 128, 23}, .tab_order = 0, .id = 2002, .label_bounds = {8, 6, 128, 15}},
    // A password shown in the clear is a secret shown: the edit masks what it holds.
    {.name = "LB_set_user_password", .kind = ControlKind::labeled_edit, .parent = "GB_config_user", .caption = "Change user password", .bounds = {144, 24, 128, 23}, .tab_order = 1, .id = 2003, .label_bounds = {144, 6, 128, 15}, .password = true},
    {.name = "Btn_fz_start_stop", .kind = ControlKind::button, .caption = "Start FZ Server", .bounds = {161, 136, 104, 25}, .tab_order = 1, .id = 2004},
    {.name = "Btn_fzi_start_stop", .kind = ControlKind::button, .caption = "Start Interface", .bounds = {24, 136, 104, 25}, .tab_order = 2, .id = 2005},
    {.name = "Btn_save_user", .kind = ControlKind::button, .caption = "Save changes", .bounds = {161, 96, 104, 25}, .tab_order = 3, .id = 2006},
    {.name = "Label1", .kind = ControlKind::label, .caption = "Change port", .bounds = {24, 101, 66, 15}, .id = 2007},
    {.name = "Ed_port", .kind = ControlKind::edit, .bounds = {104, 98, 48, 23}, .tab_order = 4, .id = 2008, .max_length = 5},
    {.name = "Panel_fz_start_stop_indicator", .kind = ControlKind::panel, .bounds = {273, 142, 15, 15}, .tab_order = 5, .id = 2009},
    {.name = "Panel_fzi_start_stop_indicator", .kind = ControlKind::panel, .bounds = {136, 141, 15, 15}, .tab_order = 6, .id = 2010},
}};
// clang-format on
}  // namespace

// The base class is built from tmain_controls before these initializers run, so control() can look
// each field up by the exact name its table entry gives. The initializers follow the fields'
// declaration order. A control renamed in the table must be renamed here too.
Tmain::Tmain()
    : plat::Form(tmain_form, tmain_controls),
      Btn_save_user(&control("Btn_save_user")),
      Btn_fz_start_stop(&control("Btn_fz_start_stop")),
      Btn_fzi_start_stop(&control("Btn_fzi_start_stop")),
      Ed_port(&control("Ed_port")),
      GB_config_user(&control("GB_config_user")),
      Label1(&control("Label1")),
      LB_set_user_name(&control("LB_set_user_name")),
      LB_set_user_password(&control("LB_set_user_password")),
      Panel_fz_start_stop_indicator(&control("Panel_fz_start_stop_indicator")),
      Panel_fzi_start_stop_indicator(&control("Panel_fzi_start_stop_indicator"))
{
    // The event bindings of the form resource.
    on_create = [this] { FormCreate(); };
    // Each binding captures this and forwards to the handler of the same name.
    on_show = [this] { FormShow(); };
    on_window_state_change = [this] { FormWindowStateChange(); };
    // Only the port edit has a key binding. The key is passed by reference, so Ed_portKeyPress can
    // rewrite the character before the caller goes on with it.
    Ed_port->on_key_press = [this](char& key) { Ed_portKeyPress(key); };
    Btn_fz_start_stop->on_click = [this] { Btn_fz_start_stopClick(); };
    Btn_fzi_start_stop->on_click = [this] { Btn_fzi_start_stopClick(); };
    Btn_save_user->on_click = [this] { Btn_save_userClick(); };
}

}  // namespace main_unit
