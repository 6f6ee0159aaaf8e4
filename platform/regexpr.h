// Regular expressions as the programs use them: case-sensitive, \d \w \s, classes, anchors,
// greedy stars, a match anywhere in the text with the leftmost match winning.
#pragma once

#include <string>

namespace plat {

// True when the pattern matches anywhere in the text. An invalid pattern raises ERegExpr.
bool exec_regexpr(const std::string& pattern, const std::string& text);
// Every non-overlapping match, left to right, replaced by the replacement taken literally.
// An invalid pattern raises ERegExpr.
std::string replace_regexpr(const std::string& pattern, const std::string& text, const std::string& replacement);

}  // namespace plat
