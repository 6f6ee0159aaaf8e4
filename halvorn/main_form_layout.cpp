// The layout of the main window: the component table of its form resource.
#include <array>

#include "main_form.h"

using plat::ControlKind;

// Sizes and positions are in pixels at the 120 per inch set here. With the application's scaling
// on, a 96-per-inch screen gets a client area of about 354 by 228 pixels (442 × 96 / 120 and 285 ×
// 96 / 120).
const plat::FormDef tmain_form = {
    .name = "Main",
    .caption = "Brackwell Service",
    .client_width = 442,
    .client_height = 285,
    .design_ppi = 120,
    .border = plat::BorderStyle::dialog,
    .minimize_box = false,
    .position = plat::Position::screen_center,
    .left = 545,
    .top = 178,
};

namespace {
// Every indicator panel starts with this colour until FormCreate's refresh of the service panel
// redraws them from the service state.
constexpr plat::Color red = plat::clRed;

// clang-format off
const std::array<plat::ControlDef, 15> tmain_controls = {{
    {.name = "GB_apache", .kind = ControlKind::group_box, .caption = "Apache service", .bounds = {10, 110, 419, 71}, .tab_order = 0, .id = 1001, .client = {415, 46}},
    {.name = "Btn_apache_install_uninstall", .kind = ControlKind::button, .parent = "GB_apache", .caption = "Install service", .bounds = {12, 8, 150, 31}, .tab_order = 0, .id = 1002},
    {.name = "P_apache_install_indicator", .kind = ControlKind::panel, .parent = "GB_apache", .bounds = {166, 11, 22, 22}, .tab_order = 2, .id = 1003, .color = red},
    {.name = "Btn_apache_start_stop", .kind = ControlKind::button, .parent = "GB_apache", .caption = "Run service", .bounds = {226, 8, 150, 31}, .tab_order = 1, .id = 1004},
    {.name = "P_apache_start_indicator", .kind = ControlKind::panel, .parent = "GB_apache", .bounds = {381, 11, 22, 22}, .tab_order = 3, .id = 1005, .color = red},
    {.name = "GB_mysql", .kind = ControlKind::group_box, .caption = "MySQL service", .bounds = {10, 200, 419, 71}, .tab_order = 1, .id = 1006, .client = {415, 46}},
    {.name = "Btn_mysql_install_uninstall", .kind = ControlKind::button, .parent = "GB_mysql", .caption = "Install service", .bounds = {12, 8, 150, 31}, .tab_order = 0, .id = 1007},
    {.name = "P_mysql_install_indicator", .kind = ControlKind::panel, .parent = "GB_mysql", .bounds = {166, 11, 22, 22}, .tab_order = 2, .id = 1008, .color = red},
    {.name = "Btn_mysql_start_stop", .kind = ControlKind::button, .parent = "GB_mysql", .caption = "Run service", .bounds = {226, 8, 150, 31}, .tab_order = 1, .id = 1009},
    {.name = "P_mysql_start_indicator", .kind = ControlKind::panel, .parent = "GB_mysql", .bounds = {381, 11, 22, 22}, .tab_order = 3, .id = 1010, .color = red},
    {.name = "Image1", .kind = ControlKind::image, .bounds = {12, 19, 165, 68}, .id = 1011, .image = "LOGO"},
    {.name = "GroupBox1", .kind = ControlKind::group_box, .caption = "Test and Information", .bounds = {190, 8, 239, 80}, .tab_order = 2, .id = 1012, .client = {235, 55}},
    {.name = "Button2", .kind = ControlKind::button, .parent = "GroupBox1", .caption = "?", .bounds = {199, 30, 25, 25}, .tab_order = 0, .id = 1013},
    {.name = "Button1", .kind = ControlKind::button, .parent = "GroupBox1", .caption = "About", .bounds = {130, 0, 64, 25}, .tab_order = 1, .id = 1014},
    {.name = "Btn_apache_service_test", .kind = ControlKind::button, .parent = "GroupBox1", .caption = "Apache service test", .bounds = {2, 30, 191, 25}, .tab_order = 2, .id = 1015},
}};
// clang-format on
}  // namespace

// Each field is looked up by its name in the table, so renaming an entry means renaming it in both
// places. The initialisers run before the body, which attaches the handlers through these
// pointers. The click handlers compare against the captions in the table, so "Install service" and
// "Run service" must stay exactly as written, or the first click would take the other road.
TMain::TMain()
    : plat::Form(tmain_form, tmain_controls),
      Btn_apache_install_uninstall(&control("Btn_apache_install_uninstall")),
      Btn_apache_service_test(&control("Btn_apache_service_test")),
      Btn_apache_start_stop(&control("Btn_apache_start_stop")),
      Btn_mysql_install_uninstall(&control("Btn_mysql_install_uninstall")),
      Btn_mysql_start_stop(&control("Btn_mysql_start_stop")),
      Button1(&control("Button1")),
      Button2(&control("Button2")),
      GB_apache(&control("GB_apache")),
      GB_mysql(&control("GB_mysql")),
      GroupBox1(&control("GroupBox1")),
      Image1(&control("Image1")),
      P_apache_install_indicator(&control("P_apache_install_indicator")),
      P_apache_start_indicator(&control("P_apache_start_indicator")),
      P_mysql_install_indicator(&control("P_mysql_install_indicator")),
      P_mysql_start_indicator(&control("P_mysql_start_indicator"))
{
    // The event bindings of the form resource.
    on_create = [this] { FormCreate(); };
    // Closing the window empties the shared configuration and back-up file lists.
    on_close = [this](plat::CloseAction& action) { FormClose(action); };
    // The Apache install button checks refusals and the configuration back-up before the shared
    // group steps. The MySQL buttons go straight to those steps.
    Btn_apache_install_uninstall->on_click = [this] { Btn_apache_install_uninstallClick(); };
    Btn_apache_start_stop->on_click = [this] { Btn_apache_start_stopClick(); };
    Btn_mysql_install_uninstall->on_click = [this] { Btn_mysql_install_uninstallClick(); };
    Btn_mysql_start_stop->on_click = [this] { Btn_mysql_start_stopClick(); };
    // The test disables no button. It drops pending input itself once its console closes.
    Btn_apache_service_test->on_click = [this] { Btn_apache_service_testClick(); };
    Button2->on_click = [this] { Button2Click(); };
    // About is shown modally, so the main window takes no clicks until About is closed.
    Button1->on_click = [this] { Button1Click(); };
}
