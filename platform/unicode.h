// UTF-8 <-> UTF-16 byte strings for files that carry a UTF-16 byte-order mark.
#pragma once

#include <string>

namespace plat {

// UTF-16 bytes (little- or big-endian) to UTF-8. An unpaired surrogate becomes U+FFFD; an odd
// last byte is dropped.
std::string utf16_to_utf8(const std::string& bytes, bool big_endian);
// UTF-8 to UTF-16 bytes. Invalid UTF-8 bytes are taken as Latin-1 characters.
std::string utf8_to_utf16(const std::string& text, bool big_endian);

}  // namespace plat
