// Bevel: an etched frame of our own class, drawn around its whole area.
#include "control_window.h"

namespace win32::ui {

namespace {

constexpr const wchar_t* bevel_class = L"BrkBevel";

class BevelWindow final : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

protected:
    void create_window() override { make_own(0, bevel_class, L"", base_style()); }

    void paint(HDC dc, const RECT& client) override
    {
        RECT frame = client;
        ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    }
};

}  // namespace

// Redrawn whole when resized: the frame follows the edges.
const ControlKindInfo bevel_kind{
    .make = &make_window_of<BevelWindow>, .window_class = bevel_class, .class_style = CS_HREDRAW | CS_VREDRAW};

}  // namespace win32::ui
