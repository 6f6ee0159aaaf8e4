// The native widget set: the forms' windows, the message loop with dialog keyboard handling,
// modal forms, and the program's message boxes and exception dialog.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "dialogs.h"
#include "form_window.h"
#include "handles.h"
#include "system_error.h"
#include "win32_platform.h"
#include "window.h"

namespace win32 {

namespace {

using ui::FormWindow;

class NativeWidgetSet final : public plat::WidgetSet {
public:
    NativeWidgetSet() = default;
    ~NativeWidgetSet() override
    {
        // Owned forms (the About box) before the main form that owns them.
        while (!forms_.empty()) forms_.pop_back();
    }

    void initialize(plat::Application& app) override
    {
        app_ = &app;
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
        if (!::InitCommonControlsEx(&icc)) throw_os_error(::GetLastError());

        // The program's icon becomes the icon of its windows; a program without one keeps the
        // system's default.
        HINSTANCE instance = ::GetModuleHandleW(nullptr);
        big_icon_.reset(
            static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                            ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR)));
        small_icon_.reset(
            static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                            ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
        ui::register_window_classes(big_icon_.get(), small_icon_.get());
    }

    void form_created(plat::Form& form) override
    {
        // The main window is made at once. Another form's window waits until the form is first
        // shown: until then nobody sees it, and the program starts without making it. Made later,
        // it takes the form's state as it is then.
        if (app_ && app_->main_form() == &form) {
            make_window(form);
        } else {
            not_yet_made_.push_back(&form);
        }
    }

    void show_form(plat::Form& form) override
    {
        if (FormWindow* w = window_to_show(form)) w->show();
    }

    void hide_form(plat::Form& form) override
    {
        if (FormWindow* w = window_of(form)) w->hide();
    }

    void show_modal(plat::Form& form) override
    {
        FormWindow* modal = window_to_show(form);
        if (!modal) return;
        // Every other window of the program stays disabled while the modal form is up.
        std::vector<HWND> disabled;
        for (const auto& w : forms_) {
            if (w.get() != modal && ::IsWindowVisible(w->hwnd()) && ::IsWindowEnabled(w->hwnd())) {
                static_cast<void>(::EnableWindow(w->hwnd(), FALSE));  // answers the previous state
                disabled.push_back(w->hwnd());
            }
        }
        modal->begin_modal(std::move(disabled));
        if (!::IsWindowVisible(modal->hwnd())) modal->show();
        while (form.visible() && !quit_) {
            if (!next_message()) break;
        }
        modal->end_modal();
    }

    void run_loop(plat::Application&) override
    {
        while (!quit_) {
            if (!next_message()) break;
        }
    }

    void process_messages() override
    {
        MSG msg;
        while (!quit_ && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit_ = true;
                ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loops further out
                break;
            }
            deliver(msg);
        }
    }

    void drop_pending_input() override
    {
        // PeekMessageW first takes in what the window system delivered meanwhile (under Wine the
        // X11 events of clicks made during the wait), so that input goes as well.
        constexpr UINT ranges[][2] = {
            {WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}, {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
        MSG msg;
        for (const auto& range : ranges) {
            while (::PeekMessageW(&msg, nullptr, range[0], range[1], PM_REMOVE)) {
            }
        }
    }

    void quit() override
    {
        quit_ = true;
        ::PostQuitMessage(0);  // wakes the loop waiting in GetMessageW
    }

    void minimize_app() override
    {
        if (context_.main_window) static_cast<void>(::ShowWindow(context_.main_window, SW_MINIMIZE));
    }

    void message_box(const std::string& caption, const std::string& text) override
    {
        ui::show_message_box(dialog_owner(), caption, text, plat::DlgType::custom);
    }

    void message_dialog(const std::string& caption, const std::string& text, plat::DlgType type) override
    {
        ui::show_message_box(dialog_owner(), caption, text, type);
    }

    plat::ExceptionAnswer exception_dialog(const std::string& caption, const std::string& text,
                                           plat::ExceptionStyle style) override
    {
        return ui::show_exception_dialog(dialog_owner(), caption, text, style);
    }

    [[noreturn]] void halt(int exit_code) override { ::ExitProcess(static_cast<UINT>(exit_code)); }

private:
    FormWindow* make_window(plat::Form& form)
    {
        // A window that cannot be made leaves the form headless; the person learns why.
        try {
            context_.scaled = app_ && app_->scaled;
            const bool is_main = app_ && app_->main_form() == &form;
            // Other forms are owned by the main window: they stay above it and get no taskbar button.
            auto window = std::make_unique<FormWindow>(form, context_, is_main ? nullptr : context_.main_window);
            if (is_main) context_.main_window = window->hwnd();
            forms_.push_back(std::move(window));
            return forms_.back().get();
        } catch (const std::exception& e) {
            if (app_) app_->handle_exception(e);
        }
        return nullptr;
    }

    FormWindow* window_of(const plat::Form& form) const
    {
        for (const auto& w : forms_) {
            if (&w->form() == &form) return w.get();
        }
        return nullptr;
    }

    // The form's window, made now when the form is shown for the first time.
    FormWindow* window_to_show(plat::Form& form)
    {
        const auto waiting = std::find(not_yet_made_.begin(), not_yet_made_.end(), &form);
        if (waiting == not_yet_made_.end()) return window_of(form);
        not_yet_made_.erase(waiting);
        return make_window(form);
    }

    bool is_form_window(HWND hwnd) const
    {
        for (const auto& w : forms_) {
            if (w->hwnd() == hwnd) return true;
        }
        return false;
    }

    // The window a box belongs to: the active one of this thread, else the visible main window.
    HWND dialog_owner() const
    {
        if (HWND active = ::GetActiveWindow()) return active;
        if (context_.main_window && ::IsWindowVisible(context_.main_window)) return context_.main_window;
        return nullptr;
    }

    // Waits for one message and delivers it; false once the quit message came.
    bool next_message()
    {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) throw_os_error(::GetLastError());
        if (got == 0) {
            quit_ = true;
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loops further out
            return false;
        }
        deliver(msg);
        return true;
    }

    void deliver(MSG& msg)
    {
        // The dialog keyboard interface (Tab, Shift+Tab, arrows) in our forms.
        HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && is_form_window(root) && ::IsDialogMessageW(root, &msg)) return;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }

    plat::Application* app_ = nullptr;
    ui::UiContext context_;
    unique_hicon big_icon_, small_icon_;
    bool quit_ = false;
    std::vector<std::unique_ptr<FormWindow>> forms_;
    std::vector<plat::Form*> not_yet_made_;  // forms whose window waits for their first showing
};

}  // namespace

std::unique_ptr<plat::WidgetSet> make_widget_set() { return std::make_unique<NativeWidgetSet>(); }

}  // namespace win32
