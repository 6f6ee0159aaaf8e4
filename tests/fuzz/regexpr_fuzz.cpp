// The pattern engine against the standard library's ECMAScript engine, on patterns made of the
// pieces the programs' patterns use and on short texts (the standard engine recurses on the
// text, so long texts are not its ground). Compared: whether a pattern matches. "." is compared
// on texts without line breaks, which it takes here and the standard engine does not.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <regex>
#include <string>

#include "check.h"
#include "errors.h"
#include "regexpr.h"

namespace {

const char* const pieces[] = {
    "a",     "b",         "c", "ab", ".",   "\\.", "\\d", "\\w", "\\s", "\\D", "\\W",    "[ab]",   "[^a]",
    "[a-c]", "[\\d|\\w]", "(", ")",  "(?:", "|",   "*",   "+",   "?",   "*?",  "+?",     "??",     "{2}",
    "{1,2}", "{0,}",      "^", "$",  "\\b", "\\B", "SSL", "Key", "\"",  "x*",  "(a|ab)", "(ab|a)", "Moorvale",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::string pattern;
    const int count = in.ConsumeIntegralInRange(1, 8);
    for (int i = 0; i < count; ++i) pattern += in.PickValueInArray(pieces);
    std::string text = in.ConsumeRandomLengthString(48);
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }

    std::regex standard;
    try {
        standard = std::regex(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        return 0;
    }
    bool ours = false;
    try {
        ours = plat::exec_regexpr(pattern, text);
    } catch (const plat::ERegExpr&) {
        return 0;  // the standard engine takes a few forms that ours refuses ("a{2}{3}")
    }
    CHECK(ours == std::regex_search(text, standard));
    return 0;
}
