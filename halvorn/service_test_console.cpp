// The Apache service test: a console that installs the Apache service and removes it again.
#include <string>

#include "command_line.h"
#include "service_functions.h"
#include "service_internal.h"

namespace service_functions {

std::string zk_service_test_refusal()
{
    // Inside the console command the interpreter would act on these even between quotes
    // (% expands, " ends the quoting), or split the command at them; a control character would
    // cut the command line short, so that the console installs a service it never removes.
    const std::string special = "&|<>^%\"";
    for (const auto& [what, value] : apache_values()) {
        const std::string cannot = std::string("The Apache service test cannot run: the ") + what + "\r\n\r\n";
        if (value.find_first_of(special) != std::string::npos) {
            return cannot + value +
                   "\r\n\r\nholds a character that the command window treats specially (& | < > ^ % \").\r\n"
                   "Nothing has been changed.";
        }
        if (breaks_command_line(value)) {
            return cannot + visible(value) + "\r\n\r\nholds a control character.\r\nNothing has been changed.";
        }
    }
    return {};
}

void zk_run_apache_service_test()
{
    if (const std::string refusal = zk_service_test_refusal(); !refusal.empty()) {
        show_message(refusal);
        return;
    }
    plat::Process process;
    process.executable = system_program("cmd.exe");
    // The program path is quoted always, so that the interpreter never splits it.
    // clang-format off
    process.parameters = {
        "/T:B0", "/K", "title", "Apache service test",
        "&&", quoted(apache_program()), "-k", "install", "-n", quoted(apache_service_name),
        "&&", quoted(apache_program()), "-k", "uninstall", "-n", quoted(apache_service_name),
    };
    // clang-format on
    process.options.wait_on_exit = true;
    process.execute();
}

}  // namespace service_functions
