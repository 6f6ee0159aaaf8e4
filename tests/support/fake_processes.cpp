/*
 * Keeps an in-memory process table whose ids are handed out in rising order, and a starter that
 * records each request before it fails once on demand, calls the test's hook, or returns the
 * hook's exit code. Lookup, removal and termination search the table by pid, and fail_next_start
 * arms one failure that the next start uses up.
 */
#include "fake_processes.h"

#include <algorithm>

#include "errors.h"

namespace fakes {

void FakeProcesses::fail_next_start(std::uint32_t code) { fail_next_ = code; }

std::uint32_t FakeProcesses::add(const std::string& exe_name, const std::string& image_path, bool can_terminate)
{
    // Post-increment gives 1000 to the first process and 1001 to the next; ids are not reused
    // after remove().
    const std::uint32_t pid = next_pid_++;
    table_.push_back({pid, exe_name, image_path, can_terminate});
    return pid;
}

void FakeProcesses::remove(std::uint32_t pid)
{
    std::erase_if(table_, [&](const Process& p) { return p.pid == pid; });
}

std::size_t FakeProcesses::count(const std::string& exe_name) const
{
    return static_cast<std::size_t>(
        std::count_if(table_.begin(), table_.end(), [&](const Process& p) { return p.exe_name == exe_name; }));
}

std::uint32_t FakeProcesses::start(const std::string& command_line, const plat::StartOptions& options)
{
    // Recorded before the armed failure is checked, which is why failed starts appear in `started`
    // as well.
    started.push_back({command_line, options});
    if (fail_next_) {
        const std::uint32_t code = *fail_next_;
        fail_next_.reset();
        throw plat::EProcess(command_line, code);
    }
    // A copy, because on_start may push to `started`, and that would invalidate a reference to
    // back().
    const StartedProcess entry = started.back();  // on_start may start further programs
    const std::uint32_t exit_code = on_start ? on_start(entry) : 0;
    // Without wait_on_exit the hook still runs, but its exit code is dropped and 0 is returned.
    return options.wait_on_exit ? exit_code : 0;
}

std::vector<plat::ProcessEntry> FakeProcesses::snapshot()
{
    std::vector<plat::ProcessEntry> entries;
    if (snapshot_fails) return entries;
    for (const Process& p : table_) entries.push_back({p.pid, p.exe_name});
    return entries;
}

bool FakeProcesses::terminate(std::uint32_t pid, std::uint32_t exit_code)
{
    auto it = std::find_if(table_.begin(), table_.end(), [&](const Process& p) { return p.pid == pid; });
    // A process added with can_terminate false stays in the table and is not recorded in
    // `terminated`.
    if (it == table_.end() || !it->can_terminate) return false;
    terminated.emplace_back(pid, exit_code);
    table_.erase(it);
    return true;
}

std::optional<std::string> FakeProcesses::image_path(std::uint32_t pid)
{
    auto it = std::find_if(table_.begin(), table_.end(), [&](const Process& p) { return p.pid == pid; });
    if (it == table_.end() || it->image_path.empty()) return std::nullopt;
    return it->image_path;
}

}  // namespace fakes
