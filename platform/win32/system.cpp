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
    std::string folder = to_utf8(*path);
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

}  // namespace win32
