// What one run of the FTP controller needs around it in the tests and the fuzzer: its state put
// back as before a run, and a widget set whose edits hold text as Windows edits do.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "main_unit.h"
#include "scripted_ui.h"
#include "unicode.h"
#include "widgets.h"

namespace lark_test {

namespace mu = main_unit;

// Every global of the unit back to its value before start-up: the next start is a new run.
inline void reset_unit_state()
{
    for (std::string* text :
         {&mu::fz_exe_name, &mu::fzi_exe_name, &mu::fz_server_folder, &mu::stack_root_folder, &mu::fz_portable_folder,
          &mu::fz_root_folder, &mu::fz_exe_path, &mu::fz_xml_path, &mu::zk_fz_ini_path, &mu::ftp_port,
          &mu::account_name, &mu::account_password, &mu::old_ftp_port, &mu::old_account_name, &mu::old_account_password,
          &mu::shown_account_name, &mu::shown_account_password, &mu::shown_ftp_port}) {
        text->clear();
    }
    mu::fz_start_safety_time = mu::fz_stop_safety_time = mu::fzi_start_safety_time = mu::fzi_stop_safety_time = 0;
    mu::user_found = mu::startup_complete = mu::fz_running = mu::fzi_running = false;
    mu::main = nullptr;
}

// The text a Windows edit gives back for the UTF-8 it was given: it holds UTF-16, so each byte
// that begins no well-formed UTF-8 sequence comes back as U+FFFD.
inline std::string as_an_edit_holds(const std::string& text)
{
    std::string held;
    for (std::size_t at = 0; at < text.size();) {
        const plat::Utf8Char c = plat::decode_utf8(text, at);
        held += c.valid ? text.substr(at, c.length) : std::string("\xEF\xBF\xBD");
        at += c.length;
    }
    return held;
}

// The scripted widget set, with each edit of a new form given a native side that, like the
// Windows edit, reports back the text it now holds whenever the program sets one.
class WindowsEditsUi : public fakes::ScriptedUi {
public:
    void form_created(plat::Form& form) override
    {
        ScriptedUi::form_created(form);
        for (const auto& control : form.controls()) {
            if (control->kind() != plat::ControlKind::edit && control->kind() != plat::ControlKind::labeled_edit)
                continue;
            peers_.push_back(std::make_unique<EditPeer>(*control));
            control->attach_peer(peers_.back().get());
        }
    }

private:
    class EditPeer : public plat::ControlPeer {
    public:
        explicit EditPeer(plat::Control& edit) : edit_(edit) {}
        void caption_changed() override { edit_.native_text_changed(as_an_edit_holds(edit_.text())); }
        void enabled_changed() override {}
        void color_changed() override {}
        void visible_changed() override {}
        void focus() override {}

    private:
        plat::Control& edit_;
    };

    std::vector<std::unique_ptr<EditPeer>> peers_;
};

}  // namespace lark_test
