// Label: a native static text that sizes itself to its caption.
#include "control_window.h"
#include "form_window.h"
#include "handles.h"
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
        std::wstring text = to_wide(control().caption());
        if (text.empty()) text = L" ";  // an empty label keeps the height of one line
        RECT r{0, 0, 0, 0};
        {
            const unique_window_dc dc(hwnd());
            if (!dc) throw_os_error(::GetLastError());
            const unique_selection font(dc.get(), form().font());
            ::DrawTextW(dc.get(), text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT);
        }
        if (control().caption().empty()) r.right = 0;
        if (!::SetWindowPos(hwnd(), nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
            throw_os_error(::GetLastError());
        }
    }
};

}  // namespace

const ControlKindInfo label_kind{.make = &make_window_of<LabelWindow>};

}  // namespace win32::ui
