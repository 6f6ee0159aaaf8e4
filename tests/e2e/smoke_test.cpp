// End-to-end smoke tests: each program starts in a stack tree of its own, its window opens with
// every component where the form table puts it, the captions no refresh changes are there, the
// About box opens centred over the main window and closes, and closing the main window ends the
// program. At 96, 120 and 144 pixels per inch every window keeps its table's places and sizes,
// every control draws the whole of its text (in Tahoma 8 pt, also when the system's message font is
// another), the logo fills its box, and Halvorn's window and message box follow a change of density.
// The message boxes stay on the screen wherever their owner is and however long their text.
// Screenshots of every window at each density go to the build's screenshots/ folder, named by
// density.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "handles.h"
#include "ink.h"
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

// Tahoma 8 pt made for `dpi` pixels per inch: the font the forms' sizes were made for, which our
// windows draw in whatever the system's message font is.
win32::unique_hfont tahoma_8pt(int dpi)
{
    LOGFONTW font{};
    font.lfHeight = -::MulDiv(8, dpi, 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpyW(font.lfFaceName, L"Tahoma");
    win32::unique_hfont made(::CreateFontIndirectW(&font));
    if (!made) throw std::runtime_error("cannot make Tahoma 8 pt");
    return made;
}

// The ink of a control's text drawn by this process in Tahoma 8 pt, laid out as the control lays it
// out: an edit's glyphs where the edit places them, the others' as DrawText draws them.
uidrv::InkBox tahoma_8pt_ink(const uidrv::ControlInfo& c, int dpi)
{
    const win32::unique_hfont font = tahoma_8pt(dpi);
    const std::wstring text = win32::to_wide(c.text);
    win32::ui::InkBox ink;
    if (c.window_class == "Edit") {
        std::vector<int> starts;
        for (size_t i = 0; i < text.size(); ++i) {
            starts.push_back(static_cast<std::int16_t>(LOWORD(::SendMessageW(c.hwnd, EM_POSFROMCHAR, i, 0))));
        }
        ink = win32::ui::draw_placed_text(font.get(), text, starts, RGB(0, 0, 0));
    } else {
        ink = win32::ui::draw_text_alone(font.get(), text, DT_NOPREFIX | DT_EXPANDTABS, 0, RGB(0, 0, 0), false).ink;
    }
    return {ink.left, ink.top, ink.right, ink.bottom};
}

std::string describe(const uidrv::InkBox& b)
{
    return std::to_string(b.left) + "," + std::to_string(b.top) + " to " + std::to_string(b.right) + "," +
           std::to_string(b.bottom) + " (" + std::to_string(b.width()) + " x " + std::to_string(b.height()) + ")";
}

// Every visible control of a top-level window (its dialogs' included) lies inside its parent's
// client area, and every control with text draws the whole of it in its room. What a control draws
// is read back inside the program: the ink of its drawing (which may run past its edges) must have
// the size of the ink of its text drawn alone in its font, unclipped, so a cut line fails; a
// focused button also draws its focus cue, so its ink may be larger. Its room: a button's inside its
// frame, a group box's caption between the frame's indents, an edit's between its margins, a
// label's its client area. `dpi`: the density the window is laid out for, which sets the margins.
// In our own forms (`ours`) every text is drawn in Tahoma 8 pt at that density. A password edit
// tells nothing of its ink. Ink is the pixels of exactly the text's colour: Wine draws Tahoma 8 pt
// at these densities in black and white, so every pixel of a glyph counts.
void expect_whole_texts_drawn(HWND top, int dpi, bool ours)
{
    const int frame = 3;  // a button's frame and its focus cue inside it, in pixels at any density
    const int group_indent = ::MulDiv(6, dpi, 96);
    const HWND focus = uidrv::focused(top);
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
        const bool is_static = c.window_class == "Static";
        if (is_static && ((style & SS_TYPEMASK) == SS_ICON || (style & SS_TYPEMASK) == SS_BITMAP)) continue;
        // A password edit (whose text another process cannot read) before the controls without text.
        if (c.window_class == "Edit" && (style & ES_PASSWORD)) {
            EXPECT_FALSE(uidrv::ink(c.hwnd).has_value()) << "a password edit tells what it draws";
            EXPECT_FALSE(uidrv::ink(c.hwnd, uidrv::InkOf::text_alone).has_value())
                << "a password edit tells what its text draws";
            continue;
        }
        if (c.text.empty()) continue;
        const auto drawn = uidrv::ink(c.hwnd);
        const auto alone = uidrv::ink(c.hwnd, uidrv::InkOf::text_alone);
        ASSERT_TRUE(drawn.has_value()) << "the control draws none of its text";
        ASSERT_TRUE(alone.has_value()) << "the program did not draw the text alone";

        const uidrv::Bounds client = uidrv::client_size(c.hwnd);
        RECT text_room{0, 0, client.width, client.height};
        if (c.window_class == "Button") {
            ::InflateRect(&text_room, -frame, -frame);
        } else if (c.window_class == "BrkGroupBox") {
            ::InflateRect(&text_room, -group_indent, 0);
        } else if (c.window_class == "Edit") {
            const auto margins = static_cast<DWORD>(::SendMessageW(c.hwnd, EM_GETMARGINS, 0, 0));
            text_room.left += LOWORD(margins);
            text_room.right -= HIWORD(margins);
        } else if (!is_static) {
            ADD_FAILURE() << "a control with text of a kind this check does not know";
        }
        EXPECT_TRUE(drawn->left >= text_room.left && drawn->top >= text_room.top && drawn->right <= text_room.right &&
                    drawn->bottom <= text_room.bottom)
            << "ink at " << describe(*drawn) << ", room " << text_room.left << "," << text_room.top << " to "
            << text_room.right << "," << text_room.bottom;
        if (c.window_class == "Button" && c.hwnd == focus) {
            EXPECT_TRUE(drawn->width() >= alone->width() && drawn->height() >= alone->height())
                << "drawn " << describe(*drawn) << ", the text alone " << describe(*alone);
        } else {
            EXPECT_TRUE(drawn->width() == alone->width() && drawn->height() == alone->height())
                << "drawn " << describe(*drawn) << ", the text alone " << describe(*alone);
        }
        if (ours) {
            const uidrv::InkBox tahoma = tahoma_8pt_ink(c, dpi);
            EXPECT_TRUE(alone->width() == tahoma.width() && alone->height() == tahoma.height())
                << "the text alone " << describe(*alone) << ", in Tahoma 8 pt " << describe(tahoma);
        }
    }
}

