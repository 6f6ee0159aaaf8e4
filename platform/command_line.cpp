/*
 * Builds Windows command lines and starts them: a parameter with blanks is quoted with backslash
 * escaping, the executable is only wrapped, and Process::execute hands the line to the process
 * port.
 */
#include "command_line.h"

namespace plat {

namespace {

bool wrapped(const std::string& element)
{
    // "a b" is wrapped, while "a \"b\"" and "ab" pass unchanged.
    return element.find(' ') != std::string::npos && element.find('"') == std::string::npos;
}

}  // namespace

std::string quote_argument(const std::string& value)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : value) {
        if (c == '\\') {
            // Backslashes are counted, not written, until the next character decides how many are
            // needed.
            ++backslashes;
            continue;
        }
        // Before a quote, 2n backslashes give n; 2n+1 give n and the quote itself.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, '\\');  // the closing quote must still close
    quoted += '"';
    return quoted;
}

std::string quote_element(const std::string& element) { return wrapped(element) ? quote_argument(element) : element; }

std::string build_command_line(const std::string& executable, const std::vector<std::string>& parameters)
{
    std::string line = wrapped(executable) ? "\"" + executable + "\"" : executable;
    for (const std::string& p : parameters) {
        line += ' ';
        line += quote_element(p);
    }
    return line;
}

std::uint32_t Process::execute() const { return ports().processes->start(command_line(), options); }

}  // namespace plat
