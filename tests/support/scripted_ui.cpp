/*
 * Records each window action and dialog as a UiEvent and plays back the input and answers a test
 * has scripted. Message boxes and dialogs all pass through dialog(), which stores the event before
 * the on_dialog hook runs. process_messages() first hands out the queued input and then runs
 * on_process_messages, which is guarded so that a nested call does not run it again. Exception
 * dialogs take their answers from the front of exception_answers. Input goes through the
 * application's dispatch only once initialize() has stored the application; before that it is run
 * directly.
 */
#include "scripted_ui.h"

namespace fakes {

// Keeps the recorded order. For form events this yields empty strings, because the form's name is
// stored in caption and text is left empty.
std::vector<std::string> ScriptedUi::texts(UiEvent::Kind kind) const
{
    std::vector<std::string> result;
    for (const UiEvent& e : events) {
        if (e.kind == kind) result.push_back(e.text);
    }
    return result;
}

// Stored so that deliver_pending_input() can send input through the application; until this call
// app_ stays null.
void ScriptedUi::initialize(plat::Application& app) { app_ = &app; }

void ScriptedUi::form_created(plat::Form&) {}

void ScriptedUi::show_form(plat::Form& form) { events.push_back({UiEvent::show_form, form.def().name, {}}); }

void ScriptedUi::hide_form(plat::Form& form) { events.push_back({UiEvent::hide_form, form.def().name, {}}); }

void ScriptedUi::show_modal(plat::Form& form)
{
    events.push_back({UiEvent::show_modal, form.def().name, {}});
    if (on_show_modal) on_show_modal(form);
}

void ScriptedUi::run_loop(plat::Application&) {}

void ScriptedUi::process_messages()
{
    ++process_messages_calls;
    // Queued input is handed out before the re-entry check, so a nested call still delivers clicks
    // queued by the hook even though it does not run the hook again.
    deliver_pending_input();
    if (!on_process_messages || in_process_messages_) return;
    in_process_messages_ = true;
    // The flag is cleared on both paths, so an exception thrown out of the hook, such as Halted,
    // does not make every later call skip it.
    try {
        on_process_messages();
    } catch (...) {
        in_process_messages_ = false;
        throw;
    }
    in_process_messages_ = false;
}

void ScriptedUi::drop_pending_input()
{
    ++drop_pending_input_calls;
    // The hook runs before the queue is cleared, so it can still see the input that is about to be
    // dropped.
    if (on_drop_pending_input) on_drop_pending_input();
    pending_input.clear();
}

void ScriptedUi::deliver_pending_input()
{
    while (!pending_input.empty()) {
        // Each item is moved out and popped before it runs, so input that it queues is handed out
        // by this same loop.
        const std::function<void()> input = std::move(pending_input.front());
        pending_input.pop_front();
        if (app_) {
            app_->dispatch(input);
        } else {
            input();
        }
    }
}

void ScriptedUi::quit()
{
    quit_called = true;
    events.push_back({UiEvent::quit, {}, {}});
}

void ScriptedUi::minimize_app() { events.push_back({UiEvent::minimize, {}, {}}); }

void ScriptedUi::dialog(UiEvent event)
{
    events.push_back(event);
    if (on_dialog) on_dialog(event);  // a copy: the hook may record further events
}

void ScriptedUi::message_box(const std::string& caption, const std::string& text)
{
    dialog({UiEvent::message_box, caption, text});
}

void ScriptedUi::message_dialog(const std::string& caption, const std::string& text, plat::DlgType type)
{
    dialog({UiEvent::message_dialog, caption, text, type});
}

plat::ExceptionAnswer ScriptedUi::exception_dialog(const std::string& caption, const std::string& text,
                                                   plat::ExceptionStyle style)
{
    dialog({UiEvent::exception_dialog, caption, text, plat::DlgType::custom, style});
    // Each queued answer is used once, front first; once the queue is empty the answer is OK.
    if (exception_answers.empty()) return plat::ExceptionAnswer::ok;
    const plat::ExceptionAnswer answer = exception_answers.front();
    exception_answers.pop_front();
    return answer;
}

void ScriptedUi::halt(int exit_code) { throw Halted{exit_code}; }

}  // namespace fakes
