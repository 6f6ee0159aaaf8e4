#include "text_file.h"

#include <algorithm>
#include <cstdint>

#include "errors.h"
#include "ports.h"
#include "unicode.h"

namespace plat {

namespace {

// Hands each line of the text to `take` as a view, without its break. The next CR and the next
// LF are each found by a fast search and looked for again once passed.
template <class Take>
void for_each_line(std::string_view text, Take take)
{
    std::size_t cr = text.find('\r');
    std::size_t lf = text.find('\n');
    std::size_t start = 0;
    while (cr != std::string_view::npos || lf != std::string_view::npos) {
        const std::size_t at = std::min(cr, lf);
        take(text.substr(start, at - start));
        start = at + ((at == cr && lf == at + 1) ? 2 : 1);
        if (cr < start) cr = text.find('\r', start);
        if (lf < start) lf = text.find('\n', start);
    }
    if (start < text.size()) take(text.substr(start));
}

// One line per LF and one after the last break: a large file's list is not moved again and
// again while it grows.
std::size_t most_lines(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

const char utf8_mark[] = "\xEF\xBB\xBF";

// The text that the lines are cut from: with keep_encoding, what follows a mark, and UTF-16
// decoded into `decoded`.
std::string_view text_of(const std::string& bytes, const TextStyle& style, Bom& bom, std::string& decoded)
{
    bom = Bom::none;
    if (!style.keep_encoding) return bytes;
    auto starts_with = [&](const char* mark, std::size_t n) {
        return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0;
    };
    if (starts_with(utf8_mark, 3)) {
        bom = Bom::utf8;
        return std::string_view(bytes).substr(3);
    }
    if (starts_with("\xFF\xFE", 2) || starts_with("\xFE\xFF", 2)) {
        const bool big_endian = bytes[0] == '\xFE';
        bom = big_endian ? Bom::utf16be : Bom::utf16le;
        decoded = utf16_to_utf8(bytes.substr(2), big_endian);
        return decoded;
    }
    return bytes;
}

// An empty text to render lines into: a UTF-8 mark is written first, as it stands in the file.
std::string rendering(Bom bom, std::size_t size)
{
    std::string text;
    text.reserve(size + 3);
    if (bom == Bom::utf8) text = utf8_mark;
    return text;
}

// The rendered lines as the file holds them: UTF-16 gets its mark and encoding here.
std::string encoded(std::string text, Bom bom)
{
    if (bom == Bom::utf16le) return "\xFF\xFE" + utf8_to_utf16(text, false);
    if (bom == Bom::utf16be) return "\xFE\xFF" + utf8_to_utf16(text, true);
    return text;
}

std::string read_bytes(const std::string& path, const TextStyle& style)
{
    try {
        return ports().files->read_file(path);
    } catch (const EFOpenError&) {
        if (style.reasons_in_errors) throw;
        throw EFOpenError(path);
    }
}

void write_bytes(const std::string& path, const std::string& bytes, const TextStyle& style)
{
    try {
        ports().files->replace_file(path, bytes);
    } catch (const EFCreateError&) {
        if (style.reasons_in_errors) throw;
        throw EFCreateError(path);
    }
}

std::vector<std::string> lines_of(std::string_view text)
{
    std::vector<std::string> lines;
    lines.reserve(most_lines(text));
    for_each_line(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace

std::vector<std::string> split_lines(const std::string& text) { return lines_of(text); }

LineList parse_text(const std::string& bytes, const TextStyle& style)
{
    LineList list;
    std::string decoded;
    list.lines = lines_of(text_of(bytes, style, list.bom, decoded));
    return list;
}

std::string render_text(const LineList& list)
{
    std::size_t size = 0;
    for (const std::string& line : list.lines) size += line.size() + 2;
    std::string text = rendering(list.bom, size);
    for (const std::string& line : list.lines) {
        text += line;
        text += "\r\n";
    }
    return encoded(std::move(text), list.bom);
}

LineList load_lines(const std::string& path, const TextStyle& style)
{
    return parse_text(read_bytes(path, style), style);
}

void save_lines(const std::string& path, const LineList& list, const TextStyle& style)
{
    write_bytes(path, render_text(list), style);
}

TextLines::TextLines(std::string text) : text_(std::make_unique<const std::string>(std::move(text)))
{
    for_each_line(*text_, [&](std::string_view line) { lines_.push_back(line); });
}

void TextLines::set(std::size_t i, std::string line)
{
    changed_.push_back(std::move(line));
    lines_[i] = changed_.back();
}

std::string TextLines::render() const
{
    std::size_t size = 0;
    for (const std::string_view line : lines_) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    // Lines that stand in the loaded text one after the other, each ended by CR LF there, are
    // written as one stretch.
    const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uintptr_t loaded = text_ ? address(text_->data()) : 0;
    const std::uintptr_t loaded_end = text_ ? loaded + text_->size() : 0;
    const auto followed_by_crlf_then = [&](std::string_view line, std::string_view next) {
        const std::uintptr_t end = address(line.data()) + line.size();
        return end >= loaded && end + 2 <= loaded_end && address(next.data()) == end + 2 &&
               line.data()[line.size()] == '\r' && line.data()[line.size() + 1] == '\n';
    };
    std::size_t i = 0;
    while (i < lines_.size()) {
        const std::size_t first = i;
        while (i + 1 < lines_.size() && followed_by_crlf_then(lines_[i], lines_[i + 1])) ++i;
        text.append(lines_[first].data(), address(lines_[i].data()) + lines_[i].size() - address(lines_[first].data()));
        text += "\r\n";
        ++i;
    }
    return text;
}

TextLines load_text_lines(const std::string& path, const TextStyle& style)
{
    return TextLines(read_bytes(path, style));
}

void save_text_lines(const std::string& path, const TextLines& lines, const TextStyle& style)
{
    write_bytes(path, lines.render(), style);
}

std::string rewrite_text(const std::string& bytes, const TextStyle& style, const std::string& marker,
                         const LineEdit& edit)
{
    Bom bom = Bom::none;
    std::string decoded;
    const std::string_view text = text_of(bytes, style, bom, decoded);
    // Room for a CR LF in place of each LF of a file with short lines, and for a few longer values.
    std::string out = rendering(bom, text.size() + text.size() / 8 + 64);
    // The unchanged lines not yet written: [stretch, stretch_end) of the text, each line in it
    // ended by CR LF.
    std::size_t stretch = 0;
    std::size_t stretch_end = 0;
    const auto write_stretch = [&] {
        out.append(text.substr(stretch, stretch_end - stretch));
        stretch = stretch_end;
    };
    std::string changed;
    std::size_t next_marker = marker.empty() ? std::string_view::npos : text.find(marker);
    for_each_line(text, [&](std::string_view line) {
        const std::size_t begin = static_cast<std::size_t>(line.data() - text.data());
        const std::size_t end = begin + line.size();
        if (next_marker < begin) next_marker = text.find(marker, begin);
        const bool holds = next_marker != std::string_view::npos && next_marker + marker.size() <= end;
        const bool edited = holds && edit(line, changed);
        if (!edited && text.compare(end, 2, "\r\n") == 0) {
            if (begin != stretch_end) {
                write_stretch();
                stretch = stretch_end = begin;
            }
            stretch_end = end + 2;
            return;
        }
        write_stretch();
        out += edited ? std::string_view(changed) : line;
        out += "\r\n";
    });
    write_stretch();
    return encoded(std::move(out), bom);
}

void rewrite_lines(const std::string& path, const TextStyle& style, const std::string& marker, const LineEdit& edit)
{
    write_bytes(path, rewrite_text(read_bytes(path, style), style, marker, edit), style);
}

}  // namespace plat
