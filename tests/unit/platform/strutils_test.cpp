/*
 * Checks the plat string helpers: exact and ASCII case-insensitive replacement, 1-based search,
 * trimming, case-blind comparison and lowering, and splitting a path into folder and file name.
 * Replacement cases run through both replace functions side by side, so each row shows where the
 * two differ.
 */
#include <gtest/gtest.h>

#include "strutils.h"

namespace {

// One replacement case: the input, what to find and what to put in its place, then the expected
// result of the exact replace and of the case-insensitive replace.
struct ReplaceCase {
    const char* text;
    const char* from;
    const char* to;
    const char* exact;  // replace_all
    const char* ci;     // replace_all_ci
};

TEST(StrUtils, ReplaceEveryOccurrence)
{
    // In the second row only replace_all_ci changes ${home}; ${ HOME} holds a blank and stays
    // unchanged under both functions.
    const ReplaceCase cases[] = {
        {"${HOME}\\a;${HOME}", "${HOME}", "C:\\M", "C:\\M\\a;C:\\M", "C:\\M\\a;C:\\M"},
        {"${home} ${ HOME}", "${HOME}", "X", "${home} ${ HOME}", "X ${ HOME}"},
        {"aaaa", "aa", "b", "bb", "bb"},  // non-overlapping, left to right
        {"aaa", "aa", "b", "ba", "ba"},   // the leftover is not a match
        {"ab", "a", "aa", "aab", "aab"},  // inserted text is not searched again
        {"x", "", "y", "x", "x"},         // an empty pattern changes nothing
        {"", "a", "b", "", ""},
        {"FZ_Server\\", "fz_server\\", "fz_server", "FZ_Server\\", "fz_server"},
        {"\xC3\xA9\xC3\x89", "\xC3\xA9", "e", "e\xC3\x89", "e\xC3\x89"},  // only ASCII letters fold
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(plat::replace_all(c.text, c.from, c.to), c.exact) << c.text << " / " << c.from;
        EXPECT_EQ(plat::replace_all_ci(c.text, c.from, c.to), c.ci) << c.text << " / " << c.from;
    }
}

TEST(StrUtils, PosIsOneBasedAndFindsNoEmptyNeedle)
{
    // The result is the 1-based index of the first occurrence, so "user" in "zk_user" is at 4, and
    // 0 means not found.
    EXPECT_EQ(plat::pos("user", "zk_user"), 4u);
    EXPECT_EQ(plat::pos("zk", "zk_user zk"), 1u);
    EXPECT_EQ(plat::pos("User", "zk_user"), 0u);
    EXPECT_EQ(plat::pos("", "zk_user"), 0u);
    EXPECT_EQ(plat::pos("", ""), 0u);
}

TEST(StrUtils, TrimDropsBlanksAndControlCharactersOnly)
{
    // Only leading and trailing blanks and control bytes go; the 0x02 between a and z stays
    // because it lies inside the text.
    EXPECT_EQ(plat::trim(" \t\r\n\x01 a\x02z \x1F"), "a\x02z");
    EXPECT_EQ(plat::trim("\t \t"), "");
    EXPECT_EQ(plat::trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // bytes above 127 stay
}

TEST(StrUtils, SameTextIgnoresAsciiCaseOnly)
{
    EXPECT_TRUE(plat::same_text_ci("AppNumber", "appnumber"));
    EXPECT_FALSE(plat::same_text_ci("App", "Apps"));
    EXPECT_FALSE(plat::same_text_ci("\xC3\xA9", "\xC3\x89"));
    EXPECT_EQ(plat::lower_ascii("FZ_Server \xC3\x89"), "fz_server \xC3\x89");
}

TEST(StrUtils, PathParts)
{
    // The folder keeps its trailing separator or drive colon, so folder plus name gives back the
    // path; a path that ends in a separator has an empty name.
    struct {
        const char* path;
        const char* folder;
        const char* name;
    } const cases[] = {
        {"C:\\Moorvale\\Halvorn.exe", "C:\\Moorvale\\", "Halvorn.exe"},
        {"C:\\Halvorn.exe", "C:\\", "Halvorn.exe"},
        {"C:Halvorn.exe", "C:", "Halvorn.exe"},
        {"C:/a/b/httpd_z.exe", "C:/a/b/", "httpd_z.exe"},
        {"name.exe", "", "name.exe"},
        {"C:\\dir\\", "C:\\dir\\", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::extract_file_path(c.path), c.folder) << c.path;
        EXPECT_EQ(plat::extract_file_name(c.path), c.name) << c.path;
    }
}

}  // namespace
