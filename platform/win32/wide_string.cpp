/*
 * Converts between UTF-8 and UTF-16 with the two-call pattern of the Windows conversion functions.
 * A first call with no buffer measures the output, and a second fills a string of exactly that
 * size. Empty input returns at once. A length beyond int raises std::length_error, and a failed or
 * short call raises std::runtime_error.
 */
#include "wide_string.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace win32 {

namespace {
// The Win32 calls take lengths as int, so a size above INT_MAX is refused here rather than cast to
// a negative count.
int checked_length(std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("text too long for a Windows call");
    }
    return static_cast<int>(size);
}
}  // namespace

std::wstring to_wide(std::string_view text)
{
    // An empty input returns before any call, because a measuring call on zero characters would
    // answer 0, which the next line treats as failure.
    if (text.empty()) return {};
    const int in = checked_length(text.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), in, nullptr, 0);
    if (needed <= 0) throw std::runtime_error("UTF-8 to UTF-16 conversion failed");
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, 0, text.data(), in, out.data(), needed) != needed) {
        throw std::runtime_error("UTF-8 to UTF-16 conversion failed");
    }
    return out;
}

std::string to_utf8(std::wstring_view text)
{
    if (text.empty()) return {};
    const int in = checked_length(text.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), in, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) throw std::runtime_error("UTF-16 to UTF-8 conversion failed");
    std::string out(static_cast<std::size_t>(needed), '\0');
    if (::WideCharToMultiByte(CP_UTF8, 0, text.data(), in, out.data(), needed, nullptr, nullptr) != needed) {
        throw std::runtime_error("UTF-16 to UTF-8 conversion failed");
    }
    return out;
}

}  // namespace win32
