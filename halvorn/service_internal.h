// Helpers that the service utility's task files share; only those files include this header.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "application.h"
#include "command_line.h"
#include "ports.h"
#include "service_functions.h"
#include "strutils.h"

namespace service_functions {

inline plat::FileSystem& files() { return *plat::ports().files; }

inline void show_message(const std::string& text) { plat::application().message_box(text); }

// A control character (any code below 0x20) in a value would cut short or break the command
// line, the path or the message that the value stands in.
inline bool breaks_command_line(const std::string& value)
{
    return std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A value as a message box can show it: a control character would cut the text short or break it.
inline std::string visible(std::string value)
{
    for (char& c : value) {
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    return value;
}

// A back-up copy is made under this name beside its final one; the name is free of every entry
// of both lists (the start-up makes sure of it).
inline std::string copying_name(const std::string& back) { return back + ".copying"; }

// The back-up record: which file each copy in the back-up folder belongs to, and whether it is
// trusted. It lies beside the copies, under a name no copy can take (the start-up makes sure).
inline constexpr const char* record_name = "halvorn-record.txt";

// A file name as Windows takes it for comparison: trailing dots and blanks dropped (Windows
// drops them), ASCII letters in lower case.
inline std::string name_key(std::string name)
{
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return plat::lower_ascii(name);
}

// Whether a file of that name could be taken for a temporary file that Halvorn or the platform
// makes beside a file (a copy being made, a replacement's new or old content) or for the back-up
// record, whose leftovers are deleted or which is trusted by name.
bool taken_for_own_file(const std::string& name);

// The entries of the two lists that name distinct configuration files, as indices: a file that
// stands twice (PHP_INI_SELECT naming php-cli.ini) is handled once.
std::vector<std::size_t> distinct_entries();


// A value that a command hands to its program as one argument, between double quotes written so
// that the program gets the value back as it is: a value ending in a backslash (an AppNumber
// such as x\ ) would otherwise escape the closing quote and let the rest of the line pass as
// arguments of their own, another action on another service among them.
inline std::string quoted(const std::string& text) { return plat::quote_argument(text); }

inline std::string apache_program() { return apache_bin_folder + "\\" + apache_exe_name; }

// Named by its full path, so that no program of the same name in the stack's or the current
// folder is started in its place.
inline std::string system_program(const char* file_name)
{
    return plat::ports().system->system_folder() + "\\" + file_name;
}

// A value that a command hands to its program: what it is, for the message, and the value.
struct CommandValue {
    const char* what;
    std::string value;
};

inline std::vector<CommandValue> apache_values()
{
    return {{"Apache program path", apache_program()}, {"Apache service name", apache_service_name}};
}

}  // namespace service_functions
