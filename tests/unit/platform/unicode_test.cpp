// The one reading of UTF-8: where a well-formed sequence ends, and that every malformed one is
// read a byte at a time, so that no two spellings decode to the same character.
#include <gtest/gtest.h>

#include <string_view>

#include "unicode.h"

namespace {

struct DecodeCase {
    const char* label;
    std::string_view text;
    std::size_t at;
    char32_t code_point;
    std::size_t length;
    bool valid;
};

TEST(Unicode, DecodesWellFormedSequencesAndReadsAnyOtherByteAlone)
{
    const DecodeCase cases[] = {
        {"ascii", "A", 0, U'A', 1, true},
        {"smallest of two bytes", "\xC2\x80", 0, 0x80, 2, true},
        {"largest of two bytes", "\xDF\xBF", 0, 0x7FF, 2, true},
        {"smallest of three bytes", "\xE0\xA0\x80", 0, 0x800, 3, true},
        {"below the surrogates", "\xED\x9F\xBF", 0, 0xD7FF, 3, true},
        {"above the surrogates", "\xEE\x80\x80", 0, 0xE000, 3, true},
        {"smallest of four bytes", "\xF0\x90\x80\x80", 0, 0x10000, 4, true},
        {"largest character", "\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4, true},
        {"inside the text", "a\xC3\xA9z", 1, 0xE9, 2, true},
        {"continuation byte", "\x80", 0, 0x80, 1, false},
        {"lead of five bytes", "\xF8\x88\x80\x80\x80", 0, 0xF8, 1, false},
        {"byte FF", "\xFF", 0, 0xFF, 1, false},
        {"two bytes cut short", "\xC3", 0, 0xC3, 1, false},
        {"three bytes cut short", "\xE2\x82", 0, 0xE2, 1, false},
        {"four bytes cut short", "\xF0\x9F\x98", 0, 0xF0, 1, false},
        // The bytes after the text are not looked at, whatever they hold.
        {"cut short by the text's end", std::string_view("a\xC3\xA9\xC3\xA9", 4), 3, 0xC3, 1, false},
        {"broken by a letter", "\xC3z", 0, 0xC3, 1, false},
        {"broken by a new lead", "\xE2\xC3\xA9", 0, 0xE2, 1, false},
        {"overlong slash", "\xC0\xAF", 0, 0xC0, 1, false},
        {"overlong A", "\xC1\x81", 0, 0xC1, 1, false},
        {"overlong of three bytes", "\xE0\x9F\xBF", 0, 0xE0, 1, false},
        {"overlong of four bytes", "\xF0\x8F\xBF\xBF", 0, 0xF0, 1, false},
        {"first surrogate", "\xED\xA0\x80", 0, 0xED, 1, false},
        {"last surrogate", "\xED\xBF\xBF", 0, 0xED, 1, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0xF4, 1, false},
    };
    for (const DecodeCase& c : cases) {
        const plat::Utf8Char got = plat::decode_utf8(c.text, c.at);
        EXPECT_EQ(got.code_point, c.code_point) << c.label;
        EXPECT_EQ(got.length, c.length) << c.label;
        EXPECT_EQ(got.valid, c.valid) << c.label;
    }
}

}  // namespace
