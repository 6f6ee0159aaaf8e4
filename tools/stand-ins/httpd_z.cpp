// Stands in for the stack's Apache server program in the tests and the demo. It installs,
// removes, starts and stops a Windows service whose process is this program, and, as a real
// server fails on a path it cannot resolve, it refuses to install while a configuration file of
// its stack still holds a "${" variable.
//
//   httpd_z -k install|uninstall|start|stop -n "NAME"
//   httpd_z -k runservice              (the service's own command line)
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "service_host.h"
#include "stand_in.h"
#include "wide_string.h"

namespace fs = std::filesystem;

namespace {

std::wstring lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// The files the server reads: conf\httpd.conf, then every conf\extra\*.conf in name order.
std::vector<fs::path> configuration_files(const fs::path& apache_folder)
{
    const fs::path conf = apache_folder / L"conf";
    std::vector<fs::path> extra;
    std::error_code error;
    for (fs::directory_iterator it(conf / L"extra", error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && lower(it->path().extension().wstring()) == L".conf") {
            extra.push_back(it->path());
        }
    }
    std::sort(extra.begin(), extra.end());
    std::vector<fs::path> files{conf / L"httpd.conf"};
    files.insert(files.end(), extra.begin(), extra.end());
    return files;
}

// Says on which lines a file still holds a "${" variable; false when it does or cannot be read.
// Comment lines are passed over, as the server does.
bool file_is_resolved(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        stand_in::say(L"Cannot open the configuration file " + file.wstring());
        return false;
    }
    bool resolved = true;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '#') continue;
        for (auto at = line.find("${"); at != std::string::npos; at = line.find("${", at + 2)) {
            const auto end = line.find_first_of("}\r\t ", at + 2);
            const auto length = end != std::string::npos && line[end] == '}' ? end - at + 1 : end - at;
            stand_in::say(file.wstring() + L", line " + std::to_wstring(number) + L": the variable " +
                          win32::to_wide(line.substr(at, length)) + L" is not resolved");
            resolved = false;
        }
    }
    if (in.bad()) {
        stand_in::say(L"Cannot read the configuration file " + file.wstring());
        return false;
    }
    return resolved;
}

bool configuration_is_resolved(const fs::path& apache_folder)
{
    stand_in::say(L"Checking the configuration files in " + apache_folder.wstring());
    bool resolved = true;
    for (const auto& file : configuration_files(apache_folder)) resolved = file_is_resolved(file) && resolved;
    if (resolved) stand_in::say(L"The configuration holds no unresolved variable.");
    return resolved;
}

int usage()
{
    stand_in::say(L"Usage: httpd_z -k install|uninstall|start|stop -n \"NAME\"");
    return 2;
}

int run()
{
    const auto args = stand_in::arguments();
    std::wstring action;
    std::wstring name;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        if (args[i] == L"-k" && has_value) {
            action = args[++i];
        } else if (args[i] == L"-n" && has_value) {
            name = args[++i];
        } else {
            return usage();
        }
    }
    if (action == L"runservice") return stand_in::run_as_service();
    if (name.empty()) return usage();
    if (action == L"install") {
        const fs::path program = stand_in::program_path();
        // The program lies in <stack>\core\apache2\bin.
        if (!configuration_is_resolved(program.parent_path().parent_path())) {
            stand_in::say(L"The " + stand_in::in_quotes(name) + L" service was not installed.");
            return 1;
        }
        return stand_in::install_service(name, stand_in::in_quotes(program.wstring()) + L" -k runservice");
    }
    if (action == L"uninstall") return stand_in::remove_service(name);
    if (action == L"start") return stand_in::start_service(name);
    if (action == L"stop") return stand_in::stop_service(name);
    return usage();
}

}  // namespace

int main() { return stand_in::run_console_program(L"httpd_z", run); }
