#include <windows.h>
//
#include <psapi.h>
#include <tlhelp32.h>

#include "errors.h"
#include "fixed_buffer.h"
#include "handles.h"
#include "system_error.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace win32 {

namespace {
// PROCESS_ALL_ACCESS as Windows XP's headers define it; the larger value of newer headers is
// refused by older systems.
constexpr DWORD classic_all_access = 0x1F0FFF;

DWORD creation_flags(plat::NoConsole no_console)
{
    switch (no_console) {
        case plat::NoConsole::no_window:
            return CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | NORMAL_PRIORITY_CLASS;
        case plat::NoConsole::detached:
            return DETACHED_PROCESS | NORMAL_PRIORITY_CLASS;
        case plat::NoConsole::no:
            break;
    }
    return NORMAL_PRIORITY_CLASS;
}
}  // namespace

std::uint32_t Processes::start(const std::string& command_line, const plat::StartOptions& options)
{
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring line = to_wide(command_line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, creation_flags(options.no_console), nullptr,
                          nullptr, &startup, &info)) {
        throw plat::EProcess(command_line, ::GetLastError());
    }
    const unique_handle process(info.hProcess);
    const unique_handle thread(info.hThread);
    if (!options.wait_on_exit) return 0;

    if (::WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED) throw_os_error(::GetLastError());
    DWORD exit_code = 0;
    if (!::GetExitCodeProcess(process.get(), &exit_code)) throw_os_error(::GetLastError());
    return exit_code;
}

std::vector<plat::ProcessEntry> Processes::snapshot()
{
    std::vector<plat::ProcessEntry> entries;
    const HANDLE taken = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Some systems have answered 0 rather than INVALID_HANDLE_VALUE.
    if (taken == nullptr) return entries;
    const unique_snapshot snap(taken);
    if (!snap) return entries;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snap.get(), &entry); more; more = ::Process32NextW(snap.get(), &entry)) {
        entries.push_back({entry.th32ProcessID, to_utf8(entry.szExeFile)});
    }
    return entries;
}

bool Processes::terminate(std::uint32_t pid, std::uint32_t exit_code)
{
    const unique_handle process(::OpenProcess(classic_all_access, FALSE, pid));
    if (!process) return false;
    return ::TerminateProcess(process.get(), exit_code) != FALSE;
}

std::optional<std::string> Processes::image_path(std::uint32_t pid)
{
    // The loader's record of the main program names it as the program was started (the
    // spelling and the drive form that GetModuleFileNameW gives inside it), which is how a
    // program knows the path it derives its own folders from. Reading it needs rights that
    // Windows grants for fewer processes than the limited query (not for elevated ones or
    // services); there the kernel's record of the image stands in.
    if (const unique_handle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid)); process) {
        const auto path = read_fixed_buffer([&](wchar_t* buffer, DWORD capacity) -> DWORD {
            return ::GetModuleFileNameExW(process.get(), nullptr, buffer, capacity);
        });
        if (path && !path->empty()) return to_utf8(*path);
    }
    const unique_handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return std::nullopt;
    const auto path = read_fixed_buffer([&](wchar_t* buffer, DWORD capacity) -> DWORD {
        DWORD size = capacity;
        if (::QueryFullProcessImageNameW(process.get(), 0, buffer, &size)) return size;
        return ::GetLastError() == ERROR_INSUFFICIENT_BUFFER ? capacity : 0;
    });
    if (!path || path->empty()) return std::nullopt;
    return to_utf8(*path);
}

}  // namespace win32
