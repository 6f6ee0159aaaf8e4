/*
 * Implements the application object. The constructor registers the object as the current
 * application, which application() dereferences and has_application() tests. The application owns
 * every form in forms_, and the first form it adopts becomes the main form. run() shows that form
 * and then hands control to the widget set's loop. terminate() sets a flag and quits the loop, so
 * a run() after it returns at once. Exceptions from the create handlers and from dispatched
 * handlers all end in handle_exception.
 */
#include "application.h"

#include "ports.h"
#include "strutils.h"

namespace plat {

namespace {
Application* current_app = nullptr;
}

// No null check: call this only while an Application exists, which has_application() tells.
Application& application() { return *current_app; }
bool has_application() { return current_app != nullptr; }

Application::Application(WidgetSet& widgets) : widgets_(widgets) { current_app = this; }

Application::~Application()
{
    // The forms are freed first, while application() still reaches this object.
    forms_.clear();
    // Only clears the global when it still points here, so destroying an older application leaves
    // a newer one registered.
    if (current_app == this) current_app = nullptr;
}

void Application::initialize()
{
    // The title is filled only when none was set and a system port exists.
    if (title.empty() && ports().system) {
        std::string name = extract_file_name(ports().system->program_file_path());
        const auto dot = name.rfind('.');
        // rfind cuts only the last extension: "tool.v2.exe" gives "tool.v2".
        if (dot != std::string::npos) name.erase(dot);
        title = name;
    }
    widgets_.initialize(*this);
}

void Application::adopt(std::unique_ptr<Form> owned)
{
    // The reference is taken before the move, which leaves `owned` empty.
    Form& form = *owned;
    forms_.push_back(std::move(owned));
    if (!main_form_) main_form_ = &form;
    widgets_.form_created(form);
    try {
        if (form.on_create) form.on_create();
    } catch (const std::exception& e) {
        handle_exception(e);
    }
}

void Application::run()
{
    // After terminate(), neither the main form is shown nor the loop entered.
    if (terminated_) return;
    if (main_form_ && show_main_form) main_form_->show();
    widgets_.run_loop(*this);
}

void Application::terminate()
{
    terminated_ = true;
    widgets_.quit();
}

void Application::main_form_closed() { terminate(); }

void Application::minimize() { widgets_.minimize_app(); }

void Application::process_messages() { widgets_.process_messages(); }

void Application::drop_pending_input() { widgets_.drop_pending_input(); }

std::string Application::exception_text(const std::string& message) const
{
    if (exception_style == ExceptionStyle::ok_abort) return message;
    std::string text = message;
    // A message without a final full stop gets one: "Disk full" becomes "Disk full." followed by
    // the two lines.
    if (text.empty() || text.back() != '.') text += '.';
    return text + "\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.";
}

void Application::handle_exception(const std::exception& e)
{
    widgets_.drop_pending_input();
    const ExceptionAnswer answer = widgets_.exception_dialog(title, exception_text(e.what()), exception_style);
    // Abort or Cancel stop the program with exit code 1; OK goes on.
    if (answer == ExceptionAnswer::quit) widgets_.halt(1);
}

void Application::dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        handle_exception(e);
    }
}

void Application::message_box(const std::string& text)
{
    widgets_.drop_pending_input();
    widgets_.message_box(title, text);
}

void Application::message_dialog(const std::string& caption, const std::string& text, DlgType type)
{
    widgets_.drop_pending_input();
    widgets_.message_dialog(caption, text, type);
}

}  // namespace plat
