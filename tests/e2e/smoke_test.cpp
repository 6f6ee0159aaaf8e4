// End-to-end smoke tests: each program starts in a stack tree of its own, its window opens with
// every component where the form table puts it, the captions no refresh changes are there, the
// About box opens centred over the main window and closes, and closing the main window ends the
// program. At 96, 120 and 144 pixels per inch every window keeps its table's places and sizes and
// every text fits its control, and Halvorn's window follows a change of density. Screenshots of
// every window at each density go to the build's screenshots/ folder, named by density.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "ui_driver.h"
#include "wide_string.h"

namespace {

// A component's place in the form's client area, at the form's design density.
struct Expected {
    int id;
    const char* name;
    int left, top, width, height;  // width 0: a label that sizes itself to its text
    const char* caption;           // nullptr: not checked (a refresh may change it)
};

int screen_dpi()
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi;
}

int scaled(int design, int dpi, int design_ppi)
{
    return static_cast<int>(std::lround(static_cast<double>(design) * dpi / design_ppi));
}

// Every component of the table at its place (±1 pixel of rounding when scaled) and visible,
// with the captions the table fixes.
void expect_layout(HWND top, const std::vector<Expected>& table, int dpi, int design_ppi)
{
    const int tolerance = dpi == design_ppi ? 0 : 1;
    for (const Expected& e : table) {
        SCOPED_TRACE(std::string(e.name) + " (id " + std::to_string(e.id) + ")");
        const auto c = uidrv::control(top, e.id);
        ASSERT_TRUE(c.has_value());
        EXPECT_TRUE(c->visible);
        EXPECT_NEAR(c->bounds.left, scaled(e.left, dpi, design_ppi), tolerance);
        EXPECT_NEAR(c->bounds.top, scaled(e.top, dpi, design_ppi), tolerance);
        if (e.width > 0) {
            EXPECT_NEAR(c->bounds.width, scaled(e.width, dpi, design_ppi), tolerance);
            EXPECT_NEAR(c->bounds.height, scaled(e.height, dpi, design_ppi), tolerance);
        } else {
            // Sized to its text: one line of text or more, never wrapped into nothing.
            EXPECT_GT(c->bounds.width, 0);
            EXPECT_GT(c->bounds.height, 0);
        }
        if (e.caption) {
            EXPECT_EQ(c->text, e.caption);
        }
    }
}

void expect_client_size(HWND top, int width, int height, int dpi, int design_ppi)
{
    const int tolerance = dpi == design_ppi ? 0 : 1;
    const uidrv::Bounds client = uidrv::client_size(top);
    EXPECT_NEAR(client.width, scaled(width, dpi, design_ppi), tolerance);
    EXPECT_NEAR(client.height, scaled(height, dpi, design_ppi), tolerance);
}

// A fixed frame: a caption with the close box, no sizing border, no maximise box, and a
// minimise box only where the form asks for one.
void expect_fixed_frame(HWND top, bool minimize_box)
{
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(top, GWL_STYLE));
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, minimize_box);
}

POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void screenshot(HWND window, const std::string& name)
{
    const std::string file = uidrv::screenshot_folder() + "\\" + name;
    EXPECT_NO_THROW(uidrv::save_screenshot(file, window)) << file;
}

void screenshot(HWND window, const std::string& name, int dpi)
{
    screenshot(window, name + "-" + std::to_string(dpi) + "dpi.png");
}

bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Every visible control of a top-level window (its dialogs' included) lies inside its parent's
// client area, and its text, measured in its own font inside the program, fits it: a button's
// with the usual margin on either side, a group box's caption between the frame's indents, an
// edit's between its margins, a label's (wrapped where the label wraps) within its client area.
// `dpi`: the density the window is laid out for, which sets the margins.
void expect_text_fits(HWND top, int dpi)
{
    const int button_margin = ::MulDiv(6, dpi, 96);
    const int group_indent = ::MulDiv(8, dpi, 96);
    for (const uidrv::ControlInfo& c : uidrv::list_controls(top)) {
        if (!c.visible) continue;
        SCOPED_TRACE(c.window_class + " " + std::to_string(c.id) + " \"" + c.text + "\"");
        const HWND parent = ::GetParent(c.hwnd);
        RECT place = uidrv::window_rect(c.hwnd), room{};
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
        ::GetClientRect(parent, &room);
        EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= room.right && place.bottom <= room.bottom)
            << "at " << place.left << "," << place.top << " to " << place.right << "," << place.bottom
            << ", its parent's client area ends at " << room.right << "," << room.bottom;

        const auto style = static_cast<DWORD>(::GetWindowLongPtrW(c.hwnd, GWL_STYLE));
        const DWORD static_kind = style & SS_TYPEMASK;
        const bool is_static = c.window_class == "Static";
        if (is_static && (static_kind == SS_ICON || static_kind == SS_BITMAP)) continue;
        const uidrv::Bounds client = uidrv::client_size(c.hwnd);
        // Plain left, centred and right-aligned labels wrap at their width.
        const bool wraps = is_static && static_kind <= SS_RIGHT;
        const uidrv::TextSize text = uidrv::text_size(c.hwnd, wraps ? client.width : 0);
        if (c.text.empty()) continue;
        ASSERT_GT(text.width, 0) << "the program did not measure the text";
        int room_width = client.width;
        if (c.window_class == "Button") {
            room_width -= 2 * button_margin;
        } else if (c.window_class == "BrkGroupBox") {
            room_width -= 2 * group_indent;
        } else if (c.window_class == "Edit") {
            const auto margins = static_cast<DWORD>(::SendMessageW(c.hwnd, EM_GETMARGINS, 0, 0));
            room_width -= LOWORD(margins) + HIWORD(margins);
        } else if (!is_static) {
            ADD_FAILURE() << "a control with text of a kind this check does not know";
        }
        EXPECT_LE(text.width, room_width) << "text " << text.width << " x " << text.height << ", client "
                                          << client.width << " x " << client.height;
        // A group box's caption stands on its frame, above its client area's content.
        if (c.window_class != "BrkGroupBox") {
            EXPECT_LE(text.height, client.height);
        }
    }
}

// Halvorn's main window at 120 pixels per inch; group box children at their place in the
// window (the group's place + its client inset of 2 at the sides, 23 at the top + their own).
const std::vector<Expected> halvorn_main = {
    {1001, "GB_apache", 10, 110, 419, 71, nullptr},
    {1002, "Btn_apache_install_uninstall", 24, 141, 150, 31, nullptr},
    {1003, "P_apache_install_indicator", 178, 144, 22, 22, nullptr},
    {1004, "Btn_apache_start_stop", 238, 141, 150, 31, nullptr},
    {1005, "P_apache_start_indicator", 393, 144, 22, 22, nullptr},
    {1006, "GB_mysql", 10, 200, 419, 71, nullptr},
    {1007, "Btn_mysql_install_uninstall", 24, 231, 150, 31, nullptr},
    {1008, "P_mysql_install_indicator", 178, 234, 22, 22, nullptr},
    {1009, "Btn_mysql_start_stop", 238, 231, 150, 31, nullptr},
    {1010, "P_mysql_start_indicator", 393, 234, 22, 22, nullptr},
    {1011, "Image1", 12, 19, 165, 68, nullptr},
    {1012, "GroupBox1", 190, 8, 239, 80, "Test and Information"},
    {1013, "Button2", 391, 61, 25, 25, "?"},
    {1014, "Button1", 322, 31, 64, 25, "About"},
    {1015, "Btn_apache_service_test", 194, 61, 191, 25, "Apache service test"},
};

const std::vector<Expected> halvorn_about = {
    {1101, "Image1", 20, 10, 165, 68, nullptr},  {1102, "Label1", 225, 28, 0, 0, nullptr},
    {1103, "Label2", 20, 88, 0, 0, nullptr},     {1104, "Label4", 195, 336, 0, 0, "---oOo---"},
    {1105, "Bevel1", 200, 10, 240, 68, nullptr},
};

