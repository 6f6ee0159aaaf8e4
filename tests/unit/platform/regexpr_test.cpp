/*
 * Checks plat::exec_regexpr, which reports whether a pattern matches anywhere in a text unless
 * anchors tie it down, and which raises plat::ERegExpr for a malformed pattern. Most tests build a
 * table of MatchCase rows and hand it to expect_matches, so every row is checked and reported on
 * its own. The tables cover the program-name and configuration-line patterns, class and quantifier
 * syntax, and optional parts that the early rejection of texts must not demand. Further tests
 * cover reuse of compiled patterns, the text of errors, and lines of more than 200,000 characters.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "errors.h"
#include "regexpr.h"

namespace {

// One row: the pattern, the text it runs on, and whether a match is expected.
struct MatchCase {
    const char* pattern;
    const char* text;
    bool match;
};

// EXPECT rather than ASSERT keeps checking the remaining rows after one fails, and the message
// names the failing row.
void expect_matches(std::span<const MatchCase> cases)
{
    for (const MatchCase& c : cases) {
        EXPECT_EQ(plat::exec_regexpr(c.pattern, c.text), c.match) << c.pattern << " on " << c.text;
    }
}

// The class takes digits, word characters and a bar, and the anchors with \. demand that the whole
// name end in .exe; "httpd_2.4.exe" therefore fails, because its first point is not in the class.
constexpr const char* apache = "^httpd_[\\d|\\w]+\\.exe$";
// The leading and trailing .* let the key name and the file name sit anywhere in the line, but
// only in that order; each unescaped point accepts any separator.
constexpr const char* ssl_key = ".*SSL.Key.file.*certificate\\.crt.*";
constexpr const char* ssl_cert = ".*SSL.Certificate.file.*certificate\\.crt.*";

TEST(RegExpr, ServerProgramNames)
{
    // $ matches only at the very end of the text, so a trailing newline makes the row with \n
    // fail.
    const MatchCase cases[] = {
        {apache, "httpd_z.exe", true},
        {apache, "httpd_2_4.exe", true},
        {apache, "httpd_Z64.exe", true},
        {apache, "httpd_|.exe", true},  // a bar inside a class stands for itself
        {apache, "httpd.exe", false},
        {apache, "HTTPD_Z.EXE", false},
        {apache, "httpd_.exe", false},
        {apache, "httpd-z.exe", false},
        {apache, "httpd_2.4.exe", false},
        {apache, "xhttpd_z.exe", false},
        {apache, "httpd_z.exe.bak", false},
        {apache, "httpd_z.exe\n", false},
        {apache, "httpd_\xC3\xA9.exe", false},  // \w is ASCII only
        {"^mysqld_[\\d|\\w]+\\.exe$", "mysqld_z.exe", true},
        {"^mysqld_[\\d|\\w]+\\.exe$", "mysqld.exe", false},
    };
    expect_matches(cases);
}

TEST(RegExpr, ConfigurationLines)
{
    // Unanchored patterns match anywhere in the line, so "Permission Dir=" is found behind tabs
    // and a tag opener, but only in that exact case.
    const MatchCase cases[] = {
        {ssl_key, "    <Item name=\"SSL Key file\" type=\"string\">C:\\old\\place\\certificate.crt</Item>", true},
        {ssl_key, "<Item name=\"SSL_Key-file\">certificate.crt", true},  // "." is any character
        {ssl_key, "<Item name=\"SSL Key file\" type=\"string\">C:\\old\\server.key</Item>", false},
        {ssl_key, "<Item name=\"ssl key file\" type=\"string\">certificate.crt</Item>", false},  // case counts
        {ssl_key, "<Item name=\"SSL Key file\">certificateXcrt</Item>", false},                  // "\." is a point
        {ssl_key, "certificate.crt SSL Key file", false},
        {ssl_key, "", false},
        {ssl_cert, "<Item name=\"SSL Certificate file\" type=\"string\">D:\\certificate.crt</Item>", true},
        {ssl_cert, "<Item name=\"SSL Key file\" type=\"string\">D:\\certificate.crt</Item>", false},
        {"Permission Dir=", "\t\t<Permission Dir=\"E:\\x\">", true},
        {"Permission Dir=", "<permission dir=\"E:\\x\">", false},
        {".*", "", true},  // an empty line is a valid input
        {"a", "", false},
        {"S.L", "S\rL", true},  // "." takes line breaks too
        {"S.L", "S\nL", true},
        {"^b", "ab", false},
        {"a$", "ab", false},
        {"\\bKey\\b", "SSL Key file", true},
        {"\\bKey\\b", "SSLKeyfile", false},
    };
    expect_matches(cases);
}

TEST(RegExpr, SyntaxOfClassesAndQuantifiers)
{
    // Inside a class, a ] right after [ or [^ is literal, and so is a - at the end of a class or
    // after an escape such as \d; a brace without a count is literal too.
    const MatchCase cases[] = {
        {"^[]a]+$", "]a]", true},
        {"^[^]a]$", "b", true},
        {"^[a-c-]+$", "a-c", true},
        {"^[\\d-]+$", "1-2", true},
        {"^a{2,3}$", "aaa", true},
        {"^a{2,3}$", "aaaa", false},
        {"^a{2,}$", "aaaaa", true},
        {"^a{2}$", "a", false},
        {"^a{$", "a{", true},  // not a counted repetition: a literal brace
        {"^(?:ab|cd)+$", "abcdab", true},
        {"^\\x41\\.\\s\\S$", "A. x", true},
        {"^\\D\\W$", "a!", true},
        {"^\\D\\W$", "1!", false},
        {"^\\w+$", "abc_XYZ019", true},
        {"^\\w+$", "a-b", false},
    };
    expect_matches(cases);
}

// A text is turned away early when it lacks a stretch of plain characters that every match
// holds; characters that a repetition or an alternative may leave out belong to no such stretch.
TEST(RegExpr, OptionalPartsAreNotRequiredOfTheText)
{
    // Each row puts characters into a part that may be left out or repeated: with ab*c, the text
    // must not be required to hold "abc", or "ac" would be turned away before matching.
    const MatchCase cases[] = {
        {"ab*c", "ac", true},     {"ab*c", "abbc", true},       {"ab+c", "abbc", true},
        {"ab+c", "ac", false},    {"a\\d?c", "a1c", true},      {"(ab)*c", "c", true},
        {"(?:ab)?c", "xc", true}, {"ab|cd", "cd", true},        {"a(bc|de)f", "adef", true},
        {"x{0}y", "y", true},     {"(abc){2}", "abcabc", true}, {"(abc){2}", "abc", false},
        {"ab\\Bc", "abc", true},  {"y\\b f", "Key file", true}, {"y\\b f", "Keyfile", false},
    };
    expect_matches(cases);
}

// Patterns are kept compiled; many of them in turn must each keep its own meaning.
TEST(RegExpr, ManyPatternsInTurnKeepTheirOwnMeaning)
{
    // Three rounds of the same twelve patterns make later rounds reuse the kept compiled forms;
    // each must still accept exactly n letters a and refuse n+1, e.g. ^a{3}$ takes aaa but not
    // aaaa.
    for (int round = 0; round < 3; ++round) {
        for (int n = 1; n <= 12; ++n) {
            const std::string pattern = "^a{" + std::to_string(n) + "}$";
            EXPECT_TRUE(plat::exec_regexpr(pattern, std::string(static_cast<std::size_t>(n), 'a'))) << pattern;
            EXPECT_FALSE(plat::exec_regexpr(pattern, std::string(static_cast<std::size_t>(n) + 1, 'a'))) << pattern;
        }
    }
}

TEST(RegExpr, InvalidPatternRaisesERegExprNamingIt)
{
    // Each pattern is malformed: an unbalanced group or class, a quantifier with nothing to repeat
    // or repeated again, a reversed range or count, a back-reference with no group, an unknown
    // escape, or a count of 1001, which is refused.
    const char* const cases[] = {"(",     "a)",     "[a",  "*a",  "a**",     "a{2}{3}", "\\",
                                 "[z-a]", "a{3,1}", "\\1", "\\q", "a{1001}", "^*",      "x|+"};
    for (const char* pattern : cases) {
        try {
            plat::exec_regexpr(pattern, "text");
            // Reached only when nothing was thrown; an exception of another type leaves the test
            // uncaught and is reported by the framework.
            ADD_FAILURE() << "no error for " << pattern;
        } catch (const plat::ERegExpr& e) {
            // The message must contain the pattern inside double quotes, e.g. "a{3,1}" with its
            // quotes.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + pattern + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(RegExpr, LongLinesNeitherExhaustTheStackNorTakeLong)
{
    // A configuration file written on one line: a recursive engine overflows the stack here.
    const std::string run(100'000, 'a');
    // The line holds the marker once, between two runs of 100,000 letters, so it is over 200,000
    // characters long.
    const std::string line = "<Permission Dir=\"E:\\" + run + "\\Moorvale\\" + run + "\">";
    // After the marker comes a backslash and then the letter a from the second run, so the first
    // pattern matches; with b, nothing fits, and the whole line must be searched without success.
    EXPECT_TRUE(plat::exec_regexpr("\".*Moorvale\\\\a", line));
    EXPECT_FALSE(plat::exec_regexpr("\".*Moorvale\\\\b", line));
    // Without the file name after the key name the pattern cannot match, and the engine must still
    // finish over the whole long text.
    EXPECT_FALSE(plat::exec_regexpr(ssl_key, run + "SSL Key file" + run));
    EXPECT_TRUE(plat::exec_regexpr(ssl_key, run + "SSL Key file" + run + "certificate.crt"));
}

}  // namespace
