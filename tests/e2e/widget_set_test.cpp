// The native widget set in this process, for what neither program's window shows: a key filter
// that changes a key to another one, edits that keep their component's text in step both ways,
// and the input that waited while a handler blocked the window.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <iterator>
#include <vector>

#include "application.h"
#include "ui_driver.h"
#include "win32_platform.h"

namespace {

const plat::FormDef form_def = {.name = "Probe",
                                .caption = "Widget set probe",
                                .client_width = 200,
                                .client_height = 100,
                                .position = plat::Position::screen_center};

const std::array<plat::ControlDef, 2> probe_controls = {{
    {.name = "Shout",
     .kind = plat::ControlKind::edit,
     .bounds = {10, 10, 120, 23},
     .tab_order = 0,
     .id = 11,
     .max_length = 4},
    {.name = "Named",
     .kind = plat::ControlKind::labeled_edit,
     .caption = "Name",
     .bounds = {10, 60, 120, 23},
     .tab_order = 1,
     .id = 12,
     .label_bounds = {10, 42, 120, 15}},
}};

struct Probe : plat::Form {
    Probe() : plat::Form(form_def, probe_controls) {}
};
Probe* probe = nullptr;

void type(HWND edit, const char* text)
{
    for (const char* p = text; *p; ++p) ::SendMessageW(edit, WM_CHAR, static_cast<unsigned char>(*p), 1);
}

TEST(WidgetSet, KeyFilterMayReplaceOrDiscardKeysAndEditsStayInStep)
{
    const auto widgets = win32::make_widget_set();
    plat::Application app(*widgets);
    app.initialize();
    app.create_form(probe);
    plat::Control& shout = probe->control("Shout");
    // Upper case for letters, nothing for a hyphen: a filter that changes keys.
    shout.on_key_press = [](char& key) {
        if (key == '-') key = 0;
        if (std::islower(static_cast<unsigned char>(key))) key = static_cast<char>(std::toupper(key));
    };
    probe->show();
    const HWND window = uidrv::find_window("Widget set probe", ::GetCurrentProcessId());
    ASSERT_NE(window, nullptr);
    const HWND shout_edit = ::GetDlgItem(window, 11);
    const HWND named_edit = ::GetDlgItem(window, 12);
    ASSERT_NE(shout_edit, nullptr);
    ASSERT_NE(named_edit, nullptr);

    type(shout_edit, "a-b-c9z");  // the limit of 4 refuses the last key
    EXPECT_EQ(uidrv::window_text(shout_edit), "ABC9");
    EXPECT_EQ(shout.text(), "ABC9");

    // The labeled edit: its label beside it (id + 100), typed text reaches the component, and
    // text the program sets reaches the edit.
    EXPECT_EQ(uidrv::window_text(::GetDlgItem(window, 112)), "Name");
    type(named_edit, "x y");
    EXPECT_EQ(probe->control("Named").text(), "x y");
    probe->control("Named").set_text("from the program");
    EXPECT_EQ(uidrv::window_text(named_edit), "from the program");
    probe->control("Named").set_enabled(false);
    EXPECT_FALSE(::IsWindowEnabled(named_edit));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, 112)));
    probe->hide();
}

// What the person did while a handler blocked the window goes; every other message stays for
// the loop (a posted click of the program's own making, a repaint, a message of the program).
TEST(WidgetSet, DroppingPendingInputKeepsEveryOtherMessage)
{
    const auto widgets = win32::make_widget_set();
    plat::Application app(*widgets);
    app.initialize();
    app.create_form(probe);
    probe->show();
    const HWND window = uidrv::find_window("Widget set probe", ::GetCurrentProcessId());
    ASSERT_NE(window, nullptr);
    const HWND edit = ::GetDlgItem(window, 11);
    ASSERT_NE(edit, nullptr);

    // Marked by their wParam, so that a move of the real pointer cannot be mistaken for them.
    constexpr WPARAM mark = 0x5A5A;
    const UINT input[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,     WM_LBUTTONDBLCLK,
                          WM_RBUTTONUP, WM_MOUSEWHEEL,  WM_KEYDOWN,       WM_CHAR,
                          WM_KEYUP,     WM_SYSKEYDOWN,  WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK};
    const UINT kept[] = {WM_APP + 7, BM_CLICK, WM_NULL};
    for (const UINT message : input) ASSERT_TRUE(::PostMessageW(edit, message, mark, 0));
    for (const UINT message : kept) ASSERT_TRUE(::PostMessageW(window, message, mark, 0));

    app.drop_pending_input();
    std::vector<UINT> left;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.wParam == mark) left.push_back(msg.message);
    }
    EXPECT_EQ(left, std::vector<UINT>(std::begin(kept), std::end(kept)));
    probe->hide();
}

}  // namespace
