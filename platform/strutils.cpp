/*
 * String helpers on byte strings: replacement, search, trimming, ASCII case folding and path
 * splitting. Both replacement functions share one copy loop, replace_from, which asks a supplied
 * finder for each next match. The case-insensitive finder searches lowercased copies; their
 * offsets index the original text because folding keeps every byte in place.
 */
#include "strutils.h"

namespace plat {

namespace {
// Folds only A..Z. Every other byte, including those of UTF-8 sequences, is returned unchanged, so
// lengths and offsets never shift.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Every occurrence from `first`, the first occurrence of `from` in the text (or npos).
template <class Find>
std::string replace_from(const std::string& text, const std::string& from, const std::string& to, Find find,
                         std::size_t first)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The first match is passed in so that each caller finds it with its own finder. Resuming at
    // at + from.size() keeps matches non-overlapping and never searches inserted text; for
    // example, "aaa" with "aa" replaced by "b" gives "ba".
    for (std::size_t at = first; at != std::string::npos; at = find(text, from, start)) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

std::size_t find_exact(const std::string& text, const std::string& from, std::size_t start)
{
    return text.find(from, start);
}
}  // namespace

std::string replace_all(const std::string& text, const std::string& from, const std::string& to)
{
    // An empty `from` would match at every position without advancing, so the text is returned as
    // it is.
    if (from.empty()) return text;
    return replace_from(text, from, to, find_exact, text.find(from));
}

std::string replace_all_ci(const std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) return text;
    const std::string lower_text = lower_ascii(text);
    const std::string lower_from = lower_ascii(from);
    // The finder ignores the strings it is handed and searches the lowercased copies instead.
    const auto find = [&](const std::string&, const std::string&, std::size_t s) {
        return lower_text.find(lower_from, s);
    };
    return replace_from(text, from, to, find, find(text, from, 0));
}

std::size_t pos(const std::string& needle, std::string_view text)
{
    if (needle.empty()) return 0;
    const std::size_t at = text.find(needle);
    // The result is 1-based so that 0 can mean absent; for example, "b" in "abc" gives 2.
    return at == std::string::npos ? 0 : at + 1;
}

std::string trim(const std::string& text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

bool same_text_ci(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string lower_ascii(const std::string& text)
{
    std::string out = text;
    for (char& c : out) c = lower(c);
    return out;
}

namespace {
std::size_t last_separator(const std::string& path) { return path.find_last_of("\\/:"); }
}  // namespace

std::string extract_file_path(const std::string& path)
{
    const std::size_t at = last_separator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string extract_file_name(const std::string& path)
{
    const std::size_t at = last_separator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace plat
