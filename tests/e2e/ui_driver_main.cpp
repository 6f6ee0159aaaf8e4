// ui_driver.exe: the UI driver from the command line, for scripts and for looking around a
// running program under Wine.
//
//   ui_driver find TITLE                     the window's handle (hex)
//   ui_driver controls TITLE                 id, class, "text", enabled, visible, bounds per control
//   ui_driver color TITLE ID                 the colour on the screen at the control's centre (#RRGGBB)
//   ui_driver ink TITLE                      id, class, "text", client size, the box of its ink as drawn
//                                            and of its text alone (see uidrv::ink)
//   ui_driver click TITLE ID                 posts a click to the button
//   ui_driver type TITLE ID TEXT             posts the characters to the edit
//   ui_driver close TITLE                    posts WM_CLOSE
//   ui_driver dialog PID                     title and text of the process's dialog box (PID 0: any)
//   ui_driver press PID CAPTION              presses the dialog's button of that caption (PID 0: any)
//   ui_driver screenshot FILE.png [TITLE]    the display, or only the window
//
// Options before the command: --pid N (windows of that process only), --timeout MS (how long
// to wait for the window or dialog, default 5000). Exit code 0 on success, 1 on failure, 2 on
// a usage error.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui_driver.h"
#include "wide_string.h"

namespace {

int usage()
{
    std::fputs(
        "usage: ui_driver [--pid N] [--timeout MS] find|controls|ink|color|click|type|close|dialog|press|screenshot "
        "...\n",
        stderr);
    return 2;
}

struct Options {
    std::uint32_t pid = 0;
    int timeout_ms = 5000;
};

HWND wait_window(const std::string& title, const Options& o)
{
    HWND hwnd = nullptr;
    if (!uidrv::wait_until([&] { return (hwnd = uidrv::find_window(title, o.pid)) != nullptr; }, o.timeout_ms)) {
        throw std::runtime_error("no window \"" + title + "\"");
    }
    return hwnd;
}

HWND wait_control(HWND top, const std::string& id)
{
    auto c = uidrv::control(top, std::stoi(id));
    if (!c) throw std::runtime_error("no control " + id);
    return c->hwnd;
}

HWND wait_dialog(const std::string& pid, const Options& o)
{
    HWND dialog = nullptr;
    const auto p = static_cast<std::uint32_t>(std::stoul(pid));
    if (!uidrv::wait_until([&] { return (dialog = uidrv::find_dialog(p)) != nullptr; }, o.timeout_ms)) {
        throw std::runtime_error("no dialog of process " + pid);
    }
    return dialog;
}

int run(const std::vector<std::string>& args)
{
    Options o;
    size_t i = 0;
    for (; i + 1 < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
        if (args[i] == "--pid") {
            o.pid = static_cast<std::uint32_t>(std::stoul(args[i + 1]));
        } else if (args[i] == "--timeout") {
            o.timeout_ms = std::stoi(args[i + 1]);
        } else {
            return usage();
        }
    }
    if (i >= args.size()) return usage();
    const std::string& cmd = args[i];
    const std::vector<std::string> a(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    auto need = [&a](size_t n) { return a.size() >= n; };

    if (cmd == "find" && need(1)) {
        std::printf("%p\n", static_cast<void*>(wait_window(a[0], o)));
    } else if (cmd == "controls" && need(1)) {
        for (const auto& c : uidrv::list_controls(wait_window(a[0], o))) {
            std::printf("%d %s \"%s\" %s %s %d %d %d %d\n", c.id, c.window_class.c_str(), c.text.c_str(),
                        c.enabled ? "enabled" : "disabled", c.visible ? "visible" : "hidden", c.bounds.left,
                        c.bounds.top, c.bounds.width, c.bounds.height);
        }
    } else if (cmd == "ink" && need(1)) {
        auto box = [](const std::optional<uidrv::InkBox>& b) {
            return b ? std::to_string(b->left) + "," + std::to_string(b->top) + " to " + std::to_string(b->right) +
                           "," + std::to_string(b->bottom)
                     : std::string("none");
        };
        for (const auto& c : uidrv::list_controls(wait_window(a[0], o))) {
            const uidrv::Bounds client = uidrv::client_size(c.hwnd);
            std::printf("%d %s \"%s\" client %d x %d, drawn %s, text alone %s\n", c.id, c.window_class.c_str(),
                        c.text.c_str(), client.width, client.height, box(uidrv::ink(c.hwnd)).c_str(),
                        box(uidrv::ink(c.hwnd, uidrv::InkOf::text_alone)).c_str());
        }
    } else if (cmd == "color" && need(2)) {
        const COLORREF c = uidrv::screen_color(wait_control(wait_window(a[0], o), a[1]));
        std::printf("#%02X%02X%02X\n", GetRValue(c), GetGValue(c), GetBValue(c));
    } else if (cmd == "click" && need(2)) {
        uidrv::click(wait_control(wait_window(a[0], o), a[1]));
    } else if (cmd == "type" && need(3)) {
        uidrv::type_text(wait_control(wait_window(a[0], o), a[1]), a[2]);
    } else if (cmd == "close" && need(1)) {
        uidrv::close_window(wait_window(a[0], o));
    } else if (cmd == "dialog" && need(1)) {
        HWND dialog = wait_dialog(a[0], o);
        std::printf("%s\n%s\n", uidrv::window_text(dialog).c_str(), uidrv::dialog_text(dialog).c_str());
    } else if (cmd == "press" && need(2)) {
        if (!uidrv::press(wait_dialog(a[0], o), a[1])) throw std::runtime_error("no button \"" + a[1] + "\"");
    } else if (cmd == "screenshot" && need(1)) {
        uidrv::save_screenshot(a[0], need(2) ? wait_window(a[1], o) : nullptr);
    } else {
        return usage();
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(win32::to_utf8(argv[i]));
    try {
        return run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ui_driver: %s\n", e.what());
        return 1;
    }
}
