// The widget layer without a native side: what a person's clicks and keys do, and what the
// native side is told when a property changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets.h"

namespace {

using plat::ControlDef;
using plat::ControlKind;

// GB holds the labeled edit and Btn_in_group through their parent field, while Ed_port and Btn sit
// directly on the form; Ed_port accepts at most five characters.
const ControlDef controls[] = {
    {.name = "GB", .kind = ControlKind::group_box, .caption = "User"},
    {.name = "LB_name", .kind = ControlKind::labeled_edit, .parent = "GB", .caption = "Name:"},
    {.name = "Btn_in_group", .kind = ControlKind::button, .parent = "GB", .caption = "Inner"},
    {.name = "Ed_port", .kind = ControlKind::edit, .caption = "ignored", .max_length = 5},
    {.name = "Btn", .kind = ControlKind::button, .caption = "Save changes"},
};
const plat::FormDef form_def{.name = "Tmain", .caption = "Main"};

// The port edit's filter as the FTP controller sets it: digits, backspace and tab pass.
void digits_only(char& key)
{
    // Key 8 is backspace and key 9 is tab; any other non-digit is set to 0, which the edit then
    // discards.
    if (key != 8 && key != 9 && (key < '0' || key > '9')) key = 0;
}

TEST(Widgets, AClickOnADisabledControlDoesNothing)
{
    plat::Form form(form_def, controls);
    int clicks = 0;
    // Both handlers share one counter, so each check below counts the clicks that got through in
    // total.
    for (const char* name : {"Btn", "Btn_in_group"}) form.control(name).on_click = [&] { ++clicks; };

    form.control("Btn").click();
    EXPECT_EQ(clicks, 1);
    form.control("Btn").set_enabled(false);
    form.control("Btn").click();
    EXPECT_EQ(clicks, 1);

    form.control("GB").set_enabled(false);  // a disabled group disables what it holds
    // enabled reports the control's own flag, which disabling the group leaves untouched;
    // effectively_enabled also takes the parent into account.
    EXPECT_TRUE(form.control("Btn_in_group").enabled());
    EXPECT_FALSE(form.control("Btn_in_group").effectively_enabled());
    form.control("Btn_in_group").click();
    EXPECT_EQ(clicks, 1);
    // Re-enabling the group is enough, since the button's own flag never changed.
    form.control("GB").set_enabled(true);
    form.control("Btn_in_group").click();
    EXPECT_EQ(clicks, 2);
}

TEST(Widgets, KeysRefusedByTheHandlerAreDiscardedAndMaxLengthHolds)
{
    plat::Form form(form_def, controls);
    plat::Control& ed = form.control("Ed_port");
    EXPECT_EQ(ed.text(), "");  // an edit starts empty, whatever the table's caption
    ed.on_key_press = digits_only;

    // The filter keeps the four digits and refuses the letter, the blank, the dash and the escape
    // byte; tab passes the filter but adds no character.
    for (char key : std::string("2a1 -\x1B"
                                "2\t1"))
        ed.key_press(key);
    EXPECT_EQ(ed.text(), "2121");
    ed.key_press('5');
    ed.key_press('6');  // a sixth digit is refused
    EXPECT_EQ(ed.text(), "21215");
    // Backspace removes the last character; further backspaces on an empty edit change nothing.
    ed.key_press(8);
    EXPECT_EQ(ed.text(), "2121");
    for (int i = 0; i < 6; ++i) ed.key_press(8);
    EXPECT_EQ(ed.text(), "");

    ed.set_text("123456");  // the program itself is not limited
    EXPECT_EQ(ed.text(), "123456");
}

TEST(Widgets, EditsInADisabledGroupTakeNoKeys)
{
    plat::Form form(form_def, controls);
    plat::Control& name = form.control("LB_name");
    // A labeled edit has a label caption taken from the table and its own text, which starts
    // empty.
    EXPECT_EQ(name.label_caption(), "Name:");
    EXPECT_EQ(name.text(), "");
    name.key_press('a');
    form.control("GB").set_enabled(false);
    // The key is dropped because the parent group is disabled, although the edit's own flag is
    // still on.
    name.key_press('b');
    EXPECT_EQ(name.text(), "a");
}

// Logs every notification under its control's name; the log is held by pointer so that all peers
// append to one vector owned by the test, in call order.
struct RecordingPeer : plat::ControlPeer {
    std::vector<std::string>* log;
    std::string name;
    RecordingPeer(std::vector<std::string>& l, std::string n) : log(&l), name(std::move(n)) {}
    void caption_changed() override { log->push_back(name + " caption"); }
    void enabled_changed() override { log->push_back(name + " enabled"); }
    void color_changed() override { log->push_back(name + " color"); }
    void visible_changed() override { log->push_back(name + " visible"); }
    void focus() override { log->push_back(name + " focus"); }
};

TEST(Widgets, ChangesReachTheNativeSideOnlyWhenSomethingChanged)
{
    plat::Form form(form_def, controls);
    std::vector<std::string> log;
    RecordingPeer gb(log, "GB"), name(log, "LB_name"), inner(log, "Btn_in_group"), btn(log, "Btn");
    // Peers are attached by pointer; here they live until the end of the test, after the last
    // change.
    form.control("GB").attach_peer(&gb);
    form.control("LB_name").attach_peer(&name);
    form.control("Btn_in_group").attach_peer(&inner);
    form.control("Btn").attach_peer(&btn);

    // Disabling the group notifies the group first and then each control it holds; the repeated
    // call, and the caption set to its current value, notify nothing.
    form.control("GB").set_enabled(false);
    form.control("GB").set_enabled(false);
    form.control("Btn").set_caption("Save changes");
    form.control("Btn").set_caption("Stop FZ Server");
    form.control("Btn").set_color(plat::clLime);
    form.control("Btn").set_visible(false);
    // Text arriving from the native side updates the control without calling its peer back.
    form.control("LB_name").native_text_changed("typed");  // comes from the native side: not echoed
    EXPECT_EQ(log, (std::vector<std::string>{"GB enabled", "LB_name enabled", "Btn_in_group enabled", "Btn caption",
                                             "Btn color", "Btn visible"}));
    EXPECT_EQ(form.control("LB_name").text(), "typed");
}

}  // namespace
