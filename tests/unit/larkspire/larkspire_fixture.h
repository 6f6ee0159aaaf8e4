// A stack tree in memory with Larkspire in its fz_server folder, and the program started as its
// main block starts it, over the scripted UI.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "errors.h"
#include "fake_ports.h"
#include "main_unit.h"
#include "program_run.h"
#include "scripted_ui.h"

namespace lark_test {

inline const std::string kRoot = "D:\\Moorvale";
inline const std::string kProgram = kRoot + "\\fz_server\\Larkspire.exe";
inline const std::string kPortable = kRoot + "\\fz_server\\fz_portable";
inline const std::string kIni = kPortable + "\\zk_fz.ini";
inline const std::string kXml = kPortable + "\\FileZilla Server.xml";
inline const std::string kFzExe = kPortable + "\\FileZilla Server.exe";
inline const std::string kFziExe = kPortable + "\\FileZilla Server Interface.exe";

// MD5 of the default password "kq_wolf408".
inline const std::string kDefaultDigest = "aeba0023a3f9ee6839216582c441767f";

// Joins lines with CR LF after each, as every save writes them.
inline std::string crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The server configuration as the stack ships it, with the account's element and a second
// account before it.
inline std::vector<std::string> shipped_xml_lines(const std::string& digest = kDefaultDigest)
{
    return {
        "<FileZillaServer>",
        "    <Settings>",
        "        <Item name=\"Serverports\" type=\"string\">21</Item>",
        "        <Item name=\"SSL Key file\" "
        "type=\"string\">C:\\Moorvale\\fz_server\\fz_portable\\certificate.crt</Item>",
        "        <Item name=\"SSL Certificate file\" "
        "type=\"string\">C:\\Moorvale\\fz_server\\fz_portable\\certificate.crt</Item>",
        "    </Settings>",
        "    <Users>",
        "        <User Name=\"zk_user\">",
        "            <Option Name=\"Pass\">" + digest + "</Option>",
        "            <Permissions>",
        "                <Permission Dir=\"C:\\Moorvale\\www\">",
        "                    <Option Name=\"FileRead\">1</Option>",
        "                </Permission>",
        "            </Permissions>",
        "        </User>",
        "    </Users>",
        "</FileZillaServer>",
    };
}

class LarkspireTest : public ::testing::Test {
protected:
    LarkspireTest()
    {
        reset_unit_state();
        fakes.system.program_path = kProgram;
        fakes.files.add_dir(kRoot + "\\www");
        fakes.files.add_file(kXml, crlf(shipped_xml_lines()));
    }
    ~LarkspireTest() override
    {
        app.reset();
        mu::main = nullptr;
    }

    // The main block: the application over the scripted UI, the window created (its create
    // handler runs the start-up), then run (shows the window when the start-up allows it).
    void start()
    {
        app = std::make_unique<plat::Application>(ui);
        app->exception_style = plat::ExceptionStyle::ok_cancel_risk;
        app->initialize();
        app->create_form(mu::main);
        app->run();
    }

    // Started, with what the start-up showed and wrote behind us.
    void start_clean()
    {
        start();
        ui.events.clear();
        fakes.files.log.clear();
    }

    mu::Tmain& win() { return *mu::main; }

    // A person's click, delivered as the message loop delivers it (exceptions to the dialog).
    void click(plat::Control* control)
    {
        app->dispatch([control] { control->click(); });
    }

    std::string file(const std::string& path) { return fakes.files.bytes(path).value_or("<missing>"); }

    std::vector<std::string> texts(fakes::UiEvent::Kind kind) const { return ui.texts(kind); }

    // How many times the file was replaced (saved) so far.
    int saves(const std::string& path) const
    {
        return static_cast<int>(std::count(fakes.files.log.begin(), fakes.files.log.end(), "replace " + path));
    }

    bool minimized() const
    {
        return std::any_of(ui.events.begin(), ui.events.end(),
                           [](const fakes::UiEvent& e) { return e.kind == fakes::UiEvent::minimize; });
    }

    fakes::FakePorts fakes;
    // Its edits hold text as Windows edits do.
    WindowsEditsUi ui;
    std::unique_ptr<plat::Application> app;
};

}  // namespace lark_test
