/*
 * Turns a Windows error code into the system's message text, and into a thrown EOSError carrying
 * both.
 */
#include "system_error.h"

#include "errors.h"
#include "handles.h"
#include "wide_string.h"

namespace win32 {

std::string system_message(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FormatMessageW allocated the text with LocalAlloc; the owner frees it on every return, the
    // empty one included.
    const unique_hlocal owner(text);
    if (length == 0 || text == nullptr) return {};
    std::wstring_view message(text, length);
    // The system's text ends in a line break, e.g. "Access is denied.\r\n" becomes "Access is
    // denied.".
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
        message.remove_suffix(1);
    }
    return to_utf8(message);
}

void throw_os_error(DWORD code) { throw plat::EOSError(code, system_message(code)); }

}  // namespace win32
