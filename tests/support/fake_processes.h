// A process table and a process starter that records what was started.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ports.h"

namespace fakes {

struct StartedProcess {
    std::string command_line;
    plat::StartOptions options;
};

class FakeProcesses : public plat::Processes {
public:
    // Everything start() was asked to run, in order (also the starts that failed).
    std::vector<StartedProcess> started;
    // Called by start() after recording; it may change the fakes (add a process, install a
    // service), throw, or return the exit code. Not set: start succeeds with exit code 0.
    // As with the real port, start() gives that exit code only when it was asked to wait.
    std::function<std::uint32_t(const StartedProcess&)> on_start;
    // The next start raises EProcess(command_line, code) without calling on_start.
    void fail_next_start(std::uint32_t code = 2);

    // The process table, in the order processes were added. add() returns the new process id
    // (ids count up from 1000); an empty image_path is one that cannot be read.
    std::uint32_t add(const std::string& exe_name, const std::string& image_path = {}, bool can_terminate = true);
    void remove(std::uint32_t pid);
    std::size_t count(const std::string& exe_name) const;
    // A snapshot that cannot be taken: snapshot() answers empty.
    bool snapshot_fails = false;
    // (pid, exit code) of every successful terminate().
    std::vector<std::pair<std::uint32_t, std::uint32_t>> terminated;

    // plat::Processes
    std::uint32_t start(const std::string& command_line, const plat::StartOptions& options) override;
    std::vector<plat::ProcessEntry> snapshot() override;
    bool terminate(std::uint32_t pid, std::uint32_t exit_code) override;
    std::optional<std::string> image_path(std::uint32_t pid) override;

private:
    struct Process {
        std::uint32_t pid;
        std::string exe_name;
        std::string image_path;
        bool can_terminate;
    };
    std::vector<Process> table_;
    std::uint32_t next_pid_ = 1000;
    std::optional<std::uint32_t> fail_next_;
};

}  // namespace fakes
