// The command-line rule of the process runner, and the runner itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ports.h"

namespace plat {

// The value between double quotes, written so that Windows' splitting of a command line
// (CommandLineToArgvW, the C runtime) gives it back as one argument, byte for byte: a run of
// backslashes before a double quote, the closing one included, is doubled, and a double quote
// inside the value gets one more backslash. Backslashes anywhere else stand for themselves.
std::string quote_argument(const std::string& value);
// An element is wrapped in double quotes only when it holds a blank and no double quote, so an
// element that already carries double quotes passes unchanged. A wrapped parameter is written
// as quote_argument writes it: a trailing backslash would otherwise escape the closing quote.
std::string quote_element(const std::string& element);
// The executable, then each parameter in order, each preceded by one blank. Windows reads a
// quoted program name up to the next double quote, backslashes meaning nothing there, so the
// executable is only wrapped.
std::string build_command_line(const std::string& executable, const std::vector<std::string>& parameters);

// The process runner: set the program, the parameters and the options, then Execute.
class Process {
public:
    std::string executable;
    std::vector<std::string> parameters;
    StartOptions options;

    std::string command_line() const { return build_command_line(executable, parameters); }
    // Starts the command through ports().processes; raises EProcess when it cannot be started.
    // Returns the exit code when options.wait_on_exit, 0 otherwise.
    std::uint32_t execute() const;
};

}  // namespace plat
