#pragma once

#include <cstdint>
#include <string>

namespace plat {

// A decimal signed 32-bit integer with an optional sign. Anything else (empty text, letters,
// digits followed by other characters, out of range) raises EConvertError quoting the text.
std::int32_t str_to_int(const std::string& text);

}  // namespace plat
