// Regular expressions as the programs use them. A character is one byte of the text; letter
// case counts. Supported: literals, "." (any byte, line breaks included), classes "[...]" and
// "[^...]" with ranges, \d \w \s and their negations \D \W \S (ASCII: \w is exactly the digits,
// the letters of both cases and "_"), \n \r \t \f \v \xHH, a backslash before any other
// non-alphanumeric character for that character, groups "(...)" and "(?:...)", alternation
// "|", the quantifiers * + ? {n} {n,} {n,m} (greedy, or lazy with a following "?"), the anchors
// ^ and $ (start and end of the text) and \b \B. There are no back-references.
// A pattern matches anywhere in the text. A search takes time in proportion to the length of the
// text times the size of the pattern, without recursion on the text. The last few patterns used
// are kept compiled, so a pattern tried on every line of a file is compiled once; a line that
// lacks a stretch of plain characters the pattern needs is turned away without running it.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// True when the pattern matches anywhere in the text. An invalid pattern raises ERegExpr.
bool exec_regexpr(const std::string& pattern, std::string_view text);

}  // namespace plat
