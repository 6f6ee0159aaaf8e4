// The one pair of conversions between the UTF-8 text used everywhere inside and the UTF-16 the
// W functions of Windows take. Every Win32 adapter converts through these and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// UTF-8 to UTF-16. Invalid UTF-8 sequences become U+FFFD.
std::wstring to_wide(std::string_view text);
// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view text);

}  // namespace win32