// Larkspire's window in screen pixels; the user group's client inset is 2 at the sides and 16
// at the top. A labeled edit's label has the edit's id + 100.
const std::vector<Expected> larkspire_main = {
    {2001, "GB_config_user", 16, 14, 282, 73, "Pre-configured User"},
    {2002, "LB_set_user_name", 26, 54, 128, 23, nullptr},
    {2102, "LB_set_user_name label", 26, 36, 128, 15, "Change user name"},
    {2003, "LB_set_user_password", 162, 54, 128, 23, nullptr},
    {2103, "LB_set_user_password label", 162, 36, 128, 15, "Change user password"},
    {2004, "Btn_fz_start_stop", 161, 136, 104, 25, nullptr},
    {2005, "Btn_fzi_start_stop", 24, 136, 104, 25, nullptr},
    {2006, "Btn_save_user", 161, 96, 104, 25, "Save changes"},
    {2007, "Label1", 24, 101, 0, 0, "Change port"},
    {2008, "Ed_port", 104, 98, 48, 23, nullptr},
    {2009, "Panel_fz_start_stop_indicator", 273, 142, 15, 15, nullptr},
    {2010, "Panel_fzi_start_stop_indicator", 136, 141, 15, 15, nullptr},
};

TEST(HalvornWindow, LaysOutBothFormsOpensAboutAndEndsOnClose)
{
    uidrv::StackTree stack;
    stack.add_halvorn();
    uidrv::Program app = uidrv::Program::launch(stack.halvorn_exe());
    const HWND main = app.wait_window("Brackwell Service");
    const int dpi = screen_dpi();

    expect_client_size(main, 442, 285, dpi, 120);
    expect_layout(main, halvorn_main, dpi, 120);
    expect_fixed_frame(main, false);
    // Centred on the screen.
    const POINT c = centre(uidrv::window_rect(main));
    EXPECT_NEAR(c.x, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR(c.y, ::GetSystemMetrics(SM_CYSCREEN) / 2, 1);

    // The About box, twice: the same texts each time, modal while it is up.
    std::string first_texts;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("About, opening " + std::to_string(round + 1));
        uidrv::click(uidrv::control(main, 1014)->hwnd);
        const HWND about = app.wait_window("About");
        expect_client_size(about, 455, 375, dpi, 120);
        expect_layout(about, halvorn_about, dpi, 120);
        expect_fixed_frame(about, false);
        // Owned by the main window: above it, and no taskbar button of its own.
        EXPECT_EQ(::GetWindow(about, GW_OWNER), main);
        const POINT a = centre(uidrv::window_rect(about)), m = centre(uidrv::window_rect(main));
        EXPECT_NEAR(a.x, m.x, 1);
        EXPECT_NEAR(a.y, m.y, 1);
        EXPECT_FALSE(::IsWindowEnabled(main)) << "the main window must wait for the About box";
        const std::string texts = uidrv::control(about, 1102)->text + "|" + uidrv::control(about, 1103)->text;
        EXPECT_FALSE(uidrv::control(about, 1102)->text.empty());
        EXPECT_FALSE(uidrv::control(about, 1103)->text.empty());
        if (round == 0) {
            first_texts = texts;
        } else {
            EXPECT_EQ(texts, first_texts);
        }
        uidrv::close_window(about);
        EXPECT_TRUE(uidrv::wait_until([&] { return !::IsWindowVisible(about) && ::IsWindowEnabled(main); }, 5000));
        EXPECT_TRUE(app.running()) << "closing the About box must not end the program";
    }

    uidrv::close_window(main);
    const auto code = app.wait_exit();
    ASSERT_TRUE(code.has_value()) << "Halvorn still runs after its window was closed";
    EXPECT_EQ(*code, 0u);
}

