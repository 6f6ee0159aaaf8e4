// Calls that fill a caller's fixed buffer and report, one way or another, that it was too small
// (GetModuleFileNameW, GetSystemDirectoryW, QueryFullProcessImageNameW), wrapped once.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace win32 {

// fill(buffer, capacity) answers 0 when the call failed (GetLastError() tells why), a value
// below capacity for the number of characters written, and a value of at least capacity when
// the buffer was too small (the size needed, when the call tells it). The buffer grows until the
// text fits, up to the longest path Windows knows (32767 characters plus the terminator).
template <typename Fill>
std::optional<std::wstring> read_fixed_buffer(Fill fill)
{
    constexpr DWORD longest = 32768;
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD capacity = static_cast<DWORD>(buffer.size());
        const DWORD result = fill(buffer.data(), capacity);
        if (result == 0) return std::nullopt;
        if (result < capacity) {
            buffer.resize(result);
            return buffer;
        }
        if (capacity >= longest) {
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return std::nullopt;
        }
        DWORD next = result > capacity ? result : capacity * 2;
        if (next > longest) next = longest;
        buffer.assign(next, L'\0');
    }
}

}  // namespace win32
