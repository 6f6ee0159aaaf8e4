// The application object: creates the forms, runs the message loop, shows the plain message
// box, the message dialog and the default exception dialog. Everything native goes through the
// WidgetSet, which the Windows side implements and tests replace with a scripted double.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets.h"

namespace plat {

enum class DlgType { warning, information, custom /* no icon */ };

// The look of the default exception dialog.
enum class ExceptionStyle {
    ok_abort,        // the message, buttons OK and Abort
    ok_cancel_risk,  // the message (a full stop added when it has none), then the two lines
                     // "Press OK to ignore and risk data corruption." and
                     // "Press Cancel to kill the program.", buttons OK and Cancel
};
enum class ExceptionAnswer { ok, quit /* Abort or Cancel */ };

class Application;

class WidgetSet {
public:
    virtual ~WidgetSet() = default;
    virtual void initialize(Application& app) = 0;
    // Makes the native window and controls of a new form (hidden) and attaches the peers; a
    // widget set may wait with a form other than the main one until it is first shown.
    virtual void form_created(Form& form) = 0;
    virtual void show_form(Form& form) = 0;
    virtual void hide_form(Form& form) = 0;
    // Shows the form modally; returns once it is hidden again.
    virtual void show_modal(Form& form) = 0;
    // Handles messages until quit() was called (returns at once when it already was).
    virtual void run_loop(Application& app) = 0;
    virtual void process_messages() = 0;
    // Removes the mouse and keyboard messages that wait for the program's windows, unhandled.
    virtual void drop_pending_input() = 0;
    virtual void quit() = 0;
    virtual void minimize_app() = 0;
    virtual void message_box(const std::string& caption, const std::string& text) = 0;
    virtual void message_dialog(const std::string& caption, const std::string& text, DlgType type) = 0;
    virtual ExceptionAnswer exception_dialog(const std::string& caption, const std::string& text,
                                             ExceptionStyle style) = 0;
    // Ends the program at once.
    [[noreturn]] virtual void halt(int exit_code) = 0;
};

class Application {
public:
    explicit Application(WidgetSet& widgets);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Caption of plain message boxes and of the exception dialog: the program file's name
    // without extension, set by initialize().
    std::string title;
    bool show_main_form = true;
    bool scaled = false;
    ExceptionStyle exception_style = ExceptionStyle::ok_abort;

    void initialize();

    // Creates a form: `ref` refers to it before its create handler runs (handlers reach the
    // window through their form global). An exception from the create handler goes to
    // handle_exception and start-up goes on. The first form created is the main form.
    template <class F>
    void create_form(F*& ref)
    {
        auto form = std::make_unique<F>();
        ref = form.get();
        adopt(std::move(form));
    }

    // Shows the main form when show_main_form is on, then handles messages until terminated.
    void run();
    void terminate();
    bool terminated() const { return terminated_; }
    void minimize();
    void process_messages();
    // Drops the mouse and keyboard input that is waiting: what the person did while a handler
    // blocked the window would otherwise reach the controls as the handler has left them (a
    // second click of a double-click on a button that now reads the opposite caption).
    void drop_pending_input();

    // Runs an event handler as the message loop does: an exception that escapes it goes to
    // handle_exception. The native side calls every handler of a person's action through it.
    void dispatch(const std::function<void()>& handler);

    // The boxes below first drop the waiting input: a box is answered only by what the person does
    // once it is shown, not by a key pressed while a handler blocked the window (which the box
    // would take, and close before anyone read it).
    // The default exception dialog; Abort / Cancel end the program at once.
    void handle_exception(const std::exception& e);
    // The exception dialog's text for a message, in this application's style.
    std::string exception_text(const std::string& message) const;

    // The plain message box: the text, one OK button, modal, caption = title.
    void message_box(const std::string& text);
    // The message dialog with one OK button; its answer is never used.
    void message_dialog(const std::string& caption, const std::string& text, DlgType type);

    Form* main_form() const { return main_form_; }
    const std::vector<std::unique_ptr<Form>>& forms() const { return forms_; }
    WidgetSet& widgets() const { return widgets_; }

    // A close request of the main form ended up freeing it: the application ends.
    void main_form_closed();

private:
    void adopt(std::unique_ptr<Form> form);

    WidgetSet& widgets_;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* main_form_ = nullptr;
    bool terminated_ = false;
};

// The application of the running program (set by Application's constructor, cleared by its
// destructor). Forms use it for close requests and modal showing.
Application& application();
bool has_application();

}  // namespace plat
