// A small console program the process tests start:
//   w32_child exit N            ends with exit code N
//   w32_child sleep MS          waits MS milliseconds, then ends with 0
//   w32_child args FILE ...     writes each argument after FILE, one per line, as Windows splits
//                               its command line (CommandLineToArgvW)
//   w32_child crt-args FILE ... the same as the C runtime split it for main (in the ANSI code page)
//   w32_child probe FILE        writes how it was started: console, priority, environment, folder
// Started under any name and with any command line while BRK_W32_ANSI_LINE names a file, it
// writes there the command line as Windows hands it to a program in the ANSI code page
// (GetCommandLineA, the text a narrow C runtime splits), and ends with 0.
#include <windows.h>
//
#include <shellapi.h>

#include <string>
#include <vector>

#include "wide_string.h"

namespace {
bool write_text(const std::wstring& path, const std::string& text)
{
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return ::CloseHandle(file) && ok && written == text.size();
}

std::wstring environment(const wchar_t* name)
{
    wchar_t value[512];
    const DWORD n = ::GetEnvironmentVariableW(name, value, 512);
    return n > 0 && n < 512 ? std::wstring(value, n) : std::wstring();
}

std::wstring current_folder()
{
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH + 1, folder);
    return n > 0 && n <= MAX_PATH ? std::wstring(folder, n) : std::wstring();
}
}  // namespace

int main(int crt_argc, char** crt_argv)
{
    if (const std::wstring ansi_file = environment(L"BRK_W32_ANSI_LINE"); !ansi_file.empty()) {
        return write_text(ansi_file, ::GetCommandLineA()) ? 0 : 102;
    }
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3) return 100;
    std::vector<std::wstring> args(argv, argv + argc);
    ::LocalFree(argv);

    const std::wstring& mode = args[1];
    if (mode == L"exit") return std::stoi(args[2]);
    if (mode == L"sleep") {
        ::Sleep(static_cast<DWORD>(std::stoul(args[2])));
        return 0;
    }
    std::string text;
    if (mode == L"args") {
        for (std::size_t i = 3; i < args.size(); ++i) text += win32::to_utf8(args[i]) + "\n";
    } else if (mode == L"crt-args") {
        for (int i = 3; i < crt_argc; ++i) text += std::string(crt_argv[i]) + "\n";
    } else if (mode == L"probe") {
        DWORD processes[4];
        text += "consoles=" + std::to_string(::GetConsoleProcessList(processes, 4)) + "\n";
        text += "priority=" + std::to_string(::GetPriorityClass(::GetCurrentProcess())) + "\n";
        text += "probe=" + win32::to_utf8(environment(L"BRK_W32_PROBE")) + "\n";
        text += "folder=" + win32::to_utf8(current_folder()) + "\n";
    } else {
        return 101;
    }
    return write_text(args[2], text) ? 0 : 102;
}
