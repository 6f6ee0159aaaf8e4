#include "system_library.h"

#include <optional>
#include <string>

#include "fixed_buffer.h"

namespace win32 {

FARPROC system_function(const wchar_t* dll, const char* name)
{
    const std::optional<std::wstring> folder =
        read_fixed_buffer([](wchar_t* buffer, DWORD size) { return ::GetSystemDirectoryW(buffer, size); });
    if (!folder) return nullptr;
    const std::wstring path = *folder + L'\\' + dll;
    // Never freed: callers keep the functions for the program's life. The DLL's own imports are
    // looked for beside it, in the system folder.
    const HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module == nullptr ? nullptr : ::GetProcAddress(module, name);
}

}  // namespace win32
