// The application object on the scripted UI: form creation, the default exception dialog and
// the ends of the program.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "application.h"
#include "fake_ports.h"
#include "scripted_ui.h"

namespace {

using fakes::UiEvent;
using plat::ExceptionAnswer;
using plat::ExceptionStyle;

// Designated initializers: fields left unnamed take their defaults.
const plat::ControlDef main_controls[] = {{.name = "Btn", .kind = plat::ControlKind::button, .caption = "Go"}};

// A form whose create handler reaches the window through its global, and may fail.
struct MainForm : plat::Form {
    // Both statics are reset in SetUp, so a failure text or pointer from one test cannot reach the
    // next.
    static MainForm* global;
    static std::string fail_with;
    bool saw_itself = false;
    bool create_finished = false;
    int closes = 0;

    MainForm() : Form({.name = "Tmain", .caption = "Main"}, main_controls)
    {
        // The handler compares global with this. That comparison checks that create_form fills the
        // caller's pointer before it runs the handler.
        on_create = [this] {
            saw_itself = global == this;
            if (!fail_with.empty()) throw std::runtime_error(fail_with);
            create_finished = true;
        };
        on_close = [this](plat::CloseAction&) { ++closes; };
    }
};
MainForm* MainForm::global = nullptr;
std::string MainForm::fail_with;

struct AboutForm : plat::Form {
    AboutForm() : Form({.name = "TAbout", .caption = "About"}, {}) {}
};

// Members are built in declaration order, so ui exists before app is given it.
class ApplicationTest : public testing::Test {
protected:
    fakes::FakePorts fake;
    fakes::ScriptedUi ui;
    plat::Application app{ui};
    AboutForm* about = nullptr;

    void SetUp() override
    {
        MainForm::global = nullptr;
        MainForm::fail_with.clear();
        app.initialize();
    }

    // Keeps the recorded events of one kind, in the order they happened.
    std::vector<UiEvent> events(UiEvent::Kind kind) const
    {
        std::vector<UiEvent> out;
        for (const UiEvent& e : ui.events) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }
};

TEST_F(ApplicationTest, TheGlobalIsSetBeforeTheCreateHandlerAndTheFirstFormIsTheMainForm)
{
    // about starts as nullptr and is filled by create_form. The first form created becomes the
    // main form, and every form stays hidden until run(), which shows only the main one.
    app.create_form(MainForm::global);
    app.create_form(about);
    ASSERT_NE(MainForm::global, nullptr);
    EXPECT_TRUE(MainForm::global->saw_itself);
    EXPECT_EQ(app.main_form(), MainForm::global);
    EXPECT_FALSE(MainForm::global->visible());

    app.run();
    EXPECT_TRUE(MainForm::global->visible());
    EXPECT_FALSE(about->visible());
}

TEST_F(ApplicationTest, AFailingCreateHandlerShowsTheDialogAndStartUpGoesOnAfterOk)
{
    // The handler throws, so create_finished stays false. The dialog appears once with the
    // ok_abort style, the form is still kept as the main form, and the next create_form still
    // runs.
    MainForm::fail_with = "Unable to open file \"C:\\Moorvale\\home\\zk_config\\zk_user.ini\"";
    app.create_form(MainForm::global);
    app.create_form(about);

    const auto dialogs = events(UiEvent::exception_dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "Halvorn");  // the program file's name
    EXPECT_EQ(dialogs[0].text, MainForm::fail_with);
    EXPECT_EQ(dialogs[0].style, ExceptionStyle::ok_abort);
    EXPECT_FALSE(MainForm::global->create_finished);
    EXPECT_EQ(app.main_form(), MainForm::global);
    ASSERT_NE(about, nullptr);
    app.run();
    EXPECT_TRUE(MainForm::global->visible());
}

TEST_F(ApplicationTest, AbortOrCancelEndsTheProgramAtOnce)
{
    // For each style, a quit answer ends the program through fakes::Halted, both from a create
    // handler and from a dispatched call. The answers are set anew before each call so each dialog
    // has one to take.
    for (ExceptionStyle style : {ExceptionStyle::ok_abort, ExceptionStyle::ok_cancel_risk}) {
        app.exception_style = style;
        ui.exception_answers = {ExceptionAnswer::quit};
        MainForm::fail_with = "boom";
        MainForm* form = nullptr;
        EXPECT_THROW(app.create_form(form), fakes::Halted);

        ui.exception_answers = {ExceptionAnswer::quit};
        EXPECT_THROW(app.dispatch([] { throw std::runtime_error("boom"); }), fakes::Halted);
    }
}

// ok_abort shows the message unchanged. ok_cancel_risk adds "." unless the message already ends in
// one, then adds two instruction lines. In the third case, "Failed to execute x : 2." already ends
// in "." and gains no second one.
TEST_F(ApplicationTest, TheExceptionTextOfEachStyle)
{
    struct {
        ExceptionStyle style;
        const char* message;
        const char* text;
    } const cases[] = {
        {ExceptionStyle::ok_abort, "System error, (OS Code 5):\r\nAccess is denied",
         "System error, (OS Code 5):\r\nAccess is denied"},
        {ExceptionStyle::ok_cancel_risk, "\"abc\" is an invalid integer",
         "\"abc\" is an invalid integer.\r\nPress OK to ignore and risk data corruption.\r\n"
         "Press Cancel to kill the program."},
        {ExceptionStyle::ok_cancel_risk, "Failed to execute x : 2.",
         "Failed to execute x : 2.\r\nPress OK to ignore and risk data corruption.\r\n"
         "Press Cancel to kill the program."},
    };
    for (const auto& c : cases) {
        app.exception_style = c.style;
        // Cleared so that each case finds exactly one dialog of its own.
        ui.events.clear();
        app.dispatch([&] { throw std::runtime_error(c.message); });
        const auto dialogs = events(UiEvent::exception_dialog);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].text, c.text);
        EXPECT_EQ(dialogs[0].style, c.style);
    }
}

