// Functions of Windows DLLs that only some of a program's work needs (sockets, the IP helper,
// the cryptography provider), looked up at their first use: a program that never does that
// work never loads the DLL, and its start does not pay for it. A DLL is loaded from the system
// folder only, whatever the DLL search order, and stays loaded for the program's life.
#pragma once

#include <windows.h>

namespace win32 {

// The function, or nullptr with the system's error code in GetLastError().
FARPROC system_function(const wchar_t* dll, const char* name);

// Looks the function up into `fn`; false when it is missing.
template <typename Fn>
bool find_system_function(Fn& fn, const wchar_t* dll, const char* name)
{
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(system_function(dll, name)));
    return fn != nullptr;
}

}  // namespace win32
