#include "command_line.h"

namespace plat {

std::string quote_element(const std::string& element)
{
    if (element.find(' ') != std::string::npos && element.find('"') == std::string::npos) {
        return "\"" + element + "\"";
    }
    return element;
}

std::string build_command_line(const std::string& executable, const std::vector<std::string>& parameters)
{
    std::string line = quote_element(executable);
    for (const std::string& p : parameters) {
        line += ' ';
        line += quote_element(p);
    }
    return line;
}

std::uint32_t Process::execute() const { return ports().processes->start(command_line(), options); }

}  // namespace plat
