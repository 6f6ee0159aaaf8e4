#include "dialogs.h"

#include <algorithm>
#include <vector>

#include "density.h"
#include "handles.h"
#include "ink.h"
#include "system_error.h"
#include "wide_string.h"

namespace win32::ui {

namespace {

constexpr int text_id = 0xFFFF;  // the same ids as the system's message box, for tools that read it
constexpr int icon_id = 0x440;

struct DialogButton {
    int id;
    const wchar_t* caption;
};

// One of the programs' boxes: an icon or none, the text, and a row of buttons, the first the default.
struct Box {
    std::wstring text;
    const wchar_t* icon = nullptr;  // a system icon (IDI_...), or none
    std::vector<DialogButton> buttons;
    unique_hfont font;  // the UI font, made for the box's density when it opens
};

// The dialog template: an empty modal frame with the caption; the controls are made and laid
// out in pixels when it opens, measured in the UI font.
std::vector<WORD> dialog_template(const std::wstring& caption)
{
    std::vector<WORD> t;
    auto dword = [&t](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    dword(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dword(0);        // extended style
    t.push_back(0);  // no controls in the template
    for (const WORD v : {WORD{0}, WORD{0}, WORD{200}, WORD{60}})
        t.push_back(v);  // x, y, cx, cy in dialog units; resized on open
    t.push_back(0);      // no menu
    t.push_back(0);      // the standard dialog class
    t.insert(t.end(), caption.begin(), caption.end());
    t.push_back(0);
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

// The size of the box's text wrapped at no more than `max_width`: the lines a static text breaks
// at that width, as wide as they measure and as they draw (ink.h tells why these differ). When the
// drawing runs wider, the text breaks again at that width, where it may break otherwise.
SIZE text_size(HFONT font, const std::wstring& text, int max_width)
{
    constexpr UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT;
    int wrap = max_width;
    SIZE size{};
    for (int round = 0; round < 4; ++round) {
        const DrawnText drawn = draw_text_alone(font, text, format, wrap, RGB(0, 0, 0), true);
        size = {std::max<LONG>(drawn.extent.cx, drawn.ink.right), std::max<LONG>(drawn.extent.cy, drawn.ink.bottom)};
        if (size.cx <= wrap) break;
        wrap = size.cx;
    }
    return size;
}

void lay_out(HWND dialog, Box& box)
{
    // The density the dialog was made for (a device context tells only the system's, which differs
    // on another monitor).
    const int ppi = window_dpi(dialog);
    box.font = make_ui_font(ppi);
    auto px = [ppi](int at96) { return ::MulDiv(at96, ppi, default_dpi); };
    const SIZE text = text_size(box.font.get(), box.text, px(460));

    const int margin = px(12), gap = px(10);
    const int icon = box.icon ? ::GetSystemMetrics(SM_CXICON) : 0;
    const int icon_room = box.icon ? icon + gap : 0;
    const int button_w = px(80), button_h = px(24);
    const int buttons = static_cast<int>(box.buttons.size());
    const int buttons_w = buttons * button_w + (buttons - 1) * gap;
    const int body_h = std::max<int>(icon, text.cy);
    const int client_w = std::max<int>(margin + icon_room + text.cx + margin, margin + buttons_w + margin);
    const int client_h = margin + body_h + margin + button_h + margin;

    if (box.icon) {
        HWND icon_hwnd = make_child(dialog, L"STATIC", L"", SS_ICON, icon_id);
        ::SendMessageW(icon_hwnd, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, box.icon)), 0);
        ::MoveWindow(icon_hwnd, margin, margin, icon, icon, FALSE);
    }
    std::vector<HWND> with_text;
    HWND text_hwnd = make_child(dialog, L"STATIC", box.text, SS_LEFT | SS_NOPREFIX, text_id);
    ::MoveWindow(text_hwnd, margin + icon_room, margin + (body_h - text.cy) / 2, text.cx, text.cy, FALSE);
    with_text.push_back(text_hwnd);

    const int buttons_y = client_h - margin - button_h;
    int x = client_w - margin - buttons_w;
    HWND first = nullptr;
    for (const DialogButton& b : box.buttons) {
        const DWORD style = WS_TABSTOP | (first ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON | WS_GROUP);
        HWND button = make_child(dialog, L"BUTTON", b.caption, style, b.id);
        ::MoveWindow(button, x, buttons_y, button_w, button_h, FALSE);
        x += button_w + gap;
        with_text.push_back(button);
        if (!first) first = button;
    }
    for (HWND child : with_text) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(box.font.get()), FALSE);

    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD ex_style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    const RECT frame = window_rect_for_client(client_w, client_h, style, ex_style, ppi);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    // Centred over the owner when there is one, otherwise on the screen.
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    if (owner && ::IsWindowVisible(owner)) ::GetWindowRect(owner, &area);
    const int left = area.left + (area.right - area.left - w) / 2, top = area.top + (area.bottom - area.top - h) / 2;
    ::SetWindowPos(dialog, nullptr, std::max(0, left), std::max(0, top), w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetFocus(first);
}

INT_PTR CALLBACK box_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // No exception may leave a dialog procedure: a failed layout ends the dialog unanswered.
    try {
        switch (message) {
            case WM_INITDIALOG:
                lay_out(dialog, *reinterpret_cast<Box*>(lparam));
                return FALSE;  // the focus was set above
            case WM_COMMAND:
                switch (LOWORD(wparam)) {
                    case IDOK:
                    case IDABORT:
                    case IDCANCEL:  // also Escape and the close box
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

// Shows the box modally; its answer (the button's id, IDCANCEL for Escape and the close box), or
// 0 or less when it could not be shown.
INT_PTR show_box(HWND owner, const std::wstring& caption, Box& box)
{
    const std::vector<WORD> t = dialog_template(caption);
    // DLGTEMPLATE must be DWORD aligned: copy into DWORD storage.
    std::vector<DWORD> aligned((t.size() + 1) / 2, 0);
    std::copy(t.begin(), t.end(), reinterpret_cast<WORD*>(aligned.data()));
    return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(aligned.data()),
                                     owner, box_procedure, reinterpret_cast<LPARAM>(&box));
}

}  // namespace

void show_message_box(HWND owner, const std::string& caption, const std::string& text, plat::DlgType type)
{
    Box box{.text = to_wide(text), .buttons = {{IDOK, L"OK"}}, .font = {}};
    UINT flags = MB_OK;
    if (type == plat::DlgType::warning) {
        box.icon = IDI_WARNING;
        flags |= MB_ICONWARNING;
    } else if (type == plat::DlgType::information) {
        box.icon = IDI_INFORMATION;
        flags |= MB_ICONINFORMATION;
    }
    if (box.icon) static_cast<void>(::MessageBeep(flags));  // the system's sound for the kind; none is no loss
    if (show_box(owner, to_wide(caption), box) > 0) return;
    // The box could not be made: the system's one still tells the person.
    if (!owner) flags |= MB_TASKMODAL;
    if (::MessageBoxW(owner, box.text.c_str(), to_wide(caption).c_str(), flags) == 0) {
        throw_os_error(::GetLastError());
    }
}

plat::ExceptionAnswer show_exception_dialog(HWND owner, const std::string& caption, const std::string& text,
                                            plat::ExceptionStyle style)
{
    const bool abort_style = style == plat::ExceptionStyle::ok_abort;
    Box box{
        .text = to_wide(text),
        .icon = IDI_HAND,
        .buttons = {{IDOK, L"OK"}, abort_style ? DialogButton{IDABORT, L"Abort"} : DialogButton{IDCANCEL, L"Cancel"}},
        .font = {}};
    const INT_PTR answer = show_box(owner, to_wide(caption), box);
    if (answer <= 0) {
        // The dialog could not be made: the system's box still asks the person (raising here
        // would only come back to this dialog). Its Cancel stands for Abort.
        const int fallback = ::MessageBoxW(owner, box.text.c_str(), to_wide(caption).c_str(),
                                           MB_OKCANCEL | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
        return fallback == IDCANCEL ? plat::ExceptionAnswer::quit : plat::ExceptionAnswer::ok;
    }
    if (abort_style) return answer == IDABORT ? plat::ExceptionAnswer::quit : plat::ExceptionAnswer::ok;
    return answer == IDCANCEL ? plat::ExceptionAnswer::quit : plat::ExceptionAnswer::ok;
}

}  // namespace win32::ui