// The logo fills its layout box at every density: its ink spans the image's client area.
void expect_logo_fills_its_box(HWND image)
{
    const auto drawn = uidrv::ink(image);
    ASSERT_TRUE(drawn.has_value()) << "no logo drawn";
    const uidrv::Bounds client = uidrv::client_size(image);
    // An edge pixel the picture barely covers may blend into the face colour.
    EXPECT_NEAR(drawn->left, 0, 1) << describe(*drawn);
    EXPECT_NEAR(drawn->top, 0, 1) << describe(*drawn);
    EXPECT_NEAR(drawn->right, client.width, 1) << describe(*drawn);
    EXPECT_NEAR(drawn->bottom, client.height, 1) << describe(*drawn);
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

// A value of the current user's registry that the programs started from now on see (Wine reads
// the density and the message font at a program's start), set back when the test ends, pass or fail.
class UserSetting {
public:
    UserSetting(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size) : name_(name)
    {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                              nullptr) != ERROR_SUCCESS) {
            throw std::runtime_error("cannot open HKCU\\" + win32::to_utf8(key));
        }
        DWORD old_size = 0;
        had_value_ = ::RegQueryValueExW(key_, name, nullptr, &old_type_, nullptr, &old_size) == ERROR_SUCCESS;
        if (had_value_) {
            old_.resize(old_size);
            ::RegQueryValueExW(key_, name, nullptr, &old_type_, old_.data(), &old_size);
        }
        set(type, data, size);
    }
    ~UserSetting()
    {
        if (had_value_) {
            ::RegSetValueExW(key_, name_, 0, old_type_, old_.data(), static_cast<DWORD>(old_.size()));
        } else {
            ::RegDeleteValueW(key_, name_);
        }
        ::RegCloseKey(key_);
    }
    UserSetting(const UserSetting&) = delete;
    UserSetting& operator=(const UserSetting&) = delete;

