#include <windows.h>

#include "win32_platform.h"
#include "win32_ports.h"

namespace win32 {

namespace {
// Halvorn runs elevated from a folder others may be able to write, so a DLL planted beside the
// program or in the current folder must never be loaded: only the system folder is searched.
// SetDefaultDllDirectories is looked up at run time because Windows 7 without KB2533623 lacks
// it; the program must still start there.
void restrict_dll_search()
{
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return;
    const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set_default == nullptr) return;
    if (!set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        // Nothing better to fall back to: the default search order stays in force.
        return;
    }
}
}  // namespace

void install_ports()
{
    restrict_dll_search();

    static FileSystem files;
    static ServiceManager services;
    static Processes processes;
    static Sockets sockets;
    static Clock clock;
    static Digest digest;
    static System system;

    plat::Ports& ports = plat::ports();
    ports.files = &files;
    ports.services = &services;
    ports.processes = &processes;
    ports.sockets = &sockets;
    ports.clock = &clock;
    ports.digest = &digest;
    ports.system = &system;
}

}  // namespace win32
