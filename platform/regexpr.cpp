#include "regexpr.h"

#include <regex>

#include "errors.h"

namespace plat {

namespace {
std::regex compile(const std::string& pattern)
{
    try {
        return std::regex(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        throw ERegExpr("TRegExpr compile: " + std::string(e.what()) + " in \"" + pattern + "\"");
    }
}
}  // namespace

bool exec_regexpr(const std::string& pattern, const std::string& text)
{
    return std::regex_search(text, compile(pattern));
}

std::string replace_regexpr(const std::string& pattern, const std::string& text, const std::string& replacement)
{
    const std::regex re = compile(pattern);
    std::string out;
    auto tail_start = text.cbegin();
    for (auto it = std::sregex_iterator(text.cbegin(), text.cend(), re); it != std::sregex_iterator(); ++it) {
        out.append(tail_start, (*it)[0].first);
        out += replacement;  // taken literally: no group references
        tail_start = (*it)[0].second;
    }
    out.append(tail_start, text.cend());
    return out;
}

}  // namespace plat
