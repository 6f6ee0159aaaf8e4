// Starting and stopping the FileZilla server and its interface, and the waits on the process list.
#include "main_unit.h"

#include <cstdint>
#include <string>
#include <vector>

#include "application.h"
#include "command_line.h"
#include "main_unit_internal.h"
#include "ports.h"

namespace main_unit {

namespace {

void start_program(const std::string& exe_name, const std::vector<std::string>& parameters)
{
    plat::Process process;
    process.executable = fz_portable_folder + "\\" + exe_name;
    process.parameters = parameters;
    process.options.no_console = plat::NoConsole::detached;
    process.execute();
}

// Keeps the window responsive while the process list comes to the wanted state; gives up once
// the cycles exceed ten per second of the safety time, warns, and sets the flag back.
void await_state(const std::string& name, bool want_running, std::int32_t safety_seconds, const char* failure_text,
                 bool& flag)
{
    // 64 bits: ten times a large safety time still fits.
    const std::int64_t limit = std::int64_t{10} * safety_seconds;
    std::int64_t cycles = 0;
    for (;;) {
        plat::application().process_messages();
        plat::ports().clock->sleep_ms(100);
        ++cycles;
        if (cycles > limit) {
            warn(failure_text);
            flag = !want_running;
            return;
        }
        if (zk_process_running(name) == want_running) return;
    }
}

}  // namespace

bool zk_process_running(const std::string& name) { return runs(plat::ports().processes->snapshot(), name); }

void zk_kill_processes(const std::string& name)
{
    for (const plat::ProcessEntry& entry : plat::ports().processes->snapshot()) {
        if (entry.exe_name != name) continue;
        // A process we may not end is passed over: the stop's wait then times out and says so.
        (void)plat::ports().processes->terminate(entry.pid, 255);
    }
}

void zk_fz_start()
{
    if (fz_running) return;
    start_program(fz_exe_name, {"-compat", "-start"});
    fz_running = true;
    await_state(fz_exe_name, true, fz_start_safety_time, "Failed to start FileZilla", fz_running);
}

void zk_fz_stop()
{
    if (!fz_running) return;
    zk_kill_processes(fz_exe_name);
    fz_running = false;
    await_state(fz_exe_name, false, fz_stop_safety_time, "Failed to stop FileZilla server", fz_running);
}

void zk_fzi_start()
{
    if (fzi_running) return;
    start_program(fzi_exe_name, {});
    fzi_running = true;
    await_state(fzi_exe_name, true, fzi_start_safety_time, "Failed to start FileZilla Interface", fzi_running);
}

void zk_fzi_stop()
{
    if (!fzi_running) return;
    zk_kill_processes(fzi_exe_name);
    fzi_running = false;
    await_state(fzi_exe_name, false, fzi_stop_safety_time, "Failed to stop FileZilla Interfcae", fzi_running);
}

}  // namespace main_unit