TEST(LarkspireWindow, OpensWhereDesignedWithItsLayout)
{
    uidrv::StackTree stack;
    stack.add_larkspire(uidrv::FtpSetup{});
    uidrv::Program app = uidrv::Program::launch(stack.larkspire_exe());
    const HWND main = app.wait_window("Kestrane FileZilla Controller");
    const int dpi = screen_dpi();

    // Laid out in screen pixels: never scaled, at its designed place.
    const RECT r = uidrv::window_rect(main);
    EXPECT_EQ(r.left, 503);
    EXPECT_EQ(r.top, 165);
    expect_client_size(main, 318, 175, dpi, dpi);
    expect_layout(main, larkspire_main, dpi, dpi);
    expect_fixed_frame(main, true);

    // Tab walks the table's tab order (the user group's edits first, panels and labels never).
    // The window shows a moment before its first control takes the focus.
    const auto focus_in_window = [&](HWND other_than) {
        const HWND f = uidrv::focused(main);
        return f != nullptr && f != other_than && ::IsChild(main, f);
    };
    ASSERT_TRUE(uidrv::wait_until([&] { return focus_in_window(nullptr); }, 3000))
        << "no control of the window has the focus";
    const std::vector<int> cycle = {2002, 2003, 2004, 2005, 2006, 2008};
    std::vector<int> walked;
    for (size_t i = 0; i < cycle.size() + 1; ++i) {
        const HWND before = uidrv::focused(main);
        ASSERT_NE(before, nullptr);
        walked.push_back(::GetDlgCtrlID(before));
        uidrv::press_key(before, VK_TAB);
        ASSERT_TRUE(uidrv::wait_until([&] { return focus_in_window(before); }, 3000)) << "Tab did not move";
    }
    const auto start = std::find(cycle.begin(), cycle.end(), walked.front());
    ASSERT_NE(start, cycle.end()) << "focus starts on id " << walked.front();
    for (size_t i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(walked[i], cycle[(static_cast<size_t>(start - cycle.begin()) + i) % cycle.size()]) << "step " << i;
    }

    // Typed keys pass the port edit's key filter, and the edit takes five characters at most.
    const HWND port = uidrv::control(main, 2008)->hwnd;
    uidrv::select_all(port);
    uidrv::type_text(port, "9a8 b7-c6d5e4");
    EXPECT_TRUE(uidrv::wait_until([&] { return uidrv::window_text(port) == "98765"; }, 3000))
        << uidrv::window_text(port);

    uidrv::close_window(main);
    const auto code = app.wait_exit();
    ASSERT_TRUE(code.has_value()) << "Larkspire still runs after its window was closed";
    EXPECT_EQ(*code, 0u);
}

// The screen density the programs started from now on see (Wine reads it at a program's start),
// set back when the test ends, pass or fail.
class ScreenDensity {
public:
    explicit ScreenDensity(DWORD dpi)
    {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr) != ERROR_SUCCESS) {
            throw std::runtime_error("cannot open HKCU\\Control Panel\\Desktop");
        }
        DWORD size = sizeof old_;
        had_value_ = ::RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) ==
                     ERROR_SUCCESS;
        set(dpi);
    }
    ~ScreenDensity()
    {
        if (had_value_) {
            set(old_);
        } else {
            ::RegDeleteValueW(key_, L"LogPixels");
        }
        ::RegCloseKey(key_);
    }
    ScreenDensity(const ScreenDensity&) = delete;
    ScreenDensity& operator=(const ScreenDensity&) = delete;

private:
    void set(DWORD dpi)
    {
        if (::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) !=
            ERROR_SUCCESS) {
            throw std::runtime_error("cannot set LogPixels");
        }
    }
    HKEY key_ = nullptr;
    DWORD old_ = 0;
    bool had_value_ = false;
};

// Each density of the table, for the programs started from now on.
class AtDensity : public testing::TestWithParam<int> {
protected:
    int dpi() const { return GetParam(); }
    ScreenDensity density_{static_cast<DWORD>(GetParam())};
};

