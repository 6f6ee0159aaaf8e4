// The headless widget set: records every message box, dialog and window action, and answers
// dialogs as the test says.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "application.h"

namespace fakes {

struct UiEvent {
    enum Kind { message_box, message_dialog, exception_dialog, show_form, hide_form, show_modal, minimize, quit } kind;
    std::string caption;  // box / dialog caption, or the form's name for form events
    std::string text;
    plat::DlgType type = plat::DlgType::custom;                   // message_dialog
    plat::ExceptionStyle style = plat::ExceptionStyle::ok_abort;  // exception_dialog
};

// Thrown by halt(): the program would have ended at once.
struct Halted {
    int exit_code;
};

class ScriptedUi : public plat::WidgetSet {
public:
    std::vector<UiEvent> events;
    // Answers for the exception dialogs, in order; when empty the answer is OK.
    std::deque<plat::ExceptionAnswer> exception_answers;
    // Called by process_messages(): a test runs "the person's" actions here (nested handlers).
    // A process_messages() made while it runs is counted but does not call it again.
    std::function<void()> on_process_messages;
    int process_messages_calls = 0;
    // Input that reached the window while a handler blocked it (the person's clicks and keys, as
    // calls such as a control's click()), waiting in the queue. deliver_pending_input() hands it
    // out as the message loop does once the handler has returned (each through the application's
    // dispatch, once it has been initialised), and process_messages() does too;
    // drop_pending_input() discards it, after calling on_drop_pending_input.
    std::deque<std::function<void()>> pending_input;
    std::function<void()> on_drop_pending_input;
    int drop_pending_input_calls = 0;
    void deliver_pending_input();
    // Called while a form is shown modally (the test closes it by returning).
    std::function<void(plat::Form&)> on_show_modal;
    // Called when a message box or dialog is shown (after recording it).
    std::function<void(const UiEvent&)> on_dialog;
    bool quit_called = false;

    // The texts of all events of one kind, in order.
    std::vector<std::string> texts(UiEvent::Kind kind) const;

    // plat::WidgetSet
    void initialize(plat::Application& app) override;
    void form_created(plat::Form& form) override;
    void show_form(plat::Form& form) override;
    void hide_form(plat::Form& form) override;
    void show_modal(plat::Form& form) override;
    void run_loop(plat::Application& app) override;  // returns at once
    void process_messages() override;
    void drop_pending_input() override;
    void quit() override;
    void minimize_app() override;
    void message_box(const std::string& caption, const std::string& text) override;
    void message_dialog(const std::string& caption, const std::string& text, plat::DlgType type) override;
    plat::ExceptionAnswer exception_dialog(const std::string& caption, const std::string& text,
                                           plat::ExceptionStyle style) override;
    [[noreturn]] void halt(int exit_code) override;  // throws Halted

private:
    void dialog(UiEvent event);
    bool in_process_messages_ = false;
    plat::Application* app_ = nullptr;
};

}  // namespace fakes