private:
    void set(DWORD type, const void* data, DWORD size)
    {
        if (::RegSetValueExW(key_, name_, 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS) {
            throw std::runtime_error("cannot set " + win32::to_utf8(name_));
        }
    }
    const wchar_t* name_;
    HKEY key_ = nullptr;
    DWORD old_type_ = 0;
    std::vector<BYTE> old_;
    bool had_value_ = false;
};

// The screen density of the programs started from now on.
class ScreenDensity : public UserSetting {
public:
    explicit ScreenDensity(DWORD dpi)
        : UserSetting(L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof dpi)
    {
    }
};

// The system's message font of the programs started from now on, as Windows 10 and 11 have it:
// Segoe UI 9 pt (at 96 pixels per inch; Wine makes it for the density), taller and wider than the
// 8-pt font the forms' sizes were made for. (Wine draws a font it lacks in one it has.)
class NinePointMessageFont : public UserSetting {
public:
    NinePointMessageFont()
        : UserSetting(L"Control Panel\\Desktop\\WindowMetrics", L"MessageFont", REG_BINARY, &font(), sizeof(LOGFONTW))
    {
    }

private:
    static const LOGFONTW& font()
    {
        static const LOGFONTW segoe_ui_9pt = [] {
            LOGFONTW f{};
            f.lfHeight = -12;
            f.lfWeight = FW_NORMAL;
            f.lfCharSet = DEFAULT_CHARSET;
            ::lstrcpyW(f.lfFaceName, L"Segoe UI");
            return f;
        }();
        return segoe_ui_9pt;
    }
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
// (exactly the tables' at 120); its message box is its own, laid out at the same density.
TEST_P(AtDensity, HalvornKeepsItsTablesAndEveryTextFits)
{
    uidrv::StackTree stack;
    stack.add_halvorn();
    uidrv::Program app = uidrv::Program::launch(stack.halvorn_exe());
    const HWND main = app.wait_window("Brackwell Service");
    expect_client_size(main, 442, 285, dpi(), 120);
    expect_layout(main, halvorn_main, dpi(), 120);
    expect_whole_texts_drawn(main, dpi(), true);
    expect_logo_fills_its_box(uidrv::control(main, 1011)->hwnd);
    screenshot(main, "halvorn-main", dpi());

    uidrv::click(uidrv::control(main, 1014)->hwnd);
    const HWND about = app.wait_window("About");
    expect_client_size(about, 455, 375, dpi(), 120);
    expect_layout(about, halvorn_about, dpi(), 120);
    expect_whole_texts_drawn(about, dpi(), true);
    expect_logo_fills_its_box(uidrv::control(about, 1101)->hwnd);
    screenshot(about, "halvorn-about", dpi());
    uidrv::close_window(about);
    ASSERT_TRUE(uidrv::wait_until([&] { return ::IsWindowEnabled(main) != FALSE; }, 5000));

    uidrv::click(uidrv::control(main, 1013)->hwnd);  // "?": the service test's information
    const HWND information = app.wait_dialog();
    EXPECT_EQ(uidrv::window_text(information), "Apache service test information");
    expect_whole_texts_drawn(information, dpi(), false);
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
    expect_whole_texts_drawn(main, 96, true);
    // The port as the refresh put it: all five digits in view.
    EXPECT_EQ(uidrv::control(main, 2008)->text, std::to_string(ftp.port));
    screenshot(main, "larkspire-main", dpi());
    // The program's own dialog, laid out at the screen's density in the font made for it.
    expect_whole_texts_drawn(warning, dpi(), false);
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
    expect_whole_texts_drawn(dialog, dpi, false);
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

// With the system's message font at 9 pt, as on Windows 10 and 11, both programs still draw in
// Tahoma 8 pt, for which their forms' sizes were made, and every text fits.
class WithNinePointMessageFont : public AtDensity {
protected:
    NinePointMessageFont message_font_;
};

INSTANTIATE_TEST_SUITE_P(Ppi, WithNinePointMessageFont, testing::Values(96, 120, 144),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST_P(WithNinePointMessageFont, BothProgramsStillDrawInTahoma8pt)
{
    uidrv::StackTree stack;
    stack.add_halvorn();
    stack.add_larkspire(uidrv::FtpSetup{});
    {
        uidrv::Program halvorn = uidrv::Program::launch(stack.halvorn_exe());
        const HWND main = halvorn.wait_window("Brackwell Service");
        expect_whole_texts_drawn(main, dpi(), true);
        uidrv::click(uidrv::control(main, 1014)->hwnd);
        const HWND about = halvorn.wait_window("About");
        expect_whole_texts_drawn(about, dpi(), true);
        screenshot(about, "halvorn-about-9pt-message-font", dpi());
        uidrv::close_window(about);
        ASSERT_TRUE(uidrv::wait_until([&] { return ::IsWindowEnabled(main) != FALSE; }, 5000));
        uidrv::close_window(main);
        EXPECT_TRUE(halvorn.wait_exit().has_value());
    }
    uidrv::Program larkspire = uidrv::Program::launch(stack.larkspire_exe());
    const HWND main = larkspire.wait_window("Kestrane FileZilla Controller");
    expect_whole_texts_drawn(main, 96, true);
    screenshot(main, "larkspire-main-9pt-message-font", dpi());
    uidrv::close_window(main);
    EXPECT_TRUE(larkspire.wait_exit().has_value());
}

// What a control draws, and what its text alone draws.
using Drawing = std::pair<std::optional<uidrv::InkBox>, std::optional<uidrv::InkBox>>;

Drawing drawing(HWND control) { return {uidrv::ink(control), uidrv::ink(control, uidrv::InkOf::text_alone)}; }

// Moved onto a monitor of another density, Halvorn's window takes the rectangle Windows suggests
// and lays itself out at the new density from its table, with the font made for it and the logo
// scaled to it: it then draws exactly as a Halvorn started at that density. And back again.
TEST(DensityChange, HalvornLaysItsWindowOutAgainWithTheNewFont)
{
    uidrv::StackTree stack;
    stack.add_halvorn();
    std::map<int, Drawing> started_at_144;
    {
        ScreenDensity density(144);
        uidrv::Program app = uidrv::Program::launch(stack.halvorn_exe());
        const HWND main = app.wait_window("Brackwell Service");
        for (const auto& c : uidrv::list_controls(main)) started_at_144[c.id] = drawing(c.hwnd);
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
        ASSERT_TRUE(started_at_144.contains(c.id));
        EXPECT_TRUE(drawing(c.hwnd) == started_at_144[c.id]);
    }
    expect_whole_texts_drawn(main, 144, true);
    expect_logo_fills_its_box(uidrv::control(main, 1011)->hwnd);
    screenshot(main, "halvorn-main-moved-to-144dpi.png");

    app.send_density_change(main, 96, at_96);
    EXPECT_TRUE(uidrv::window_rect(main) == at_96);
    expect_client_size(main, 442, 285, 96, 120);
    expect_layout(main, halvorn_main, 96, 120);
    expect_whole_texts_drawn(main, 96, true);
    expect_logo_fills_its_box(uidrv::control(main, 1011)->hwnd);

    uidrv::close_window(main);
    const auto code = app.wait_exit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0u);
}

// A message box of the programs lies wholly inside the screen's work area, its OK button and every
// line of its text with it: wherever its owner window is (in a corner, minimised) and however long
// its text (a list of paths as long as Windows allows, a line with no place to break).
void expect_on_the_screen(HWND box)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    const RECT r = uidrv::window_rect(box);
    EXPECT_TRUE(r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom)
        << "the box lies at " << r.left << "," << r.top << " to " << r.right << "," << r.bottom
        << ", the screen's work area is " << work.left << "," << work.top << " to " << work.right << "," << work.bottom;
}

// Starts a program in the stack and brings up one of its boxes: the box.
using OpenBox = HWND (*)(const uidrv::StackTree& stack, std::optional<uidrv::Program>& app);

struct BoxPlacement {
    const char* name;  // of the case and its screenshot
    int dpi;
    OpenBox open;
};

// Halvorn in a folder so deep that its configuration files' paths are as long as Windows lets a
// path be (259 characters, without blanks), with a PHP version, so that the Apache service test
// lists all 12 of them as missing.
HWND missing_files_of_a_deep_stack(const uidrv::StackTree& stack, std::optional<uidrv::Program>& app)
{
    const std::string longest_file = "\\core\\apache2\\conf\\extra\\httpd-multilang-errordoc.conf";
    std::string folder = "customer_portal_migration_workspace";
    while (stack.root().size() + 1 + folder.size() + longest_file.size() < 259) folder += "\\deeper";
    while (stack.root().size() + 1 + folder.size() + longest_file.size() > 259) folder.pop_back();
    stack.add_halvorn();  // the built program, copied on from the root
    stack.copy_in(stack.halvorn_exe(), folder + "\\Halvorn.exe");
    stack.write(folder + "\\home\\zk_config\\zk_config.ini",
                "[APP]\r\nAppNumber=e2e" + std::to_string(::GetCurrentProcessId()) + "\r\n");
    stack.make_folder(folder + "\\core\\php82");
    app.emplace(uidrv::Program::launch(stack.path(folder + "\\Halvorn.exe")));
    const HWND main = app->wait_window("Brackwell Service");
    uidrv::click(uidrv::control(main, 1015)->hwnd);  // Apache service test
    const HWND box = app->wait_dialog();
    EXPECT_NE(uidrv::dialog_text(box).find("php-cli.ini"), std::string::npos) << uidrv::dialog_text(box);
    return box;
}

// Halvorn's window moved by the person into the bottom right corner of the screen; "?" opens the
// service test's information, a box larger than the window.
HWND information_over_a_window_in_the_corner(const uidrv::StackTree& stack, std::optional<uidrv::Program>& app)
{
    stack.add_halvorn();
    app.emplace(uidrv::Program::launch(stack.halvorn_exe()));
    const HWND main = app->wait_window("Brackwell Service");
    const RECT r = uidrv::window_rect(main);
    const int left = ::GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left);
    const int top = ::GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top);
    ::SetWindowPos(main, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(uidrv::wait_until([&] { return uidrv::window_rect(main).left == left; }, 3000));
    uidrv::click(uidrv::control(main, 1013)->hwnd);
    return app->wait_dialog();
}

