// The Processes contract and what a side provides to run it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "contract_support.h"
#include "ports.h"

namespace contracts {

class ProcessesEnv {
public:
    virtual ~ProcessesEnv() = default;
    virtual plat::Processes& processes() = 0;
    // The command line of a program that runs until it is killed, the program's file name as
    // the process list shows it, and the full path of that file. The environment ends whatever
    // such program is still running when it ends.
    virtual std::string runner_command() = 0;
    virtual std::string runner_exe_name() = 0;
    virtual std::string runner_path() = 0;
    // The command line of a program that ends at once with the given exit code.
    virtual std::string exiting_command(std::uint32_t exit_code) = 0;
    // A command line whose program file does not exist.
    virtual std::string missing_command() = 0;
    // Starts watching a running process, so that its exit code can be read once it has ended;
    // false when this side cannot.
    virtual bool watch(std::uint32_t pid) = 0;
    // The exit code of a watched process, waiting a few seconds for it to end; nothing when it
    // did not end.
    virtual std::optional<std::uint32_t> exit_code(std::uint32_t pid) = 0;
};

}  // namespace contracts

class ProcessesContract : public contracts::ContractTest<contracts::ProcessesEnv> {};
