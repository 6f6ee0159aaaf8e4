#include "window.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "application.h"
#include "system_error.h"
#include "wide_string.h"

namespace win32::ui {

namespace {

// An exception must never unwind through Windows' code that called the window procedure:
// hand it to the program's default exception dialog instead.
void report(const std::exception& e)
{
    if (plat::has_application()) plat::application().handle_exception(e);
}

}  // namespace

void register_window_class(const wchar_t* name, UINT style, HICON big_icon, HICON small_icon)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = &Window::procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = big_icon;
    wc.hIconSm = small_icon;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    if (!::RegisterClassExW(&wc)) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_CLASS_ALREADY_EXISTS) throw_os_error(error);
    }
}

std::wstring window_text(HWND hwnd)
{
    const int length = ::GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

void set_window_text(HWND hwnd, const std::string& text)
{
    if (!::SetWindowTextW(hwnd, to_wide(text).c_str())) throw_os_error(::GetLastError());
}

// Enabling returns the previous state, not a success flag: there is nothing to check.
void enable_window(HWND hwnd, bool enabled) { static_cast<void>(::EnableWindow(hwnd, enabled ? TRUE : FALSE)); }

void dispatch(const std::function<void()>& handler)
{
    if (plat::has_application()) {
        plat::application().dispatch(handler);
    } else {
        handler();
    }
}

Window::~Window()
{
    if (!hwnd_) return;
    // Detach first: the messages DestroyWindow sends must not reach a half-destroyed object.
    detach();
    if (::IsWindow(hwnd_)) static_cast<void>(::DestroyWindow(hwnd_));  // nothing to undo on failure
}

Window* Window::from_hwnd(HWND hwnd)
{
    return hwnd ? reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

void Window::create(DWORD ex_style, const wchar_t* window_class, const std::wstring& text, DWORD style, int x, int y,
                    int width, int height, HWND parent, int id)
{
    own_class_ = true;
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr;
    HWND hwnd = ::CreateWindowExW(ex_style, window_class, text.c_str(), style, x, y, width, height, parent, menu,
                                  ::GetModuleHandleW(nullptr), this);
    if (!hwnd) throw_os_error(::GetLastError());
    hwnd_ = hwnd;
}

void Window::detach()
{
    if (hwnd_) ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
}

void Window::attach(HWND hwnd)
{
    if (!hwnd) throw_os_error(::GetLastError());
    hwnd_ = hwnd;
    own_class_ = false;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT Window::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COMMAND && lparam != 0) {
        // Only native controls that we attached carry an object; others (none expected) are left alone.
        HWND child = reinterpret_cast<HWND>(lparam);
        if (::GetParent(child) == hwnd_) {
            if (Window* control = from_hwnd(child)) {
                control->command(HIWORD(wparam));
                return 0;
            }
        }
    }
    return ::DefWindowProcW(hwnd_, message, wparam, lparam);
}

LRESULT CALLBACK Window::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    Window* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = from_hwnd(hwnd);
    }
    if (!self) return ::DefWindowProcW(hwnd, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        // The window is gone (its owner or parent took it along): forget it.
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return ::DefWindowProcW(hwnd, message, wparam, lparam);
    }
    try {
        return self->handle(message, wparam, lparam);
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(std::runtime_error("Unknown exception"));
    }
    return 0;
}

}  // namespace win32::ui
