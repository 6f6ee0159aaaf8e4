// Panel: a window of our own class filled with the component's colour (the face colour by default).
#include "control_window.h"
#include "handles.h"

namespace win32::ui {

namespace {

constexpr const wchar_t* panel_class = L"BrkPanel";

class PanelWindow final : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

protected:
    void create_window() override { make_own(0, panel_class, L"", base_style()); }

    bool paints_background() const override { return true; }

    void paint(HDC dc, const RECT& client) override
    {
        const plat::Color color = control().color();
        if (color == plat::clDefault) {
            ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
            return;
        }
        const unique_hbrush brush(::CreateSolidBrush(static_cast<COLORREF>(color & 0x00FFFFFF)));
        ::FillRect(dc, &client, brush ? brush.get() : ::GetSysColorBrush(COLOR_BTNFACE));
    }
};

}  // namespace

// Redrawn whole when resized: the colour fills the new area.
const ControlKindInfo panel_kind{
    .make = &make_window_of<PanelWindow>, .window_class = panel_class, .class_style = CS_HREDRAW | CS_VREDRAW};

}  // namespace win32::ui
