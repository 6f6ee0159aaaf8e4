// Label: a native static text that sizes itself to its caption.
#include <algorithm>

#include "control_window.h"
#include "form_window.h"
#include "ink.h"
#include "system_error.h"
#include "wide_string.h"

namespace win32::ui {

namespace {

class LabelWindow final : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    void lay_out() override
    {
        ControlWindow::lay_out();
        size_to_text();
    }

    void caption_changed() override
    {
        ControlWindow::caption_changed();
        size_to_text();
    }

protected:
    void create_window() override
    {
        make_native(0, L"STATIC", control().caption(), base_style() | SS_LEFTNOWORDWRAP | SS_NOPREFIX);
    }

private:
    void size_to_text()
    {
        // Labels size themselves to their text and never wrap; each line break starts a new line.
        // The size holds both what the text measures and what it draws (ink.h tells why they differ).
        std::wstring text = to_wide(control().caption());
        if (text.empty()) text = L" ";  // an empty label keeps the height of one line
        const DrawnText drawn =
            draw_text_alone(form().font(), text, DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT, 0, RGB(0, 0, 0), true);
        const int width = control().caption().empty() ? 0 : std::max<int>(drawn.extent.cx, drawn.ink.right);
        const int height = std::max<int>(drawn.extent.cy, drawn.ink.bottom);
        if (!::SetWindowPos(hwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
            throw_os_error(::GetLastError());
        }
    }
};

}  // namespace

const ControlKindInfo label_kind{.make = &make_window_of<LabelWindow>};

}  // namespace win32::ui
