#include "dialogs.h"

#include <algorithm>
#include <vector>

#include "density.h"
#include "handles.h"
#include "system_error.h"
#include "wide_string.h"

namespace win32::ui {

void show_message_box(HWND owner, const std::string& caption, const std::string& text, plat::DlgType type)
{
    UINT flags = MB_OK;
    if (type == plat::DlgType::warning) flags |= MB_ICONWARNING;
    if (type == plat::DlgType::information) flags |= MB_ICONINFORMATION;
    if (!owner) flags |= MB_TASKMODAL;
    if (::MessageBoxW(owner, to_wide(text).c_str(), to_wide(caption).c_str(), flags) == 0) {
        throw_os_error(::GetLastError());
    }
}

namespace {

constexpr int text_id = 0xFFFF;  // the same ids as the system's message box, for tools that read it
constexpr int icon_id = 0x440;

struct ExceptionDialog {
    std::wstring text;
    plat::ExceptionStyle style;
};

// The dialog template: an empty modal frame with the caption; the controls are made and laid
// out in pixels when it opens, measured with its own font.
std::vector<WORD> dialog_template(const std::wstring& caption)
{
    std::vector<WORD> t;
    auto dword = [&t](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    auto text = [&t](const std::wstring& s) {
        t.insert(t.end(), s.begin(), s.end());
        t.push_back(0);
    };
    dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dword(0);        // extended style
    t.push_back(0);  // no controls in the template
    for (const WORD v : {WORD{0}, WORD{0}, WORD{200}, WORD{60}})
        t.push_back(v);  // x, y, cx, cy in dialog units; resized on open
    t.push_back(0);      // no menu
    t.push_back(0);      // the standard dialog class
    text(caption);
    t.push_back(8);  // point size
    text(L"MS Shell Dlg");
    return t;
}

HWND make_child(HWND dialog, const wchar_t* window_class, const std::wstring& text, DWORD style, int id)
{
    HWND hwnd =
        ::CreateWindowExW(0, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) throw_os_error(::GetLastError());
    return hwnd;
}

void lay_out(HWND dialog, ExceptionDialog& d)
{
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    // The density the dialog manager made the dialog's font for (a device context tells only the
    // system's, which differs on another monitor).
    const int ppi = window_dpi(dialog);
    auto px = [ppi](int at96) { return ::MulDiv(at96, ppi, default_dpi); };
    RECT text_rect{0, 0, px(460), 0};
    {
        const unique_window_dc dc(dialog);
        if (!dc) throw_os_error(::GetLastError());
        const unique_selection selected(dc.get(), font);
        ::DrawTextW(dc.get(), d.text.c_str(), -1, &text_rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    }

    const int margin = px(12), gap = px(10);
    const int icon = ::GetSystemMetrics(SM_CXICON);
    const int button_w = px(80), button_h = px(24);
    const int text_w = text_rect.right, text_h = text_rect.bottom;
    const int body_h = std::max(icon, text_h);
    const int client_w = std::max(margin + icon + gap + text_w + margin, margin + 2 * button_w + gap + margin);
    const int client_h = margin + body_h + margin + button_h + margin;

    HWND icon_hwnd = make_child(dialog, L"STATIC", L"", SS_ICON, icon_id);
    ::SendMessageW(icon_hwnd, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_HAND)), 0);
    ::MoveWindow(icon_hwnd, margin, margin, icon, icon, FALSE);
    HWND text_hwnd = make_child(dialog, L"STATIC", d.text, SS_LEFT | SS_NOPREFIX, text_id);
    ::MoveWindow(text_hwnd, margin + icon + gap, margin + (body_h - text_h) / 2, text_w, text_h, FALSE);

    const bool abort_style = d.style == plat::ExceptionStyle::ok_abort;
    HWND ok = make_child(dialog, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
    HWND other = make_child(dialog, L"BUTTON", abort_style ? L"Abort" : L"Cancel", BS_PUSHBUTTON | WS_TABSTOP,
                            abort_style ? IDABORT : IDCANCEL);
    const int buttons_y = client_h - margin - button_h;
    const int first_x = client_w - margin - 2 * button_w - gap;
    ::MoveWindow(ok, first_x, buttons_y, button_w, button_h, FALSE);
    ::MoveWindow(other, first_x + button_w + gap, buttons_y, button_w, button_h, FALSE);
    for (HWND child : {text_hwnd, ok, other}) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    RECT frame{0, 0, client_w, client_h};
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD ex_style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    if (!::AdjustWindowRectEx(&frame, style, FALSE, ex_style)) throw_os_error(::GetLastError());
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    // Centred over the owner when there is one, otherwise on the screen.
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    if (owner && ::IsWindowVisible(owner)) ::GetWindowRect(owner, &area);
    const int x = area.left + (area.right - area.left - w) / 2, y = area.top + (area.bottom - area.top - h) / 2;
    ::SetWindowPos(dialog, nullptr, std::max(0, x), std::max(0, y), w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetFocus(ok);
}

INT_PTR CALLBACK exception_dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // No exception may leave a dialog procedure: a failed layout ends the dialog unanswered.
    try {
        switch (message) {
            case WM_INITDIALOG:
                lay_out(dialog, *reinterpret_cast<ExceptionDialog*>(lparam));
                return FALSE;  // the focus was set above
            case WM_COMMAND:
                switch (LOWORD(wparam)) {
                    case IDOK:
                    case IDABORT:
                    case IDCANCEL:
                        ::EndDialog(dialog, LOWORD(wparam));
                        return TRUE;
                }
                break;
        }
    } catch (...) {
        ::EndDialog(dialog, -1);  // the caller falls back to the system's message box
        return TRUE;
    }
    return FALSE;
}

}  // namespace

plat::ExceptionAnswer show_exception_dialog(HWND owner, const std::string& caption, const std::string& text,
                                            plat::ExceptionStyle style)
{
    ExceptionDialog d{to_wide(text), style};
    const std::vector<WORD> t = dialog_template(to_wide(caption));
    // DLGTEMPLATE must be DWORD aligned: copy into DWORD storage.
    std::vector<DWORD> aligned((t.size() + 1) / 2, 0);
    std::copy(t.begin(), t.end(), reinterpret_cast<WORD*>(aligned.data()));
    const INT_PTR answer =
        ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(aligned.data()),
                                  owner, exception_dialog_procedure, reinterpret_cast<LPARAM>(&d));
    const bool abort_style = style == plat::ExceptionStyle::ok_abort;
    if (answer <= 0) {
        // The dialog could not be made: the system's box still asks the person (raising here
        // would only come back to this dialog). Its Cancel stands for Abort.
        const int fallback = ::MessageBoxW(owner, d.text.c_str(), to_wide(caption).c_str(),
                                           MB_OKCANCEL | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
        return fallback == IDCANCEL ? plat::ExceptionAnswer::quit : plat::ExceptionAnswer::ok;
    }
    if (abort_style) return answer == IDABORT ? plat::ExceptionAnswer::quit : plat::ExceptionAnswer::ok;
    return answer == IDCANCEL ? plat::ExceptionAnswer::quit : plat::ExceptionAnswer::ok;
}

}  // namespace win32::ui
