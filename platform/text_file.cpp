#include "text_file.h"

#include <algorithm>

#include "errors.h"
#include "ports.h"
#include "unicode.h"

namespace plat {

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    // One line per LF and one after the last break: a large file's lines are not moved again
    // and again while the list grows.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    // The next CR and the next LF, each found by a fast search and looked for again once passed.
    std::size_t cr = text.find('\r');
    std::size_t lf = text.find('\n');
    std::size_t start = 0;
    while (cr != std::string::npos || lf != std::string::npos) {
        const std::size_t at = std::min(cr, lf);
        lines.emplace_back(text, start, at - start);
        start = at + ((at == cr && lf == at + 1) ? 2 : 1);
        if (cr < start) cr = text.find('\r', start);
        if (lf < start) lf = text.find('\n', start);
    }
    if (start < text.size()) lines.emplace_back(text, start);
    return lines;
}

LineList parse_text(const std::string& bytes, const TextStyle& style)
{
    LineList list;
    if (!style.keep_encoding) {
        list.lines = split_lines(bytes);
        return list;
    }
    auto starts_with = [&](const char* mark, std::size_t n) {
        return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0;
    };
    if (starts_with("\xEF\xBB\xBF", 3)) {
        list.bom = Bom::utf8;
        list.lines = split_lines(bytes.substr(3));
    } else if (starts_with("\xFF\xFE", 2)) {
        list.bom = Bom::utf16le;
        list.lines = split_lines(utf16_to_utf8(bytes.substr(2), false));
    } else if (starts_with("\xFE\xFF", 2)) {
        list.bom = Bom::utf16be;
        list.lines = split_lines(utf16_to_utf8(bytes.substr(2), true));
    } else {
        list.lines = split_lines(bytes);
    }
    return list;
}

std::string render_text(const LineList& list)
{
    std::size_t size = 0;
    for (const std::string& line : list.lines) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : list.lines) {
        text += line;
        text += "\r\n";
    }
    switch (list.bom) {
        case Bom::none:
            return text;
        case Bom::utf8:
            return "\xEF\xBB\xBF" + text;
        case Bom::utf16le:
            return "\xFF\xFE" + utf8_to_utf16(text, false);
        case Bom::utf16be:
            return "\xFE\xFF" + utf8_to_utf16(text, true);
    }
    return text;
}

LineList load_lines(const std::string& path, const TextStyle& style)
{
    std::string bytes;
    try {
        bytes = ports().files->read_file(path);
    } catch (const EFOpenError&) {
        if (style.reasons_in_errors) throw;
        throw EFOpenError(path);
    }
    return parse_text(bytes, style);
}

void save_lines(const std::string& path, const LineList& list, const TextStyle& style)
{
    try {
        ports().files->replace_file(path, render_text(list));
    } catch (const EFCreateError&) {
        if (style.reasons_in_errors) throw;
        throw EFCreateError(path);
    }
}

}  // namespace plat
