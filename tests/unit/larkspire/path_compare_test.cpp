// Paths compared as Windows compares them, on text that is not well-formed UTF-8 too: a byte
// outside a well-formed sequence equals that same byte and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "path_compare.h"

namespace {

struct SameCase {
    const char* label;
    std::string a;
    std::string b;
    bool same;
};

TEST(PathCompare, LetterCaseAsideAndStrayBytesOnlyEqualThemselves)
{
    const SameCase cases[] = {
        {"ascii letter case", "D:\\Moorvale\\FZ_Server", "d:\\moorvale\\fz_server", true},
        {"non-ascii letter case", "D:\\\xC3\x84rger", "d:\\\xC3\xA4RGER", true},
        {"one path longer", "D:\\Moorvale", "D:\\Moorvale2", false},
        {"stray byte and itself", "D:\\\xE9t\xE9", "d:\\\xE9T\xE9", true},
        // As Latin-1 these bytes would be a letter and its capital, or the letter itself.
        {"stray byte and its Latin-1 capital", "\xE9", "\xC9", false},
        {"stray byte and its Latin-1 letter", "\xE9", "\xC3\xA9", false},
        {"overlong A and A", "\xC1\x81", "A", false},
        {"overlong slash and slash", "D:\\x\xC0\xAFy", "D:\\x/y", false},
        {"surrogate and itself", "\xED\xA0\x80", "\xED\xA0\x80", true},
        {"past U+10FFFF and a stray byte", "\xF4\x90\x82\x80", "\x80", false},
        {"cut short and whole", "\xC3", "\xC3\xA9", false},
    };
    for (const SameCase& c : cases) {
        EXPECT_EQ(main_unit::same_path(c.a, c.b), c.same) << c.label;
        EXPECT_EQ(main_unit::same_path(c.b, c.a), c.same) << c.label << " (turned round)";
    }
}

TEST(PathCompare, SpelledPrefixCountsTheTextsOwnBytes)
{
    // Ä takes two bytes and a stray byte one, whichever side spells them.
    EXPECT_EQ(main_unit::spelled_prefix("x\"D:\\\xC3\x84rger\\y", 2, "d:\\\xC3\xA4RGER"), 9u);
    EXPECT_EQ(main_unit::spelled_prefix("x\xE9y", 0, "X\xE9"), 2u);
    EXPECT_EQ(main_unit::spelled_prefix("x\xE9y", 0, "X\xC3\xA9"), std::nullopt);
    EXPECT_EQ(main_unit::spelled_prefix("D:", 0, "D:\\"), std::nullopt);
}

}  // namespace
