// Paths compared as Windows compares file names: letter case does not count.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace main_unit {

// The length in bytes of the stretch of `text` from `at` that spells `prefix` (both UTF-8),
// letter case aside; nothing when the text there spells something else.
std::optional<std::size_t> spelled_prefix(std::string_view text, std::size_t at, std::string_view prefix);

bool same_path(const std::string& a, const std::string& b);

}  // namespace main_unit
