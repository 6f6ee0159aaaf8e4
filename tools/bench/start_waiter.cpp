// The start-up figures under Wine: from the launch of a program until its window is shown and
// painted, for Halvorn and Larkspire, each paired with a bare Win32 window program started and
// awaited the same way. Also counts the modules each has loaded by then.
//
//   start_waiter [PAIRS]     (in a Wine session; PAIRS defaults to 15)
//
// Prints a table; never fails on a figure (exit 1 only when a program cannot be started).
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "handles.h"
#include "pairs.h"
#include "ui_driver.h"

namespace {

struct Subject {
    std::string exe;    // Windows path
    std::string title;  // of its main window
};

double now_ms()
{
    static const double ticks_per_ms = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticks_per_ms;
}

// Its visible top-level window of that title. GetWindowTextW reads another process's title
// without sending it a message, so the waiter never waits on the program it measures.
HWND shown_window(std::uint32_t pid, const std::wstring& title)
{
    struct Search {
        std::uint32_t pid;
        const std::wstring* title;
        HWND found;
    } search{pid, &title, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hwnd, &owner);
            if (owner != s.pid || !::IsWindowVisible(hwnd)) return TRUE;
            wchar_t text[256];
            const int n = ::GetWindowTextW(hwnd, text, 256);
            if (std::wstring(text, static_cast<std::size_t>(n)) != *s.title) return TRUE;
            s.found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Nothing of the window, its frame aside, waits to be painted any more.
bool painted(HWND top)
{
    if (::GetUpdateRect(top, nullptr, FALSE)) return false;
    bool pending = false;
    ::EnumChildWindows(
        top,
        [](HWND child, LPARAM param) -> BOOL {
            if (!::IsWindowVisible(child) || !::GetUpdateRect(child, nullptr, FALSE)) return TRUE;
            *reinterpret_cast<bool*>(param) = true;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&pending));
    return !pending;
}

std::size_t module_count(std::uint32_t pid)
{
    const win32::unique_handle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    HMODULE modules[512];
    DWORD bytes = 0;
    if (!process || !::EnumProcessModules(process.get(), modules, sizeof modules, &bytes)) return 0;
    return bytes / sizeof(HMODULE);
}

struct Run {
    double ms = 0;
    std::size_t modules = 0;
};

Run launch_to_painted(const Subject& subject)
{
    const std::wstring title(subject.title.begin(), subject.title.end());
    const double start = now_ms();
    const uidrv::Program app = uidrv::Program::launch(subject.exe);
    for (;;) {
        const HWND top = shown_window(app.pid(), title);
        if (top && painted(top)) break;
        if (!app.running()) throw std::runtime_error(subject.exe + " ended before its window was shown");
        if (now_ms() - start > 20000) throw std::runtime_error(subject.exe + " showed no window within 20 s");
        ::Sleep(1);
    }
    Run run{now_ms() - start, 0};
    run.modules = module_count(app.pid());
    return run;  // the Program ends the process
}

void measure(const char* name, const Subject& program, const Subject& bare, int pairs)
{
    std::size_t program_modules = 0, bare_modules = 0;
    const bench::PairedResult r = bench::paired(
        pairs, [] {}, [&] { bare_modules = launch_to_painted(bare).modules; },
        [&] { program_modules = launch_to_painted(program).modules; });
    std::printf("  %-10s %10s %10s   %s   modules %zu (bare %zu)\n", name, bench::ms_text(r.floor_ms.median).c_str(),
                bench::ms_text(r.work_ms.median).c_str(), bench::ratio_text(r.ratio).c_str(), program_modules,
                bare_modules);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 15;
    try {
        uidrv::StackTree stack;
        stack.add_halvorn();
        stack.add_larkspire(uidrv::FtpSetup{});
        stack.copy_in(uidrv::windows_path(BRK_BARE_WINDOW_EXE), "bare\\bare_window.exe");
        const Subject bare{stack.path("bare\\bare_window.exe"), "Bare window"};

        std::printf("Start-up under Wine: launch to a shown and painted window\n");
        std::printf("  floor: a bare Win32 window program, awaited the same way; goal: at most 1.3x\n");
        std::printf("  %-10s %10s %10s   %s\n", "program", "floor", "start", "ratio median [min .. max]");
        measure("Halvorn", {stack.halvorn_exe(), "Brackwell Service"}, bare, pairs);
        measure("Larkspire", {stack.larkspire_exe(), "Kestrane FileZilla Controller"}, bare, pairs);
        std::printf("\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "start_waiter: %s\n", e.what());
        return 1;
    }
    return 0;
}