// Larkspire asked to save a port it refuses while its window is minimised (as it may be while the
// person waits for a server to start, when its warnings come).
HWND refusal_over_a_minimised_window(const uidrv::StackTree& stack, std::optional<uidrv::Program>& app)
{
    stack.add_larkspire(uidrv::FtpSetup{});
    app.emplace(uidrv::Program::launch(stack.larkspire_exe()));
    const HWND main = app->wait_window("Kestrane FileZilla Controller");
    const HWND port = uidrv::control(main, 2008)->hwnd;
    uidrv::select_all(port);
    uidrv::type_text(port, "0");
    EXPECT_TRUE(uidrv::wait_until([&] { return uidrv::window_text(port) == "0"; }, 3000));
    ::PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(uidrv::wait_until([&] { return ::IsIconic(main) != FALSE; }, 3000));
    uidrv::click(uidrv::control(main, 2006)->hwnd);  // Save changes
    return app->wait_dialog();
}

// Larkspire refusing a pasted user name of 300 characters without a blank or any other place a
// line may break: the box shows the name on a line of its own.
HWND refusal_of_a_long_name(const uidrv::StackTree& stack, std::optional<uidrv::Program>& app)
{
    stack.add_larkspire(uidrv::FtpSetup{});
    app.emplace(uidrv::Program::launch(stack.larkspire_exe()));
    const HWND main = app->wait_window("Kestrane FileZilla Controller");
    std::string name = "sales&marketing";
    while (name.size() < 300) name += ".upload_account";
    name.resize(300);
    const HWND edit = uidrv::control(main, 2002)->hwnd;
    uidrv::select_all(edit);
    uidrv::type_text(edit, name);
    EXPECT_TRUE(uidrv::wait_until([&] { return uidrv::window_text(edit) == name; }, 5000));
    uidrv::click(uidrv::control(main, 2006)->hwnd);  // Save changes
    const HWND box = app->wait_dialog();
    EXPECT_NE(uidrv::dialog_text(box).find(name), std::string::npos) << uidrv::dialog_text(box);
    return box;
}

