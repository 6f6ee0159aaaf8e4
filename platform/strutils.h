// Small text helpers with the exact semantics the programs rely on. Texts are byte strings
// (UTF-8); "case-insensitive" always means ASCII letters only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Every non-overlapping occurrence of `from`, left to right; inserted text is not searched
// again. An empty `from` changes nothing.
std::string replace_all(const std::string& text, const std::string& from, const std::string& to);
// The same, comparing ASCII letters without regard to case.
std::string replace_all_ci(const std::string& text, const std::string& from, const std::string& to);
// 1-based position of the first occurrence of `needle` in `text`, 0 when there is none.
// An empty needle is found nowhere.
std::size_t pos(const std::string& needle, std::string_view text);
// Removes every character of code 0..32 at both ends.
std::string trim(const std::string& text);
bool same_text_ci(const std::string& a, const std::string& b);
std::string lower_ascii(const std::string& text);
// Everything up to and including the last "\", "/" or drive ":" (empty when there is none).
std::string extract_file_path(const std::string& path);
// Everything after the last "\", "/" or drive ":".
std::string extract_file_name(const std::string& path);

}  // namespace plat
