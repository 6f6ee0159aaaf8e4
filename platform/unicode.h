// UTF-8 <-> UTF-16 byte strings for files that carry a UTF-16 byte-order mark, and the one
// reading of UTF-8 that every part of the programs shares.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// UTF-16 bytes (little- or big-endian) to UTF-8. An unpaired surrogate becomes U+FFFD; an odd
// last byte is dropped.
std::string utf16_to_utf8(const std::string& bytes, bool big_endian);
// UTF-8 to UTF-16 bytes. Invalid UTF-8 bytes are taken as Latin-1 characters.
std::string utf8_to_utf16(const std::string& text, bool big_endian);

// One character of UTF-8 text. A byte that begins no well-formed sequence (a continuation byte,
// a sequence cut short or broken, an overlong form, a surrogate or a value past U+10FFFF) is
// read alone: not valid, length 1, the byte's value as its code point.
struct Utf8Char {
    char32_t code_point;
    std::size_t length;
    bool valid;
};
// The character that begins at byte `at` (< text.size()).
Utf8Char decode_utf8(std::string_view text, std::size_t at);

}  // namespace plat
