/*
 * Converts between UTF-16 byte strings and UTF-8, and reads one UTF-8 character at a time.
 * utf16_to_utf8 builds code points from byte pairs, joins surrogate pairs and writes the results
 * with put_utf8. utf8_to_utf16 reads code points with decode_utf8 and writes 16-bit units with
 * put_unit, in the byte order the caller asks for.
 */
#include "unicode.h"

#include <cstdint>

namespace plat {

namespace {
// The sequence length follows the size of the code point: 1 byte below 0x80, 2 below 0x800, 3
// below 0x10000, otherwise 4. For example, U+00E9 gives 0xC3 0xA9.
void put_utf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void put_unit(std::string& out, std::uint32_t unit, bool big_endian)
{
    const char hi = static_cast<char>((unit >> 8) & 0xFF);
    const char lo = static_cast<char>(unit & 0xFF);
    if (big_endian) {
        out += hi;
        out += lo;
    } else {
        out += lo;
        out += hi;
    }
}

}  // namespace

Utf8Char decode_utf8(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(at);
    const Utf8Char stray{b0, 1, false};
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        return {b0, 1, true};
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return stray;
    }
    // The last continuation byte sits at at + extra, so that index must lie inside the text;
    // otherwise the sequence is cut short and the lead byte is read alone.
    if (at + extra >= text.size()) return stray;
    for (int k = 1; k <= extra; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return stray;
        cp = (cp << 6) | (byte(at + k) & 0x3F);
    }
    // Each length has a minimum that rejects overlong forms. For example, C0 80 decodes to 0,
    // fails the minimum of 0x80 and is read as a stray byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return stray;
    return {cp, static_cast<std::size_t>(extra) + 1, true};
}

std::string utf16_to_utf8(const std::string& bytes, bool big_endian)
{
    std::string out;
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t k) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[2 * k]);
        const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
        return big_endian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t k = 0; k < units; ++k) {
        const std::uint32_t u = unit(k);
        // A high surrogate counts only when a low surrogate follows it. The pair combines as
        // 0x10000 + (high - 0xD800) * 1024 + (low - 0xDC00); for example, D83D DE00 gives 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
            put_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
            ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            put_utf8(out, 0xFFFD);
        } else {
            put_utf8(out, u);
        }
    }
    return out;
}

std::string utf8_to_utf16(const std::string& text, bool big_endian)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // An invalid byte is taken as the Latin-1 character of its value.
        const Utf8Char c = decode_utf8(text, i);
        const std::uint32_t cp = c.code_point;
        i += c.length;
        // Code points above U+FFFF are split into a high and a low surrogate. Stray bytes arrive
        // as their own value below 0x100 and take one unit.
        if (cp >= 0x10000) {
            put_unit(out, 0xD800 + ((cp - 0x10000) >> 10), big_endian);
            put_unit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), big_endian);
        } else {
            put_unit(out, cp, big_endian);
        }
    }
    return out;
}

}  // namespace plat
