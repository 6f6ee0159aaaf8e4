// The layout of the About box, at 120 pixels per inch. Labels size themselves to their text.
#include <array>

#include "about_form.h"

using plat::ControlKind;

const plat::FormDef tabout_form = {
    .name = "About",
    .caption = "About",
    .client_width = 455,
    .client_height = 375,
    .design_ppi = 120,
    .border = plat::BorderStyle::dialog,
    .minimize_box = false,
    .position = plat::Position::owner_form_center,
};

namespace {
// clang-format off
const std::array<plat::ControlDef, 5> tabout_controls = {{
    {.name = "Image1", .kind = ControlKind::image, .bounds = {20, 10, 165, 68}, .id = 1101, .image = "LOGO"},
    {.name = "Label1", .kind = ControlKind::label, .caption = "Label1", .bounds = {225, 28, 0, 0}, .id = 1102},
    {.name = "Label2", .kind = ControlKind::label, .caption = "Label2", .bounds = {20, 88, 0, 0}, .id = 1103},
    {.name = "Label4", .kind = ControlKind::label, .caption = "---oOo---", .bounds = {195, 336, 0, 0}, .id = 1104},
    {.name = "Bevel1", .kind = ControlKind::bevel, .bounds = {200, 10, 240, 68}, .id = 1105},
}};
// clang-format on
}  // namespace

TAbout::TAbout()
    : plat::Form(tabout_form, tabout_controls),
      Image1(&control("Image1")),
      Label1(&control("Label1")),
      Label2(&control("Label2")),
      Label4(&control("Label4")),
      Bevel1(&control("Bevel1"))
{
    // No taskbar button of its own.
    set_show_in_taskbar(plat::ShowInTaskBar::never);
    on_create = [this] { FormCreate(); };
}