INSTANTIATE_TEST_SUITE_P(Ppi, AtDensity, testing::Values(96, 120, 144),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// Halvorn lays its forms out at the screen's density from their tables at 120 pixels per inch
// (exactly the tables' at 120); its message dialog is the system's.
TEST_P(AtDensity, HalvornKeepsItsTablesAndEveryTextFits)
{
    uidrv::StackTree stack;
    stack.add_halvorn();
    uidrv::Program app = uidrv::Program::launch(stack.halvorn_exe());
    const HWND main = app.wait_window("Brackwell Service");
    expect_client_size(main, 442, 285, dpi(), 120);
    expect_layout(main, halvorn_main, dpi(), 120);
    expect_text_fits(main, dpi());
    screenshot(main, "halvorn-main", dpi());

    uidrv::click(uidrv::control(main, 1014)->hwnd);
    const HWND about = app.wait_window("About");
    expect_client_size(about, 455, 375, dpi(), 120);
    expect_layout(about, halvorn_about, dpi(), 120);
    expect_text_fits(about, dpi());
    screenshot(about, "halvorn-about", dpi());
    uidrv::close_window(about);
    ASSERT_TRUE(uidrv::wait_until([&] { return ::IsWindowEnabled(main) != FALSE; }, 5000));

    uidrv::click(uidrv::control(main, 1013)->hwnd);  // "?": the service test's information
    const HWND information = app.wait_dialog();
    EXPECT_EQ(uidrv::window_text(information), "Apache service test information");
    expect_text_fits(information, dpi());
    screenshot(information, "halvorn-information", dpi());
    ASSERT_TRUE(uidrv::press(information, "OK"));

    ASSERT_TRUE(uidrv::wait_until([&] { return ::IsWindowEnabled(main) != FALSE; }, 5000));
    uidrv::close_window(main);
    EXPECT_TRUE(app.wait_exit().has_value());
}

// Larkspire keeps its pixel sizes at every density, and its font is the one for 96 pixels per
// inch, so its texts fit its fixed controls. The default password brings its warning.
TEST_P(AtDensity, LarkspireKeepsItsPixelsAndEveryTextFits)
{
    uidrv::StackTree stack;
    uidrv::FtpSetup ftp;
    ftp.password = "kq_wolf408";
    stack.add_larkspire(ftp);
    uidrv::Program app = uidrv::Program::launch(stack.larkspire_exe());
    const HWND main = app.wait_window("Kestrane FileZilla Controller");
    const HWND warning = app.wait_dialog();
    EXPECT_EQ(uidrv::window_text(warning), "Warning");
    expect_client_size(main, 318, 175, 96, 96);
    expect_layout(main, larkspire_main, 96, 96);
    expect_text_fits(main, 96);
    // The port as the refresh put it: all five digits in view.
    EXPECT_EQ(uidrv::control(main, 2008)->text, std::to_string(ftp.port));
    screenshot(main, "larkspire-main", dpi());
    // The system's dialog, laid out by Windows at the system's density.
    expect_text_fits(warning, dpi());
    screenshot(warning, "larkspire-warning", dpi());
    ASSERT_TRUE(uidrv::press(warning, "OK"));

    ASSERT_TRUE(uidrv::wait_until([&] { return uidrv::find_dialog(app.pid()) == nullptr; }, 5000));
    uidrv::close_window(main);
    EXPECT_TRUE(app.wait_exit().has_value());
}

// The default exception dialog of each program: its caption is the program's name, the text the
// exception's message in the program's style, its texts fit at every density, and its second
// button ends the program at once.
struct ExceptionCase {
    const char* file_prefix;  // of its screenshot
    const char* quit_button;
    const char* text_part;
};

void expect_exception_dialog(uidrv::Program& app, const ExceptionCase& c, const char* caption, int dpi)
{
    const HWND dialog = app.wait_dialog();
    EXPECT_EQ(uidrv::window_text(dialog), caption);
    const std::string text = uidrv::dialog_text(dialog);
    EXPECT_NE(text.find(c.text_part), std::string::npos) << text;
    std::vector<std::string> buttons;
    for (const auto& b : uidrv::list_controls(dialog)) {
        if (b.window_class == "Button") buttons.push_back(b.text);
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"OK", c.quit_button}));
    expect_text_fits(dialog, dpi);
    screenshot(dialog, std::string(c.file_prefix) + "-exception", dpi);
    ASSERT_TRUE(uidrv::press(dialog, c.quit_button));
    const auto code = app.wait_exit();
    ASSERT_TRUE(code.has_value()) << c.quit_button << " must end the program at once";
    EXPECT_EQ(*code, 1u);
}

