// The base of every native window the widget set makes: the one window procedure of our own
// classes, which finds its object once (at WM_NCCREATE) and hands every message to it, and the
// routing of the notifications that native child controls send to their parent; and the few
// calls on any window that forms and controls share.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace win32::ui {

// Registers a window class of our own, whose windows are Window objects made by create(). A class
// registered before is left as it is. Raises EOSError on failure.
void register_window_class(const wchar_t* name, UINT style, HICON big_icon = nullptr, HICON small_icon = nullptr);

// The text of a window.
std::wstring window_text(HWND hwnd);
// Raises EOSError on failure.
void set_window_text(HWND hwnd, const std::string& text);
void enable_window(HWND hwnd, bool enabled);

// Runs a handler of the program the way the message loop does: its exceptions end in the
// default exception dialog.
void dispatch(const std::function<void()>& handler);

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Destroys the window; from then on its messages no longer reach this object.
    virtual ~Window();

    HWND hwnd() const { return hwnd_; }
    // The object of a window made by create() or attach(), or nullptr.
    static Window* from_hwnd(HWND hwnd);

    // A notification (WM_COMMAND) from this window, which is a native child control.
    virtual void command(WORD /*notification*/) {}

protected:
    // Makes a window of one of our own classes; raises EOSError on failure.
    void create(DWORD ex_style, const wchar_t* window_class, const std::wstring& text, DWORD style, int x, int y,
                int width, int height, HWND parent, int id);
    // From now on messages of the window no longer reach this object (the window stays).
    void detach();
    // Takes ownership of a native control made with CreateWindowExW (raises EOSError when it is
    // null), so that its notifications find this object.
    void attach(HWND hwnd);

    // A message for a window of our own classes. The default routes the notifications of
    // native child controls to their objects and leaves the rest to DefWindowProcW.
    virtual LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

private:
    friend void register_window_class(const wchar_t* name, UINT style, HICON big_icon, HICON small_icon);
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

    HWND hwnd_ = nullptr;
    bool own_class_ = false;
};

}  // namespace win32::ui
