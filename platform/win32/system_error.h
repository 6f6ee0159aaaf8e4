// The system's own text for an error code.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// FormatMessageW's text for the code, in UTF-8, without the trailing line break; empty when the
// system has no text for it.
std::string system_message(DWORD code);

// An EOSError for the code, carrying the system's text.
[[noreturn]] void throw_os_error(DWORD code);

}  // namespace win32
