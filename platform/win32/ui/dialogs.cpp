#include "dialogs.h"

#include <algorithm>
#include <utility>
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

using unique_hicon = unique_any<HICON, &::DestroyIcon>;

struct DialogButton {
    int id;
    const wchar_t* caption;
};

// One of the programs' boxes: an icon or none, the text, and a row of buttons, the first the default.
struct Box {
    std::wstring text;
    const wchar_t* icon = nullptr;  // a system icon (IDI_...), or none
    std::vector<DialogButton> buttons;
    // Made for the density the box is laid out for, each time it is laid out.
    unique_hfont font;
    unique_hicon icon_image;
};

// An edit breaks its lines only at "\r\n"; a lone "\n" or "\r", where a label also breaks, becomes one.
std::wstring with_crlf(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' && text[i] != L'\n') {
            out += text[i];
            continue;
        }
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        out += L"\r\n";
    }
    return out;
}

// The dialog template: an empty modal frame with the caption; the controls are made and laid
// out in pixels when it opens, measured in the UI font.
std::vector<WORD> dialog_template(const std::wstring& caption)
{
    std::vector<WORD> t;
    auto dword = [&t](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    dword(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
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
        ::CreateWindowExW(0, window_class, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, dialog,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) throw_os_error(::GetLastError());
    return hwnd;
}

// The icon of the kind at the size of icons at `dpi`: the system's own image for that size, not one
// scaled from another density's. Where the call for that is missing, the system's icon, shared
// (then not owned).
std::pair<unique_hicon, HICON> load_icon(const wchar_t* icon, int size)
{
    using LoadIconWithScaleDownFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
    static const auto scale_down = [] {
        HMODULE comctl32 = ::GetModuleHandleW(L"comctl32.dll");
        return comctl32 ? reinterpret_cast<LoadIconWithScaleDownFn>(
                              reinterpret_cast<void*>(::GetProcAddress(comctl32, "LoadIconWithScaleDown")))
                        : nullptr;
    }();
    HICON loaded = nullptr;
    if (scale_down && SUCCEEDED(scale_down(nullptr, icon, size, size, &loaded)) && loaded) {
        unique_hicon owned(loaded);
        return {std::move(owned), loaded};
    }
    return {unique_hicon{}, ::LoadIconW(nullptr, icon)};
}

// The box's own controls, made once; the text is made by each layout (lay_out_text).
void make_controls(HWND dialog, const Box& box)
{
    if (box.icon) make_child(dialog, L"STATIC", L"", WS_VISIBLE | SS_ICON, icon_id);
    bool first = true;
    for (const DialogButton& b : box.buttons) {
        const DWORD style = WS_VISIBLE | WS_TABSTOP | (first ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON);
        make_child(dialog, L"BUTTON", b.caption, style, b.id);
        first = false;
    }
}

// Where the text of each line starts, as the edit wraps it at its present width.
std::vector<LRESULT> line_starts(HWND edit)
{
    const auto count = ::SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
    std::vector<LRESULT> starts;
    for (LRESULT i = 0; i < count; ++i) starts.push_back(::SendMessageW(edit, EM_LINEINDEX, i, 0));
    return starts;
}

void set_edit_size(HWND edit, int width, int height)
{
    if (!::SetWindowPos(edit, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        throw_os_error(::GetLastError());
    }
}

// The text of the box, laid out in its font: a read-only edit without a frame, on the face colour
// like a label, so that a text taller than the room scrolls with every line within reach (and the
// person can select and copy it). It wraps at blanks, and inside a run that has none where that
// does not fit, no wider than `most_width` nor taller than `most_height` (then with a scroll bar,
// whole lines in view); otherwise as narrow as its widest line as drawn (ink.h tells why that may
// differ from what it measures). The edit comes in the place of `old` (whose focus and first line
// in view it keeps), hidden; its window size is set, its place not.
struct TextArea {
    HWND edit;
    int left_margin;  // where the text starts in the edit
};

TextArea lay_out_text(HWND dialog, const Box& box, int most_width, int most_height, HWND old)
{
    const TEXTMETRICW metrics = font_metrics(box.font.get());
    const int line_height = std::max<int>(1, metrics.tmHeight);
    auto make = [&](bool scrolls) {
        const DWORD style = ES_MULTILINE | ES_READONLY | ES_LEFT | (scrolls ? WS_VSCROLL | WS_TABSTOP : 0);
        HWND edit = make_child(dialog, L"EDIT", box.text, style, text_id);
        ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(box.font.get()), FALSE);
        return edit;
    };
    HWND edit = make(false);
    // A layout that fails leaves no half-made edit behind.
    struct Pending {
        HWND hwnd;
        ~Pending()
        {
            if (hwnd) ::DestroyWindow(hwnd);
        }
    } pending{edit};

    const auto margins = static_cast<DWORD>(::SendMessageW(edit, EM_GETMARGINS, 0, 0));
    const int left_margin = LOWORD(margins), right_margin = HIWORD(margins);
    const int wrap = std::max(1, most_width - right_margin);
    const int full_width = left_margin + wrap + right_margin;
    set_edit_size(edit, full_width, line_height);
    const std::vector<LRESULT> wrapped = line_starts(edit);
    const int lines = static_cast<int>(wrapped.size());
    // The lines are drawn only when they fit: a long text could take long to draw.
    InkBox ink;
    bool scrolls = lines * line_height > most_height;
    if (!scrolls) {
        ink = draw_placed_lines(box.font.get(), edit_lines(edit, false), RGB(0, 0, 0), true);
        scrolls = ink.bottom > most_height;
    }
    if (scrolls) {
        // The whole width beside the scroll bar, and as many whole lines as the height holds.
        ::DestroyWindow(std::exchange(pending.hwnd, nullptr));
        edit = pending.hwnd = make(true);
        set_edit_size(edit, full_width, line_height);
        RECT window{}, client{};
        ::GetWindowRect(edit, &window);
        ::GetClientRect(edit, &client);
        const int scroll_bar = std::max<int>(0, (window.right - window.left) - client.right);
        set_edit_size(edit, left_margin + std::max(1, wrap - scroll_bar) + right_margin + scroll_bar,
                      std::max(1, most_height / line_height) * line_height);
    } else {
        // As narrow as the widest line as drawn, where the edit then breaks its lines as before; a
        // line whose last glyph draws narrower than it advances may need a little more.
        int width = full_width;
        for (int extra = 0; extra <= 3; ++extra) {
            const int narrow = std::max<int>(ink.right + right_margin + extra * metrics.tmAveCharWidth, 1);
            if (narrow >= full_width) break;
            set_edit_size(edit, narrow, line_height);
            if (line_starts(edit) == wrapped) {
                width = narrow;
                break;
            }
        }
        set_edit_size(edit, width, std::max(lines * line_height, ink.bottom));
    }

    // Before the buttons in the tab order (after the icon), or in the old one's place, with its
    // focus and the text it showed at the top.
    HWND icon = ::GetDlgItem(dialog, icon_id);
    ::SetWindowPos(edit, old ? old : icon ? icon : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (old) {
        const auto first_shown = ::SendMessageW(
            old, EM_LINEINDEX, static_cast<WPARAM>(::SendMessageW(old, EM_GETFIRSTVISIBLELINE, 0, 0)), 0);
        const bool had_focus = ::GetFocus() == old;
        ::DestroyWindow(old);
        ::SendMessageW(edit, EM_LINESCROLL, 0, ::SendMessageW(edit, EM_LINEFROMCHAR, first_shown, 0));
        if (had_focus) ::SetFocus(edit);
    }
    pending.hwnd = nullptr;
    return {edit, left_margin};
}

// Where a box goes: the work area of a monitor, and over what it is centred there, or where its
// top left corner goes.
struct Placement {
    RECT work;
    bool centred;
    RECT over;       // when centred
    POINT top_left;  // otherwise
};

RECT work_area(HMONITOR monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// When the box opens: centred over its owner window, in the work area of the owner's monitor (or
// the nearest one); over a minimised or hidden owner, or none, centred on that work area.
Placement opening_placement(HWND dialog)
{
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    Placement p{};
    p.work = work_area(::MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST));
    p.centred = true;
    p.over = p.work;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &p.over);
    return p;
}

// Moved to a monitor of another density: at the place of the rectangle Windows suggests, in the
// work area of its monitor.
Placement suggested_placement(const RECT& suggested)
{
    Placement p{};
    p.work = work_area(::MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
    p.centred = false;
    p.top_left = {suggested.left, suggested.top};
    return p;
}

// The start of a span of `length` at `wanted`, moved into [low, high) as far as it goes; at `low`
// when it is longer.
int keep_within(int wanted, int length, LONG low, LONG high)
{
    return std::max<int>(low, std::min<int>(wanted, high - length));
}

void place(HWND dialog, int width, int height, const Placement& p)
{
    int x = p.top_left.x, y = p.top_left.y;
    if (p.centred) {
        x = p.over.left + (p.over.right - p.over.left - width) / 2;
        y = p.over.top + (p.over.bottom - p.over.top - height) / 2;
    }
    if (!::SetWindowPos(dialog, nullptr, keep_within(x, width, p.work.left, p.work.right),
                        keep_within(y, height, p.work.top, p.work.bottom), width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE)) {
        throw_os_error(::GetLastError());
    }
}

// Lays the box out at `dpi`, in the UI font made for it: the text no wider than 460 pixels at
// 96 ppi, and the whole box within the work area, its buttons always in view.
void lay_out(HWND dialog, Box& box, int dpi, const Placement& where)
{
    auto px = [dpi](int at96) { return ::MulDiv(at96, dpi, default_dpi); };
    const unique_hfont old_font = std::exchange(box.font, make_ui_font(dpi));

    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    const RECT frame = window_rect_for_client(0, 0, style, ex_style, dpi);
    const int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
    const int room_w = where.work.right - where.work.left - frame_w;
    const int room_h = where.work.bottom - where.work.top - frame_h;

    const int margin = px(12), gap = px(10);
    const int icon = box.icon ? system_metric(SM_CXICON, dpi) : 0;
    const int icon_room = box.icon ? icon + gap : 0;
    const int button_w = px(80), button_h = px(24);
    const int buttons = static_cast<int>(box.buttons.size());
    const int buttons_w = buttons * button_w + (buttons - 1) * gap;

    HWND old_text = ::GetDlgItem(dialog, text_id);
    const TextArea text = lay_out_text(dialog, box, std::min(px(460), room_w - 2 * margin - icon_room),
                                       room_h - 3 * margin - button_h, old_text);
    RECT text_size{};
    ::GetWindowRect(text.edit, &text_size);
    const int text_w = text_size.right - text_size.left, text_h = text_size.bottom - text_size.top;
    const int text_x = margin + icon_room;

    const int body_h = std::max(icon, text_h);
    const int client_w = std::max(text_x + text_w - text.left_margin + margin, margin + buttons_w + margin);
    const int client_h = margin + body_h + margin + button_h + margin;

    if (box.icon) {
        auto [owned, shown] = load_icon(box.icon, icon);
        HWND icon_hwnd = ::GetDlgItem(dialog, icon_id);
        ::SendMessageW(icon_hwnd, STM_SETICON, reinterpret_cast<WPARAM>(shown), 0);
        ::MoveWindow(icon_hwnd, margin, margin, icon, icon, FALSE);
        box.icon_image = std::move(owned);  // the one shown before goes now
    }
    ::MoveWindow(text.edit, text_x - text.left_margin, margin + (body_h - text_h) / 2, text_w, text_h, FALSE);
    int x = client_w - margin - buttons_w;
    for (const DialogButton& b : box.buttons) {
        HWND button = ::GetDlgItem(dialog, b.id);
        ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(box.font.get()), FALSE);
        ::MoveWindow(button, x, client_h - margin - button_h, button_w, button_h, FALSE);
        x += button_w + gap;
    }
    ::ShowWindow(text.edit, SW_SHOWNA);

    place(dialog, client_w + frame_w, client_h + frame_h, where);
    // The frame the system drew may differ from the one it tells for the density (Wine draws a
    // window's frame at its process's density): the client area gets the size laid out.
    RECT client{}, window{};
    ::GetClientRect(dialog, &client);
    ::GetWindowRect(dialog, &window);
    if (client.right != client_w || client.bottom != client_h) {
        place(dialog, window.right - window.left + client_w - client.right,
              window.bottom - window.top + client_h - client.bottom, where);
    }
    ::InvalidateRect(dialog, nullptr, TRUE);
    // The old font goes here, now that no control uses it.
}

// The box takes a density change itself: the dialog manager must not scale it as well.
void keep_dialog_manager_from_scaling(HWND dialog)
{
    using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
    constexpr int disable_all = 1;  // DDC_DISABLE_ALL
    static const auto set_behaviour = user32_function<SetDialogDpiChangeBehaviorFn>("SetDialogDpiChangeBehavior");
    if (set_behaviour) static_cast<void>(set_behaviour(dialog, disable_all, disable_all));
}

INT_PTR CALLBACK box_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // No exception may leave a dialog procedure: a failed layout ends the dialog unanswered.
    try {
        switch (message) {
            case WM_INITDIALOG: {
                ::SetWindowLongPtrW(dialog, DWLP_USER, lparam);
                Box& box = *reinterpret_cast<Box*>(lparam);
                keep_dialog_manager_from_scaling(dialog);
                make_controls(dialog, box);
                // The density the dialog was made for (a device context tells only the system's,
                // which differs on another monitor).
                lay_out(dialog, box, window_dpi(dialog), opening_placement(dialog));
                if (!box.buttons.empty()) ::SetFocus(::GetDlgItem(dialog, box.buttons.front().id));
                return FALSE;  // the focus was set above
            }
            case WM_DPICHANGED: {
                auto* box = reinterpret_cast<Box*>(::GetWindowLongPtrW(dialog, DWLP_USER));
                if (!box || lparam == 0) break;
                lay_out(dialog, *box, HIWORD(wparam), suggested_placement(*reinterpret_cast<const RECT*>(lparam)));
                ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
                return TRUE;
            }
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
    Box box{.text = with_crlf(to_wide(text)), .buttons = {{IDOK, L"OK"}}, .font = {}, .icon_image = {}};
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
        .text = with_crlf(to_wide(text)),
        .icon = IDI_HAND,
        .buttons = {{IDOK, L"OK"}, abort_style ? DialogButton{IDABORT, L"Abort"} : DialogButton{IDCANCEL, L"Cancel"}},
        .font = {},
        .icon_image = {}};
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
