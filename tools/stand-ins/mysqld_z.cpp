// Stands in for the stack's MySQL server program in the tests and the demo. It installs and
// removes a Windows service whose process is this program; the service utility starts and
// stops that service with the system's sc.exe.
//
//   mysqld_z --install "NAME" --defaults-file="PATH"
//   mysqld_z --remove "NAME"
//   mysqld_z --defaults-file="PATH" "NAME"      (the service's own command line)
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "command_line.h"
#include "service_host.h"
#include "stand_in.h"
#include "wide_string.h"

namespace {

constexpr std::wstring_view defaults_option = L"--defaults-file=";

int usage()
{
    stand_in::say(L"Usage: mysqld_z --install \"NAME\" --defaults-file=\"PATH\" | --remove \"NAME\"");
    return 2;
}

int run()
{
    const auto args = stand_in::arguments();
    std::optional<std::wstring> install;
    std::optional<std::wstring> remove;
    std::optional<std::wstring> defaults_file;
    int plain_arguments = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        if (args[i] == L"--install" && has_value) {
            install = args[++i];
        } else if (args[i] == L"--remove" && has_value) {
            remove = args[++i];
        } else if (args[i].starts_with(defaults_option)) {
            defaults_file = args[i].substr(defaults_option.size());
        } else if (!args[i].starts_with(L"--")) {
            ++plain_arguments;  // the service's name on the service's own command line
        } else {
            return usage();
        }
    }
    if ((install && install->empty()) || (remove && remove->empty()) || (install && remove)) return usage();
    if (install) {
        // The service's command line: the values come back from it as they are, a trailing
        // backslash included.
        const auto argument = [](const std::wstring& value) {
            return win32::to_wide(plat::quote_argument(win32::to_utf8(value)));
        };
        std::wstring binary_path = stand_in::in_quotes(stand_in::program_path().wstring());
        if (defaults_file) binary_path += L" " + std::wstring(defaults_option) + argument(*defaults_file);
        binary_path += L" " + argument(*install);
        return stand_in::install_service(*install, binary_path);
    }
    if (remove) return stand_in::remove_service(*remove);
    if (plain_arguments <= 1) return stand_in::run_as_service();
    return usage();
}

}  // namespace

int main() { return stand_in::run_console_program(L"mysqld_z", run); }
