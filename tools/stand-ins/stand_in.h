// What every stand-in program needs: its own place, its arguments and a way to say what it did.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace stand_in {

// The full path of the running program file.
std::filesystem::path program_path();

// The program's arguments as Windows splits its command line, without the program itself.
std::vector<std::wstring> arguments();

// Writes one line to standard output: to the console as UTF-16 when there is one (the service
// test's console window), otherwise as UTF-8 bytes (a pipe or a file).
void say(std::wstring_view line);

// The system's text for an error code, followed by the code itself.
std::wstring error_text(DWORD code);

// Runs a console stand-in's work and answers its exit code; an exception that escapes is said,
// after the program's name, and gives 1. When the environment variable BRK_STAND_IN_RECORD names
// a file, the program's name and its arguments are first added to it as one line, separated by
// tabs.
int run_console_program(const wchar_t* program_name, int (*work)());

// The text between double quotes, as a binary path or a message names it.
std::wstring in_quotes(std::wstring_view text);

}  // namespace stand_in