TEST(MessageBoxes, LieWhollyOnTheScreen)
{
    // The case at 144 ppi goes last: run first, it left this process moving the other program's
    // window to 1.5 times the place it gave (measured under Wine).
    const BoxPlacement cases[] = {
        {"halvorn-information-over-a-window-in-the-corner", 96, &information_over_a_window_in_the_corner},
        {"larkspire-refusal-over-a-minimised-window", 96, &refusal_over_a_minimised_window},
        {"larkspire-refusal-of-a-long-name", 96, &refusal_of_a_long_name},
        {"halvorn-missing-files-of-a-deep-stack", 144, &missing_files_of_a_deep_stack},
    };
    for (const BoxPlacement& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenDensity density(static_cast<DWORD>(c.dpi));
        uidrv::StackTree stack;
        std::optional<uidrv::Program> app;
        const HWND box = c.open(stack, app);
        expect_on_the_screen(box);
        expect_whole_texts_drawn(box, c.dpi, false);
        screenshot(nullptr, std::string(c.name) + ".png");
        app->terminate();
    }
}

// The text a box's clipboard holds, or nothing when it holds none (or another program has it open).
std::optional<std::wstring> clipboard_text()
{
    if (!::OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = chars;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

// Tab, from the box's button, to its text (a box with a text that scrolls has it in its tab order).
void tab_to_the_text(HWND box)
{
    const HWND text = ::GetDlgItem(box, 0xFFFF);
    uidrv::press_key(uidrv::focused(box), VK_TAB);
    ASSERT_TRUE(uidrv::wait_until([&] { return uidrv::focused(box) == text; }, 3000)) << "Tab did not reach the text";
}

// A text taller than the work area scrolls in its box: Tab reaches it, with the whole text selected
// for Ctrl+C, and Page Down brings its last line into view, where every line in view is drawn whole;
// Tab goes on to OK.
// The keys close such a box as they close any: Enter, Space on OK, Escape, Alt+F4 and the close
// box, and Enter and Escape also while the text has the focus.
TEST(MessageBoxes, ATextTallerThanTheScreenScrollsAndTheKeysStillCloseItsBox)
{
    ScreenDensity density(144);
    uidrv::StackTree stack;
    std::optional<uidrv::Program> app;
    HWND box = missing_files_of_a_deep_stack(stack, app);
    const HWND main = app->wait_window("Brackwell Service");
    {
        const HWND text = ::GetDlgItem(box, 0xFFFF);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(::GetWindowLongPtrW(text, GWL_STYLE) & WS_VSCROLL) << "the text does not scroll";
        const RECT client = [&] {
            RECT r{};
            ::GetClientRect(text, &r);
            return r;
        }();
        const auto length = static_cast<WPARAM>(::SendMessageW(text, WM_GETTEXTLENGTH, 0, 0));
        auto last_line_top = [&] {
            return static_cast<short>(HIWORD(::SendMessageW(text, EM_POSFROMCHAR, length - 1, 0)));
        };
        EXPECT_GE(last_line_top(), client.bottom) << "the last line is in view before scrolling";

        tab_to_the_text(box);
        ::PostMessageW(text, WM_CHAR, 0x03, 0);  // Ctrl+C
        EXPECT_TRUE(
            uidrv::wait_until([&] { return clipboard_text() == win32::to_wide(uidrv::dialog_text(box)); }, 3000))
            << "Ctrl+C did not copy the text";
        for (int page = 0; page < 10 && last_line_top() >= client.bottom; ++page) {
            uidrv::press_key(text, VK_NEXT);
            ::Sleep(50);
        }
        EXPECT_TRUE(uidrv::wait_until([&] { return last_line_top() >= 0 && last_line_top() < client.bottom; }, 3000))
            << "Page Down did not bring the last line into view";
        // Back on OK, the text shows no selection.
        uidrv::press_key(text, VK_TAB);
        ASSERT_TRUE(uidrv::wait_until([&] { return uidrv::focused(box) == ::GetDlgItem(box, IDOK); }, 3000));
        expect_whole_texts_drawn(box, 144, false);
        screenshot(nullptr, "halvorn-missing-files-of-a-deep-stack-at-the-end.png");
        ASSERT_TRUE(uidrv::press(box, "OK"));
        ASSERT_TRUE(uidrv::wait_until([&] { return !::IsWindow(box); }, 3000));
    }

    struct KeyCase {
        const char* name;
        void (*press)(HWND box);
    };
    const KeyCase cases[] = {
        {"Enter", [](HWND b) { uidrv::press_key(uidrv::focused(b), VK_RETURN); }},
        {"Space on OK", [](HWND b) { uidrv::press_key(::GetDlgItem(b, IDOK), VK_SPACE); }},
        {"Escape", [](HWND b) { uidrv::press_key(uidrv::focused(b), VK_ESCAPE); }},
        {"Alt+F4",
         [](HWND b) {
             const LPARAM alt_down = LPARAM{1} << 29;
             ::PostMessageW(uidrv::focused(b), WM_SYSKEYDOWN, VK_F4, 1 | alt_down);
         }},
        {"the close box", [](HWND b) { ::PostMessageW(b, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Enter in the text",
         [](HWND b) {
             tab_to_the_text(b);
             uidrv::press_key(uidrv::focused(b), VK_RETURN);
         }},
        {"Escape in the text",
         [](HWND b) {
             tab_to_the_text(b);
             uidrv::press_key(uidrv::focused(b), VK_ESCAPE);
         }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(uidrv::wait_until([&] { return ::IsWindowEnabled(main) != FALSE; }, 5000));
        uidrv::click(uidrv::control(main, 1015)->hwnd);  // the Apache service test again
        box = app->wait_dialog();
        ASSERT_TRUE(uidrv::wait_until([&] { return uidrv::focused(box) == ::GetDlgItem(box, IDOK); }, 3000))
            << "the box opens with the focus elsewhere";
        c.press(box);
        if (!uidrv::wait_until([&] { return !::IsWindow(box); }, 3000)) {
            ADD_FAILURE() << "the box stays open";
            ASSERT_TRUE(uidrv::press(box, "OK"));
            ASSERT_TRUE(uidrv::wait_until([&] { return !::IsWindow(box); }, 3000));
        }
    }
    app->terminate();
}

// Moved onto a monitor of another density, Halvorn's message box is laid out again for it, as
// Halvorn's windows are: it then draws exactly as the same box in a Halvorn started at that density.
TEST(DensityChange, HalvornsMessageBoxFollowsItLikeItsWindows)
{
    uidrv::StackTree stack;
    stack.add_halvorn();
    // Opens the service test's information ("?").
    auto open_information = [](const uidrv::Program& app) {
        uidrv::click(uidrv::control(app.wait_window("Brackwell Service"), 1013)->hwnd);
        return app.wait_dialog();
    };
    std::map<int, Drawing> opened_at_144;
    {
        ScreenDensity density(144);
        uidrv::Program app = uidrv::Program::launch(stack.halvorn_exe());
        const HWND box = open_information(app);
        for (const auto& c : uidrv::list_controls(box)) opened_at_144[c.id] = drawing(c.hwnd);
        app.terminate();
    }

    ScreenDensity density(96);
    uidrv::Program app = uidrv::Program::launch(stack.halvorn_exe());
    const HWND box = open_information(app);
    const RECT at_96 = uidrv::window_rect(box);
    const RECT suggested{at_96.left, at_96.top, at_96.left + scaled(at_96.right - at_96.left, 144, 96),
                         at_96.top + scaled(at_96.bottom - at_96.top, 144, 96)};
    app.send_density_change(box, 144, suggested);
    for (const auto& c : uidrv::list_controls(box)) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text.substr(0, 40) + "\"");
        ASSERT_TRUE(opened_at_144.contains(c.id));
        const Drawing now = drawing(c.hwnd);
        ASSERT_TRUE(now.second.has_value() && opened_at_144[c.id].second.has_value());
        EXPECT_TRUE(now == opened_at_144[c.id])
            << "its text alone " << describe(*now.second) << ", in a box opened at 144 ppi "
            << describe(*opened_at_144[c.id].second);
    }
    expect_whole_texts_drawn(box, 144, false);
    screenshot(box, "halvorn-information-moved-to-144dpi.png");
    app.terminate();
}

}  // namespace
