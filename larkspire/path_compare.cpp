#include "path_compare.h"

#include <utility>

namespace main_unit {

namespace {

// One character of UTF-8 text and its length in bytes. A byte that begins no valid sequence
// stands for itself, as a value no character has, so that it only ever equals the same byte.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    const char32_t stray = 0x110000 + lead;
    const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return {stray, 1};
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {stray, 1};
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return {c, length};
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
