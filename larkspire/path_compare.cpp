#include "path_compare.h"

#include <utility>

#include "unicode.h"

namespace main_unit {

namespace {

// One character of UTF-8 text and its length in bytes. A byte that begins no valid sequence
// stands for itself, as a value no character has, so that it only ever equals the same byte.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at)
{
    const plat::Utf8Char c = plat::decode_utf8(text, at);
    return {c.valid ? c.code_point : 0x110000 + c.code_point, c.length};
}

// Windows compares file names by their upper-case forms. This covers the letters of the Latin,
// Greek and Cyrillic alphabets; letters elsewhere compare exactly.
char32_t upper(char32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    // Latin Extended-A: capital and small letter side by side, the capital first except in
    // two stretches; dotted and dotless i, kra, n preceded by apostrophe and long s have no pair.
    const bool capital_odd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool capital_even = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    if (capital_even && (c & 1) != 0) return c - 1;
    if (capital_odd && (c & 1) == 0) return c - 1;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

}  // namespace

std::optional<std::size_t> spelled_prefix(std::string_view text, std::size_t at, std::string_view prefix)
{
    std::size_t i = at;
    for (std::size_t j = 0; j < prefix.size();) {
        if (i >= text.size()) return std::nullopt;
        const auto [a, a_length] = decode(text, i);
        const auto [b, b_length] = decode(prefix, j);
        if (upper(a) != upper(b)) return std::nullopt;
        i += a_length;
        j += b_length;
    }
    return i - at;
}

bool same_path(const std::string& a, const std::string& b)
{
    const std::optional<std::size_t> length = spelled_prefix(a, 0, b);
    return length && *length == a.size();
}

}  // namespace main_unit
