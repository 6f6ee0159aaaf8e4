// The line splitter, the byte-order marks and the UTF-8 / UTF-16 conversions over arbitrary
// bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "text_file.h"
#include "unicode.h"

namespace {

// The splitting rule a second time: every CR LF, lone CR and lone LF made one LF, then cut at
// the LFs, where a last LF ends the last line instead of starting an empty one.
std::vector<std::string> reference_lines(const std::string& bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i] == '\r' ? '\n' : bytes[i];
    }
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// Well-formed UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        std::uint32_t cp = 0, min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Even length and every surrogate in a high-low pair.
bool well_formed_utf16(const std::string& bytes, bool big_endian)
{
    if (bytes.size() % 2) return false;
    const auto unit = [&](std::size_t k) -> unsigned {
        const auto a = static_cast<unsigned char>(bytes[2 * k]);
        const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
        return big_endian ? (a << 8 | b) : (b << 8 | a);
    };
    const std::size_t n = bytes.size() / 2;
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned u = unit(k);
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (k + 1 >= n || unit(k + 1) < 0xDC00 || unit(k + 1) > 0xDFFF) return false;
            ++k;
        }
    }
    return true;
}

std::string join_crlf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Splitting, and joining with CR LF then splitting again.
    const std::vector<std::string> lines = plat::split_lines(bytes);
    CHECK(lines == reference_lines(bytes));
    CHECK(plat::split_lines(join_crlf(lines)) == lines);
    CHECK(plat::render_text({lines, plat::Bom::none}) == join_crlf(lines));

    // The same lines as views into the text, written back as the list would be, also after some
    // of them (every third, each given a text of the input's own) were changed, twice for some.
    plat::TextLines views(bytes);
    CHECK(views.size() == lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) CHECK(views[i] == lines[i]);
    CHECK(views.render() == join_crlf(lines));
    std::vector<std::string> edited = lines;
    for (std::size_t i = 0; i < edited.size(); i += 3) {
        edited[i] = bytes.substr(i % (bytes.size() + 1), i % 7);
        views.set(i, edited[i]);
        if (i % 2 == 0) continue;
        edited[i] += "\r\n";
        views.set(i, edited[i]);
    }
    CHECK(views.render() == join_crlf(edited));

    // A load and a save, in both styles: the first save puts the file in its saved form, and a
    // second load and save of that form changes no byte and no line.
    for (const bool keep : {false, true}) {
        const plat::TextStyle style{keep, false};
        const plat::LineList first = plat::parse_text(bytes, style);
        const std::string saved = plat::render_text(first);
        const plat::LineList second = plat::parse_text(saved, style);
        CHECK(second.bom == first.bom);
        CHECK(second.lines == first.lines);
        CHECK(plat::render_text(second) == saved);
        if (!keep) CHECK(first.lines == lines);
        // Without a mark, or with UTF-8's, the line bytes are the file's own.
        if (first.bom == plat::Bom::none) CHECK(first.lines == lines);
        if (first.bom == plat::Bom::utf8) CHECK(first.lines == plat::split_lines(bytes.substr(3)));

        // The one-pass rewrite writes what the list's save writes, with lines left as they are
        // and with some changed.
        const auto same = [](std::string_view, std::string&) { return false; };
        CHECK(plat::rewrite_text(bytes, style, "x", same) == saved);
        CHECK(plat::rewrite_text(bytes, style, "", [](std::string_view, std::string&) -> bool { std::abort(); }) ==
              saved);
        for (const std::string marker : {"x", "${"}) {
            const auto edit = [&](std::string_view line) {
                return line.find(marker) == std::string_view::npos ? std::string(line)
                                                                   : std::string(line) + "\xC3\xA9\r";
            };
            plat::LineList changed = first;
            for (std::string& line : changed.lines) line = edit(line);
            CHECK(plat::rewrite_text(bytes, style, marker, [&](std::string_view line, std::string& out) {
                      CHECK(line.find(marker) != std::string_view::npos);
                      out = edit(line);
                      return true;
                  }) == plat::render_text(changed));
        }
    }

    // The conversions: UTF-16 decodes to well-formed UTF-8, and well-formed text of either
    // form survives the way there and back.
    for (const bool big_endian : {false, true}) {
        const std::string utf8 = plat::utf16_to_utf8(bytes, big_endian);
        CHECK(valid_utf8(utf8));
        if (well_formed_utf16(bytes, big_endian)) CHECK(plat::utf8_to_utf16(utf8, big_endian) == bytes);
        const std::string utf16 = plat::utf8_to_utf16(bytes, big_endian);
        CHECK(utf16.size() % 2 == 0);
        if (valid_utf8(bytes)) CHECK(plat::utf16_to_utf8(utf16, big_endian) == bytes);
    }
    return 0;
}
