// The command-line builder against the way Windows cuts a command line into arguments
// (CommandLineToArgvW and the C runtime). Properties:
// - every value, whatever it holds but a NUL, put between quotes by quote_argument comes back as
//   one argument, byte for byte (a value ending in backslashes too);
// - the process runner's rule wraps an element in double quotes only when it holds a blank and
//   no double quote, so the arguments a program sees are the elements for elements without
//   double quotes, tabs or NULs, and not empty; only those lines are compared, but every input
//   still runs under the sanitizers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "command_line.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t'; }

// The program name: up to the next double quote when it begins with one, else up to the
// first blank or tab; backslashes mean nothing here.
std::string program_name(const std::string& line, std::size_t& i)
{
    std::string name;
    if (i < line.size() && line[i] == '"') {
        const std::size_t end = line.find('"', i + 1);
        name = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? line.size() : end + 1;
    } else {
        while (i < line.size() && !is_separator(line[i])) name += line[i++];
    }
    return name;
}

// One argument: quotes group, 2n backslashes before a quote give n and the quote groups,
// 2n+1 give n and a literal quote, backslashes elsewhere stand for themselves.
std::string argument(const std::string& line, std::size_t& i)
{
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !is_separator(line[i]))) {
        if (line[i] == '\\') {
            std::size_t n = 0;
            while (i < line.size() && line[i] == '\\') ++n, ++i;
            if (i < line.size() && line[i] == '"') {
                arg.append(n / 2, '\\');
                if (n % 2) {
                    arg += '"';
                    ++i;
                }
            } else {
                arg.append(n, '\\');
            }
        } else if (line[i] == '"') {
            quoted = !quoted;
            ++i;
        } else {
            arg += line[i++];
        }
    }
    return arg;
}

std::vector<std::string> windows_arguments(const std::string& line)
{
    std::size_t i = 0;
    std::vector<std::string> args{program_name(line, i)};
    for (;;) {
        while (i < line.size() && is_separator(line[i])) ++i;
        if (i >= line.size()) break;
        args.push_back(argument(line, i));
    }
    return args;
}

bool plain(const std::string& e)
{
    return !e.empty() && e.find_first_of(std::string("\"\t\0", 3)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string executable = in.ConsumeRandomLengthString(64);
    std::vector<std::string> parameters;
    while (in.remaining_bytes() > 0 && parameters.size() < 8) parameters.push_back(in.ConsumeRandomLengthString(48));

    for (const std::string& p : parameters) {
        if (p.find('\0') != std::string::npos) continue;  // a NUL would end the line itself
        CHECK(windows_arguments("p.exe " + plat::quote_argument(p)) == (std::vector<std::string>{"p.exe", p}));
    }

    const std::string line = plat::build_command_line(executable, parameters);

    bool comparable = plain(executable);
    for (const std::string& p : parameters) comparable = comparable && plain(p);
    if (!comparable) return 0;
    std::vector<std::string> expected{executable};
    expected.insert(expected.end(), parameters.begin(), parameters.end());
    CHECK(windows_arguments(line) == expected);
    return 0;
}
