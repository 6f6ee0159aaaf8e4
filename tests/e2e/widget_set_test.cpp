// The native widget set in this process, for what neither program's window shows: a key filter
// that changes a key to another one, edits that keep their component's text in step both ways,
// the input that waited while a handler blocked the window, a label that holds its text at a font
// size where Wine draws wider than it measures, and pictures scaled smoothly to any size.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <vector>

#include "application.h"
#include "picture.h"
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

// A form made for 126 pixels per inch and not scaled: its 8-pt font is 14 pixels per em, where
// Tahoma has no embedded bitmap and Wine draws its lines wider than GetTextExtentPoint32 measures
// them (Wine's message font at 120 ppi had that size).
const plat::FormDef wide_drawing_form_def = {.name = "Wide",
                                             .caption = "Widget set label probe",
                                             .client_width = 500,
                                             .client_height = 60,
                                             .design_ppi = 126,
                                             .position = plat::Position::screen_center};

const std::array<plat::ControlDef, 1> wide_drawing_controls = {{
    {.name = "Credits",
     .kind = plat::ControlKind::label,
     .caption = "People / developers who have contributed to Brackwell:",
     .bounds = {10, 10, 0, 0},
     .id = 21},
}};

struct WideDrawing : plat::Form {
    WideDrawing() : plat::Form(wide_drawing_form_def, wide_drawing_controls) {}
};
WideDrawing* wide_drawing = nullptr;

TEST(WidgetSet, LabelHoldsTheWholeTextItDraws)
{
    const auto widgets = win32::make_widget_set();
    plat::Application app(*widgets);
    app.initialize();
    app.create_form(wide_drawing);
    wide_drawing->show();
    const HWND window = uidrv::find_window("Widget set label probe", ::GetCurrentProcessId());
    ASSERT_NE(window, nullptr);
    const HWND label = ::GetDlgItem(window, 21);
    ASSERT_NE(label, nullptr);
    const auto drawn = uidrv::ink(label);
    const auto alone = uidrv::ink(label, uidrv::InkOf::text_alone);
    ASSERT_TRUE(drawn.has_value());
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(drawn->width(), alone->width()) << "the label cuts its text";
    EXPECT_EQ(drawn->height(), alone->height());
    RECT client{};
    ::GetClientRect(label, &client);
    EXPECT_LE(alone->right, client.right);
    wide_drawing->hide();
}

// A picture of `width` x `height` pixels, premultiplied blue-green-red-alpha, each from `pixel`.
struct TestPicture {
    int width, height;
    std::vector<BYTE> pixels;

    template <typename Pixel>
    TestPicture(int w, int h, Pixel pixel) : width(w), height(h), pixels(static_cast<size_t>(w * h) * 4)
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::array<BYTE, 4> p = pixel(x, y);
                std::copy(p.begin(), p.end(), pixels.begin() + (y * w + x) * 4);
            }
        }
    }
    win32::ui::PictureSource source() const { return {pixels.data(), width, height, false}; }
};

// The blended pixels of a rendered picture, as 0x00RRGGBB, row by row.
std::vector<std::uint32_t> pixels_of(const win32::ui::Picture& picture)
{
    DIBSECTION dib{};
    EXPECT_EQ(::GetObjectW(picture.bitmap.get(), sizeof dib, &dib), static_cast<int>(sizeof dib));
    std::vector<std::uint32_t> out(static_cast<size_t>(picture.width * picture.height));
    const auto* bits = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
    for (size_t i = 0; i < out.size(); ++i) out[i] = bits[i] & 0x00FFFFFF;
    return out;
}

// Half-transparent red over white everywhere: pink at every size, edges and corners included (a
// scaler that lets weights fall off at the edges darkens or lightens them).
TEST(Picture, AnEvenColourStaysEvenAtEverySize)
{
    const TestPicture half_red(198, 82, [](int, int) { return std::array<BYTE, 4>{0, 0, 128, 128}; });
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{132, 54}, {165, 68}, {198, 82}, {264, 109}, {1, 1}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const win32::ui::Picture picture = win32::ui::render_picture(half_red.source(), w, h, RGB(255, 255, 255));
        ASSERT_EQ(picture.width, w);
        ASSERT_EQ(picture.height, h);
        for (const std::uint32_t p : pixels_of(picture)) {
            ASSERT_EQ(p, 0x00FF7F7Fu);
        }
    }
}

// At its own size the picture is drawn pixel for pixel; halved, every two columns of black and
// white become one grey column, not one of either (which a scaler that picks pixels would give).
TEST(Picture, KeepsItsPixelsAtItsOwnSizeAndAveragesWhenShrunk)
{
    const TestPicture stripes(8, 4, [](int x, int) {
        const BYTE v = x % 2 ? 255 : 0;
        return std::array<BYTE, 4>{v, v, v, 255};
    });
    const std::vector<std::uint32_t> same = pixels_of(win32::ui::render_picture(stripes.source(), 8, 4, RGB(9, 9, 9)));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(same[static_cast<size_t>(y * 8 + x)], x % 2 ? 0x00FFFFFFu : 0u);
    }
    for (const std::uint32_t p : pixels_of(win32::ui::render_picture(stripes.source(), 4, 4, RGB(9, 9, 9)))) {
        EXPECT_EQ(p, 0x00808080u);
    }
}

}  // namespace
