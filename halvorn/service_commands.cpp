// The service commands: install, remove, start and stop each service, or refuse to and say why.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "ports.h"
#include "service_functions.h"
#include "service_internal.h"

namespace service_functions {

namespace {

// The Apache program's parameters for one action on the stack's service.
std::vector<std::string> apache_parameters(const char* action)
{
    return {"-k", action, "-n", quoted(apache_service_name)};
}

std::string mysql_program() { return mysql_bin_folder + "\\" + mysql_exe_name; }
// A double quote in a value would end the quoting that the value stands in and let the rest of
// it pass as parameters of their own (another service's name, another action); a control
// character would cut the command line short. Halvorn runs elevated, and the stack's INI files
// are usually writable by anyone who uses the stack.
// The MySQL program reads its command line in the system's ANSI code page, where Windows turns
// a character the code page lacks into a look-alike: a full-width quote or reverse solidus into
// '"' or '\\', an ideographic space into a blank, with the same effect.
std::string unsafe_value_refusal(const std::string& cannot, const std::vector<CommandValue>& values,
                                 bool read_in_ansi_code_page = false)
{
    for (const auto& [what, value] : values) {
        if (value.find('"') != std::string::npos || breaks_command_line(value)) {
            return cannot + ": the " + what + "\r\n\r\n" + visible(value) +
                   "\r\n\r\nholds a double quote or a control character.\r\nNothing has been changed.";
        }
        if (read_in_ansi_code_page && !plat::ports().system->ansi_code_page_holds(value)) {
            return cannot + ": the " + what + "\r\n\r\n" + value +
                   "\r\n\r\nholds a character that the system's code page does not have, so the MySQL program "
                   "would not read it as written.\r\nNothing has been changed.";
        }
    }
    return {};
}

// Starts the command without a console and without waiting, then checks the service state once
// a second, at most 61 times, and shows the failure text when it never holds. A command that
// cannot be run safely shows why and runs nothing.
void run_service_command(const std::string& refusal, const std::string& program, std::vector<std::string> parameters,
                         const std::function<bool()>& done, const char* failure_text, std::uint32_t pause_ms = 0)
{
    if (!refusal.empty()) {
        show_message(refusal);
        return;
    }
    {
        plat::Process process;
        process.executable = program;
        process.parameters = std::move(parameters);
        process.options.no_console = plat::NoConsole::no_window;
        process.execute();
    }
    plat::Clock& clock = *plat::ports().clock;
    if (pause_ms > 0) clock.sleep_ms(pause_ms);
    std::int32_t failed_checks = 0;
    while (true) {
        if (done()) return;
        clock.sleep_ms(1000);
        ++failed_checks;
        if (failed_checks > 60) break;
    }
    show_message(failure_text);
}

std::string cannot_text(const char* server, ServiceAction action)
{
    const char* const done[] = {"installed", "removed", "started", "stopped"};
    return std::string("The ") + server + " service cannot be " + done[static_cast<int>(action)];
}

}  // namespace

std::string zk_apache_command_refusal(ServiceAction action)
{
    return unsafe_value_refusal(cannot_text("Apache", action), apache_values());
}

std::string zk_mysql_command_refusal(ServiceAction action)
{
    // Only what stands on the action's command line: sc.exe is named by the system folder.
    const bool mysql_program_runs = action == ServiceAction::install || action == ServiceAction::uninstall;
    std::vector<CommandValue> values;
    if (mysql_program_runs) values.push_back({"MySQL program path", mysql_program()});
    values.push_back({"MySQL service name", mysql_service_name});
    if (action == ServiceAction::install) values.push_back({"MySQL option file", mysql_defaults_file});
    return unsafe_value_refusal(cannot_text("MySQL", action), values, mysql_program_runs);
}

void zk_install_apache_service()
{
    run_service_command(
        zk_apache_command_refusal(ServiceAction::install), apache_program(), apache_parameters("install"),
        [] { return zk_service_installed(apache_service_name); }, "Failed to Install Apache as a service");
}

void zk_uninstall_apache_service()
{
    run_service_command(
        zk_apache_command_refusal(ServiceAction::uninstall), apache_program(), apache_parameters("uninstall"),
        [] { return !zk_service_installed(apache_service_name); }, "Failed to Uninstall Apache service");
}

void zk_start_apache_service()
{
    run_service_command(
        zk_apache_command_refusal(ServiceAction::start), apache_program(), apache_parameters("start"),
        [] { return zk_service_running(apache_service_name); }, "Failed to start Apache service", 2000);
}

void zk_stop_apache_service()
{
    run_service_command(
        zk_apache_command_refusal(ServiceAction::stop), apache_program(), apache_parameters("stop"),
        [] { return !zk_service_running(apache_service_name); }, "Failed to stop Apache service");
}

void zk_install_mysql_service()
{
    run_service_command(
        zk_mysql_command_refusal(ServiceAction::install), mysql_program(),
        {"--install", quoted(mysql_service_name), "--defaults-file=" + quoted(mysql_defaults_file)},
        [] { return zk_service_installed(mysql_service_name); }, " Failed to Install MYSQL as a service");
}

void zk_uninstall_mysql_service()
{
    run_service_command(
        zk_mysql_command_refusal(ServiceAction::uninstall), mysql_program(), {"--remove", quoted(mysql_service_name)},
        [] { return !zk_service_installed(mysql_service_name); }, "Failed to Uninstall MySQL service");
}

void zk_start_mysql_service()
{
    run_service_command(
        zk_mysql_command_refusal(ServiceAction::start), system_program("sc.exe"), {"start", quoted(mysql_service_name)},
        [] { return zk_service_running(mysql_service_name); }, "Failed to start MySQL service");
}

void zk_stop_mysql_service()
{
    run_service_command(
        zk_mysql_command_refusal(ServiceAction::stop), system_program("sc.exe"), {"stop", quoted(mysql_service_name)},
        [] { return !zk_service_running(mysql_service_name); }, "Failed to stop MySQL service");
}

}  // namespace service_functions
