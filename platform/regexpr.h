// Regular expressions as the programs use them. A character is one byte of the text; letter
// case counts. Supported: literals, "." (any byte, line breaks included), classes "[...]" and
// "[^...]" with ranges, \d \w \s and their negations \D \W \S (ASCII: \w is exactly the digits,
// the letters of both cases and "_"), \n \r \t \f \v \xHH, a backslash before any other
// non-alphanumeric character for that character, groups "(...)" and "(?:...)", alternation
// "|", the quantifiers * + ? {n} {n,} {n,m} (greedy, or lazy with a following "?"), the anchors
// ^ and $ (start and end of the text) and \b \B. There are no back-references.
// A pattern matches anywhere in the text; the leftmost match wins, and among the matches that
// begin there the one a backtracking engine would find first (greedy quantifiers as long as the
// rest still matches). A search takes time in proportion to the length of the text times the
// size of the pattern, without recursion on the text. The last few patterns used are kept
// compiled, so a pattern tried on every line of a file is compiled once; a line that lacks a
// stretch of plain characters the pattern needs is turned away without running the pattern.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// True when the pattern matches anywhere in the text. An invalid pattern raises ERegExpr.
bool exec_regexpr(const std::string& pattern, std::string_view text);
// Every non-overlapping match, left to right, replaced by the replacement taken literally. After
// an empty match the character behind it is kept and the search goes on behind that character.
// An invalid pattern raises ERegExpr.
std::string replace_regexpr(const std::string& pattern, std::string_view text, const std::string& replacement);

}  // namespace plat
