// A stack tree in memory, the doubles of every port and a headless application: the program is
// started the way its main block does it, then driven through its components.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "about_form.h"
#include "application.h"
#include "fake_ports.h"
#include "main_form.h"
#include "scripted_ui.h"
#include "service_functions.h"
#include "stack_layout.h"

namespace halvorn_test {

namespace sf = service_functions;

inline const std::string root = "C:\\Moorvale";

class HalvornTest : public ::testing::Test {
protected:
    fakes::FakePorts ports;
    fakes::ScriptedUi ui;
    plat::Application app{ui};

    HalvornTest()
    {
        ports.system.program_path = root + "\\Halvorn.exe";
        app.initialize();
    }
    ~HalvornTest() override
    {
        Main = nullptr;
        About = nullptr;
    }

    static std::string at(const std::string& relative) { return root + "\\" + relative; }
    static std::string back(std::size_t i) { return root + "\\core\\service_back\\" + back_names[i]; }
    static std::string config(std::size_t i) { return at(config_names[i]); }

    // The stack's configuration text of file i: every variable, in a line of its own and twice
    // on one line, so that a rewrite leaves visible marks.
    static std::string stack_text(std::size_t i)
    {
        return "# file " + std::to_string(i) +
               "\nDefine ROOT \"${ZK_ROOTF}\"\nServerRoot \"${SRVROOT}\"\nListen ${AP_PORT}\nListen ${AP_SSL_PORT}\n"
               "Home ${HOME} ${HOME}\nLoad ${PHP_SELECT}/${PHP_INI_SELECT}\nServerName ${ZK_SERVERNAME}\n"
               "DocumentRoot \"${ZK_ROOTF_WWW}\"\nSSL ${ZK_ROOTF_SSL}\n";
    }

    // Apache, MySQL and PHP 8.2 with their programs and configuration files; no INI file.
    void lay_out_stack()
    {
        ports.files.add_file(at("core\\apache2\\bin\\httpd_z.exe"), "MZ");
        ports.files.add_file(at("core\\mysql\\bin\\mysqld_z.exe"), "MZ");
        for (std::size_t i = 0; i < config_names.size(); ++i) ports.files.add_file(config(i), stack_text(i));
    }

    void write_ini(const std::string& relative, const std::string& text) { ports.files.add_file(at(relative), text); }

    // The server programs and sc.exe, as far as the service manager sees them: what a command
    // line asks of the default services zk_apache_1 and zk_mysql_1 happens at once, while
    // `serving` holds.
    void play_server_programs()
    {
        ports.processes.on_start = [this](const fakes::StartedProcess& p) {
            const std::string& line = p.command_line;
            auto& s = ports.services;
            if (!serving) return 0u;
            if (contains(line, "-k install -n \"zk_apache_1\"")) s.add("zk_apache_1");
            if (contains(line, "-k uninstall -n \"zk_apache_1\"")) s.remove("zk_apache_1");
            if (contains(line, "-k start -n \"zk_apache_1\"")) s.set_running("zk_apache_1", true);
            if (contains(line, "-k stop -n \"zk_apache_1\"")) s.set_running("zk_apache_1", false);
            if (contains(line, "--install \"zk_mysql_1\"")) s.add("zk_mysql_1");
            if (contains(line, "--remove \"zk_mysql_1\"")) s.remove("zk_mysql_1");
            if (contains(line, "sc.exe start \"zk_mysql_1\"")) s.set_running("zk_mysql_1", true);
            if (contains(line, "sc.exe stop \"zk_mysql_1\"")) s.set_running("zk_mysql_1", false);
            return 0u;
        };
    }
    bool serving = true;

    static bool contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }
    // Configuration file i holds no variable any more.
    bool rewritten(std::size_t i) const { return !contains(ports.files.bytes(config(i)).value(), "${"); }

    // The main block: the main window, then the hidden About box.
    void start()
    {
        app.create_form(Main);
        app.create_form(About);
    }

    std::vector<std::string> boxes() const { return ui.texts(fakes::UiEvent::message_box); }
    std::vector<std::string> exception_texts() const { return ui.texts(fakes::UiEvent::exception_dialog); }
    std::vector<std::string> command_lines() const
    {
        std::vector<std::string> lines;
        for (const auto& p : ports.processes.started) lines.push_back(p.command_line);
        return lines;
    }
    // The bytes of every file below the stack's root.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& path : ports.files.list(root)) {
            if (auto bytes = ports.files.bytes(path)) files[path] = *bytes;
        }
        return files;
    }
};

}  // namespace halvorn_test