TEST_F(ApplicationTest, ClosingTheMainFormRunsItsHandlerThenEndsTheApplication)
{
    app.create_form(MainForm::global);
    app.create_form(about);
    app.run();
    about->show();

    about->close();  // another form only hides
    EXPECT_FALSE(about->visible());
    EXPECT_FALSE(app.terminated());

    // Closing the main form runs on_close once, hides the form, marks the application terminated
    // and asks the UI to quit.
    MainForm::global->close();
    EXPECT_EQ(MainForm::global->closes, 1);
    EXPECT_FALSE(MainForm::global->visible());
    EXPECT_TRUE(app.terminated());
    EXPECT_TRUE(ui.quit_called);
}

TEST_F(ApplicationTest, TerminateDuringStartUpShowsNoWindow)
{
    app.create_form(MainForm::global);
    // terminate() before run() makes run() show no form, so no show_form event is recorded.
    app.terminate();
    app.run();
    EXPECT_FALSE(MainForm::global->visible());
    EXPECT_TRUE(events(UiEvent::show_form).empty());
}

TEST_F(ApplicationTest, MessageBoxesCarryTheApplicationTitle)
{
    // message_box takes the application's title as its caption; message_dialog uses the caption it
    // is given.
    app.message_box("Config file/s not found. Application will now terminate.");
    app.message_dialog("Warning", "Remember to change user password", plat::DlgType::warning);
    ASSERT_EQ(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[0].kind, UiEvent::message_box);
    EXPECT_EQ(ui.events[0].caption, "Halvorn");
    EXPECT_EQ(ui.events[1].caption, "Warning");
    EXPECT_EQ(ui.events[1].type, plat::DlgType::warning);
}

// A key pressed while a handler blocked the window waits in the queue; a box that the handler
// then shows would take it and close before anyone read it. Every box starts without it.
TEST_F(ApplicationTest, EveryBoxIsShownWithoutTheInputThatWaited)
{
    int delivered = 0;
    const std::function<void()> shows[] = {
        [&] { app.message_box("Failed to Install Apache as a service"); },
        [&] {
            app.message_dialog("Warning", "To change parameters first stop ZileZilla Server", plat::DlgType::warning);
        },
        [&] { app.dispatch([] { throw std::runtime_error("Unable to create file"); }); },
    };
    // One input is queued before each way a box can appear. on_dialog records the queue size at
    // the moment the box shows, and that size must be 0. The start value of 99 makes a box that
    // never reaches on_dialog fail the check.
    for (const auto& show : shows) {
        ui.pending_input.push_back([&] { ++delivered; });
        std::size_t waiting_when_shown = 99;
        ui.on_dialog = [&](const UiEvent&) { waiting_when_shown = ui.pending_input.size(); };
        show();
        EXPECT_EQ(waiting_when_shown, 0u);
    }
    // After all three shows, nothing queued is still waiting, so delivery calls no handler; one
    // event was recorded per show.
    ui.deliver_pending_input();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(ui.events.size(), 3u);
}

}  // namespace
