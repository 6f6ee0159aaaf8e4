#include "processes_contract.h"

#include <algorithm>
#include <set>

#include "errors.h"

namespace {

std::set<std::uint32_t> pids_named(plat::Processes& processes, const std::string& exe_name)
{
    std::set<std::uint32_t> pids;
    for (const plat::ProcessEntry& entry : processes.snapshot()) {
        if (entry.exe_name == exe_name) pids.insert(entry.pid);
    }
    return pids;
}

}  // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ProcessesContract);

TEST_P(ProcessesContract, GivesTheExitCodeOnlyWhenItWaits)
{
    plat::Processes& processes = env().processes();
    for (const plat::NoConsole no_console : {plat::NoConsole::no_window, plat::NoConsole::detached}) {
        SCOPED_TRACE(static_cast<int>(no_console));
        for (const std::uint32_t code : {0u, 7u, 255u}) {
            EXPECT_EQ(processes.start(env().exiting_command(code), {no_console, true}), code);
        }
        EXPECT_EQ(processes.start(env().exiting_command(7), {no_console, false}), 0u);
    }
}

TEST_P(ProcessesContract, ProgramThatCannotStartRaisesWithTheSystemCode)
{
    const std::string command = env().missing_command();
    try {
        env().processes().start(command, {plat::NoConsole::detached, false});
        ADD_FAILURE() << "no exception";
    } catch (const plat::EProcess& e) {
        EXPECT_EQ(e.what(), "Failed to execute " + command + " : 2");
        EXPECT_EQ(e.code(), 2u);
    }
}

TEST_P(ProcessesContract, StartedProgramIsListedAndEndsWhenTerminated)
{
    plat::Processes& processes = env().processes();
    const std::string name = env().runner_exe_name();
    const std::set<std::uint32_t> before = pids_named(processes, name);

    EXPECT_EQ(processes.start(env().runner_command(), {plat::NoConsole::detached, false}), 0u);
    std::uint32_t pid = 0;
    ASSERT_TRUE(contracts::eventually([&] {
        for (const std::uint32_t each : pids_named(processes, name)) {
            if (before.count(each) == 0) pid = each;
        }
        return pid != 0;
    })) << name
        << " is not in the process list";
    EXPECT_EQ(pids_named(processes, name).size(), before.size() + 1);

    const std::optional<std::string> path = processes.image_path(pid);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(contracts::same_path(*path, env().runner_path())) << *path;

    const bool watched = env().watch(pid);
    EXPECT_TRUE(processes.terminate(pid, 255));
    EXPECT_TRUE(contracts::eventually([&] { return pids_named(processes, name).count(pid) == 0; }));
    if (watched) {
        EXPECT_EQ(env().exit_code(pid), 255u);
    }
}

TEST_P(ProcessesContract, UnknownProcessCanNeitherBeTerminatedNorLocated)
{
    plat::Processes& processes = env().processes();
    std::set<std::uint32_t> running;
    for (const plat::ProcessEntry& entry : processes.snapshot()) running.insert(entry.pid);
    std::uint32_t pid = 0x7FFFFFFC;  // process ids are multiples of four
    while (running.count(pid) != 0) pid -= 4;
    EXPECT_FALSE(processes.terminate(pid, 255));
    EXPECT_EQ(processes.image_path(pid), std::nullopt);
}
