/*
 * Checks any Processes port against its contract. Exit codes come back only when start waits, and
 * a program that cannot start raises EProcess with the system code. A started runner shows up in
 * snapshot() with its image path and disappears once terminated, and its drive letter keeps the
 * case it was started with. An id no process has can be neither terminated nor located. pids_named
 * and start_runner find a freshly started runner by comparing the ids listed under its file name
 * before and after the start, so runners that were already running do not count.
 */
#include "processes_contract.h"

#include <algorithm>
#include <set>

#include "errors.h"

namespace {

// Collects the ids of every listed process whose file name equals exe_name; the comparison is
// plain string equality and so case-sensitive, which means the environment must give the name as
// the list spells it.
std::set<std::uint32_t> pids_named(plat::Processes& processes, const std::string& exe_name)
{
    std::set<std::uint32_t> pids;
    for (const plat::ProcessEntry& entry : processes.snapshot()) {
        if (entry.exe_name == exe_name) pids.insert(entry.pid);
    }
    return pids;
}

// Starts the command, which runs the environment's runner program, and answers the new process's
// id (0 when none shows up in the list).
std::uint32_t start_runner(contracts::ProcessesEnv& env, const std::string& command)
{
    plat::Processes& processes = env.processes();
    const std::string name = env.runner_exe_name();
    // Taken before the start so that runners left running by earlier steps are not mistaken for
    // the new one.
    const std::set<std::uint32_t> before = pids_named(processes, name);
    // A detached start that does not wait is expected to answer 0, not any exit code.
    EXPECT_EQ(processes.start(command, {plat::NoConsole::detached, false}), 0u);
    std::uint32_t pid = 0;
    // The list may lag behind the start, so it is polled; if several new ids appear, the highest
    // wins because the set is walked in ascending order, and pid stays 0 when eventually gives up.
    contracts::eventually([&] {
        for (const std::uint32_t each : pids_named(processes, name)) {
            if (before.count(each) == 0) pid = each;
        }
        return pid != 0;
    });
    return pid;
}

}  // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ProcessesContract);

TEST_P(ProcessesContract, GivesTheExitCodeOnlyWhenItWaits)
{
    plat::Processes& processes = env().processes();
    // Both console modes must behave alike: with the wait flag set, start returns the program's
    // own exit code (0, 7 and 255 here); without it, the same exit-7 program gives 0.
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
        // The message is the command followed by " : " and the code, so both the text and code()
        // must carry 2.
        EXPECT_EQ(e.what(), "Failed to execute " + command + " : 2");
        EXPECT_EQ(e.code(), 2u);
    }
}

TEST_P(ProcessesContract, StartedProgramIsListedAndEndsWhenTerminated)
{
    plat::Processes& processes = env().processes();
    const std::string name = env().runner_exe_name();
    // Counting first lets the later check ask for exactly one more runner, whatever else is
    // running.
    const std::size_t before = pids_named(processes, name).size();

    const std::uint32_t pid = start_runner(env(), env().runner_command());
    ASSERT_NE(pid, 0u) << name << " is not in the process list";
    EXPECT_EQ(pids_named(processes, name).size(), before + 1);

    const std::optional<std::string> path = processes.image_path(pid);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(contracts::same_path(*path, env().runner_path())) << *path;

    // Watching has to begin while the process still runs, before terminate; when this side cannot
    // watch, only the disappearance from the list is checked.
    const bool watched = env().watch(pid);
    // The 255 passed here is the exit code the watched process must then report.
    EXPECT_TRUE(processes.terminate(pid, 255));
    EXPECT_TRUE(contracts::eventually([&] { return pids_named(processes, name).count(pid) == 0; }));
    if (watched) {
        EXPECT_EQ(env().exit_code(pid), 255u);
    }
}

// A program started with its drive letter in the other case is located in that spelling: the
// way it names itself, and so the way it names the programs it starts from its own folder.
TEST_P(ProcessesContract, ImagePathSpellsTheDriveAsTheProgramWasStarted)
{
    const std::string path = env().runner_path();
    if (path.size() < 2 || path[1] != ':') GTEST_SKIP() << "no drive letter in " << path;
    std::string spelled = path;
    const char drive = path[0];
    // Flips the case of the first character only, e.g. C:\x becomes c:\x and d:\x becomes D:\x;
    // the rest of the path is kept.
    spelled[0] = static_cast<char>(drive >= 'a' && drive <= 'z' ? drive - 'a' + 'A' : drive - 'A' + 'a');
    std::string command = env().runner_command();
    // The runner's path must appear verbatim in its command line, and its first occurrence is
    // swapped for the re-spelled path.
    const std::size_t at = command.find(path);
    ASSERT_NE(at, std::string::npos) << command;
    command.replace(at, path.size(), spelled);

    const std::uint32_t pid = start_runner(env(), command);
    ASSERT_NE(pid, 0u) << command;
    // The comparison is exact, so the port must not normalise the case of the drive letter.
    EXPECT_EQ(env().processes().image_path(pid), spelled);
    EXPECT_TRUE(env().processes().terminate(pid, 255));
}

TEST_P(ProcessesContract, UnknownProcessCanNeitherBeTerminatedNorLocated)
{
    plat::Processes& processes = env().processes();
    std::set<std::uint32_t> running;
    for (const plat::ProcessEntry& entry : processes.snapshot()) running.insert(entry.pid);
    // Stepping down by four from the top of the positive range gives the highest such id that the
    // snapshot does not list.
    std::uint32_t pid = 0x7FFFFFFC;  // process ids are multiples of four
    while (running.count(pid) != 0) pid -= 4;
    EXPECT_FALSE(processes.terminate(pid, 255));
    EXPECT_EQ(processes.image_path(pid), std::nullopt);
}
