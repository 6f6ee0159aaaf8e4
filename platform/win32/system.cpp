/*
 * Reports facts about the running system: the program's own file path, the system folder, and
 * whether a text survives conversion to the ANSI code page unchanged. Both paths are read through
 * read_fixed_buffer, so paths longer than MAX_PATH still fit, and a failed read throws the
 * system's error.
 */
#include "fixed_buffer.h"
#include "system_error.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace win32 {

std::string System::program_file_path()
{
    const auto path = read_fixed_buffer(
        [](wchar_t* buffer, DWORD capacity) { return ::GetModuleFileNameW(nullptr, buffer, capacity); });
    if (!path) throw_os_error(::GetLastError());
    return to_utf8(*path);
}

std::string System::system_folder()
{
    const auto path =
        read_fixed_buffer([](wchar_t* buffer, DWORD capacity) { return ::GetSystemDirectoryW(buffer, capacity); });
    if (!path) throw_os_error(::GetLastError());
    // Trailing separators are dropped, but the size > 3 test keeps a root's own, so "C:\" (size 3)
    // stays as it is.
    std::string folder = to_utf8(*path);
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

bool System::ansi_code_page_holds(const std::string& text)
{
    const UINT code_page = ::GetACP();
    // A system whose ANSI code page is UTF-8 hands every character on as it is.
    if (code_page == CP_UTF8) return true;
    const std::wstring wide = to_wide(text);
    // An empty text holds trivially and is answered before any conversion call.
    if (wide.empty()) return true;
    const int wide_size = static_cast<int>(wide.size());
    BOOL used_default = FALSE;
    // A first pass without a buffer only measures the size; used_default turns TRUE when some
    // character has no form in the code page.
    const int size = ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size, nullptr, 0, nullptr,
                                           &used_default);
    if (size <= 0 || used_default) return false;
    std::string ansi(static_cast<std::size_t>(size), '\0');
    // A second pass converts for real, and it must agree with the measured size and again use no
    // default character.
    if (::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size, ansi.data(), size, nullptr,
                              &used_default) != size ||
        used_default) {
        return false;
    }
    // Some code pages hold a character only as another one (a round trip shows it).
    const int back_size = ::MultiByteToWideChar(code_page, 0, ansi.data(), size, nullptr, 0);
    if (back_size <= 0) return false;
    std::wstring back(static_cast<std::size_t>(back_size), L'\0');
    ::MultiByteToWideChar(code_page, 0, ansi.data(), size, back.data(), back_size);
    // Equal only if converting back restores every character exactly.
    return back == wide;
}

}  // namespace win32