TEST_P(AtDensity, LarkspireExceptionDialogOffersOkAndCancelAndCancelEndsTheProgram)
{
    uidrv::StackTree stack;
    uidrv::FtpSetup ftp;
    ftp.stop_safety_time = "soon";  // not an integer: start-up fails
    stack.add_larkspire(ftp);
    uidrv::Program app = uidrv::Program::launch(stack.larkspire_exe());
    expect_exception_dialog(app,
                            {"larkspire", "Cancel",
                             "\"soon\" is an invalid integer.\r\nPress OK to ignore and risk data corruption.\r\n"
                             "Press Cancel to kill the program."},
                            "Larkspire", dpi());
}

TEST_P(AtDensity, HalvornExceptionDialogOffersOkAndAbortAndAbortEndsTheProgram)
{
    uidrv::StackTree stack;
    stack.add_halvorn();
    // A settings file that exists but cannot be opened makes the start-up fail.
    const std::wstring ini = win32::to_wide(stack.path("home\\zk_config\\zk_config.ini"));
    HANDLE held = ::CreateFileW(ini.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct Release {
        HANDLE h;
        ~Release() { ::CloseHandle(h); }
    } release{held};
    uidrv::Program app = uidrv::Program::launch(stack.halvorn_exe());
    expect_exception_dialog(app, {"halvorn", "Abort", "zk_config.ini"}, "Halvorn", dpi());
}

// Moved onto a monitor of another density, Halvorn's window takes the rectangle Windows suggests
// and lays itself out at the new density from its table, with the font made for it: its texts
// then measure exactly as in a Halvorn started at that density. And back again.
TEST(DensityChange, HalvornLaysItsWindowOutAgainWithTheNewFont)
{
    uidrv::StackTree stack;
    stack.add_halvorn();
    std::map<int, uidrv::TextSize> started_at_144;
    {
        ScreenDensity density(144);
        uidrv::Program app = uidrv::Program::launch(stack.halvorn_exe());
        const HWND main = app.wait_window("Brackwell Service");
        for (const auto& c : uidrv::list_controls(main)) started_at_144[c.id] = uidrv::text_size(c.hwnd);
        uidrv::close_window(main);
        ASSERT_TRUE(app.wait_exit().has_value());
    }

    ScreenDensity density(96);
    uidrv::Program app = uidrv::Program::launch(stack.halvorn_exe());
    const HWND main = app.wait_window("Brackwell Service");
    const RECT at_96 = uidrv::window_rect(main);
    const uidrv::Bounds client_96 = uidrv::client_size(main);
    // Windows suggests the window's place with the frame around the client area's new size.
    const int frame_width = at_96.right - at_96.left - client_96.width;
    const int frame_height = at_96.bottom - at_96.top - client_96.height;
    const RECT suggested{at_96.left, at_96.top, at_96.left + frame_width + scaled(442, 144, 120),
                         at_96.top + frame_height + scaled(285, 144, 120)};
    app.send_density_change(main, 144, suggested);

    EXPECT_TRUE(uidrv::window_rect(main) == suggested);
    expect_client_size(main, 442, 285, 144, 120);
    expect_layout(main, halvorn_main, 144, 120);
    for (const auto& c : uidrv::list_controls(main)) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text + "\"");
        const uidrv::TextSize now = uidrv::text_size(c.hwnd);
        ASSERT_TRUE(started_at_144.contains(c.id));
        EXPECT_EQ(now.width, started_at_144[c.id].width);
        EXPECT_EQ(now.height, started_at_144[c.id].height);
    }
    expect_text_fits(main, 144);
    screenshot(main, "halvorn-main-moved-to-144dpi.png");

    app.send_density_change(main, 96, at_96);
    EXPECT_TRUE(uidrv::window_rect(main) == at_96);
    expect_client_size(main, 442, 285, 96, 120);
    expect_layout(main, halvorn_main, 96, 120);
    expect_text_fits(main, 96);

    uidrv::close_window(main);
    const auto code = app.wait_exit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0u);
}

}  // namespace
