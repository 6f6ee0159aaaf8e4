// Looking at, starting and stopping the two FileZilla programs, and the buttons that do it.
#include "larkspire_fixture.h"

namespace lark_test {
namespace {

using fakes::UiEvent;

// Exact file names of the two programs, as the process tests compare them.
const std::string kServer = "FileZilla Server.exe";
const std::string kInterface = "FileZilla Server Interface.exe";

// A name that differs only in letter case, or that has a suffix, does not count as running.
TEST_F(LarkspireTest, ProcessTestWantsTheExactFileName)
{
    fakes.processes.add("filezilla server.exe", "C:\\x\\filezilla server.exe");
    fakes.processes.add("FileZilla Server.exe.old");
    EXPECT_FALSE(mu::zk_process_running(kServer));

    fakes.processes.add(kServer, "C:\\elsewhere\\FileZilla Server.exe");
    EXPECT_TRUE(mu::zk_process_running(kServer)) << "any folder counts";

    // A failed process snapshot reads as "not running".
    fakes.processes.snapshot_fails = true;
    EXPECT_FALSE(mu::zk_process_running(kServer));
}

// The process whose name is in upper case is left alone. Another user's process (created as not
// endable) is passed over without stopping the loop. Every other process of the exact name is
// ended with exit code 255.
TEST_F(LarkspireTest, KillEndsEveryProcessOfTheNameAndPassesOverTheRest)
{
    const std::uint32_t here = fakes.processes.add(kServer, kFzExe);
    fakes.processes.add("FILEZILLA SERVER.EXE", "C:\\a\\FILEZILLA SERVER.EXE");
    fakes.processes.add(kServer, "C:\\admin\\FileZilla Server.exe", false);  // another user's
    const std::uint32_t there = fakes.processes.add(kServer, "E:\\old\\FileZilla Server.exe");

    mu::zk_kill_processes(kServer);

    using Ended = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(fakes.processes.terminated, (Ended{{here, 255}, {there, 255}}));
    EXPECT_EQ(fakes.processes.count("FILEZILLA SERVER.EXE"), 1u);
    // One process of the name remains: the one that could not be ended.
    EXPECT_EQ(fakes.processes.count(kServer), 1u);
}

// The four start and stop routines, told by one table.
struct Routine {
    const char* label;
    // The routine under test; it takes no arguments and reads and writes only the unit's globals.
    void (*run)();
    // True for the two starts; it sets which way the flag and the program are expected to go.
    bool starts;
    // The unit's running flag that the routine sets and that its guard reads.
    bool* flag;
    // The unit's safety time in seconds; the tests derive the wait limit from it.
    std::int32_t* safety_time;
    const std::string* exe;
    const char* command_line;  // of a start
    // The warning text exactly as the routine shows it on a time-out.
    const char* failure;
};

std::ostream& operator<<(std::ostream& os, const Routine& r) { return os << r.label; }

// The server starts from its quoted full path with "-compat -start"; the interface gets its quoted
// path alone.
const std::string kFzCommand = "\"" + kFzExe + "\" -compat -start";
const std::string kFziCommand = "\"" + kFziExe + "\"";

const Routine kRoutines[] = {
    {"zk_fz_start", mu::zk_fz_start, true, &mu::fz_running, &mu::fz_start_safety_time, &kServer, kFzCommand.c_str(),
     "Failed to start FileZilla"},
    {"zk_fz_stop", mu::zk_fz_stop, false, &mu::fz_running, &mu::fz_stop_safety_time, &kServer, "",
     "Failed to stop FileZilla server"},
    {"zk_fzi_start", mu::zk_fzi_start, true, &mu::fzi_running, &mu::fzi_start_safety_time, &kInterface,
     kFziCommand.c_str(), "Failed to start FileZilla Interface"},
    {"zk_fzi_stop", mu::zk_fzi_stop, false, &mu::fzi_running, &mu::fzi_stop_safety_time, &kInterface, "",
     "Failed to stop FileZilla Interfcae"},
};

class StartStop : public LarkspireTest, public ::testing::WithParamInterface<Routine> {
protected:
    void SetUp() override
    {
        // Sets the flag opposite to the routine's goal, so that its guard does not return at once.
        start_clean();  // the application whose messages the waits handle
        *GetParam().flag = !GetParam().starts;
    }

    // The program the routine acts on: a start finds it come up when `comes_up`; a stop finds
    // one running that it can end when `comes_up` (that is: goes down).
    void program_behaves(bool comes_up)
    {
        const Routine& r = GetParam();
        if (r.starts) {
            if (comes_up)
                fakes.processes.on_start = [this, &r](const fakes::StartedProcess&) {
                    // For a start, the program appears as soon as it is launched, so the first
                    // test after the first sleep finds it.
                    fakes.processes.add(*r.exe);
                    return 0u;
                };
        } else {
            // For a stop, a running process is added that can be ended only when comes_up is true;
            // its id is kept for the checks.
            pid = fakes.processes.add(*r.exe, {}, comes_up);
        }
    }

    std::vector<std::string> warnings() const { return texts(UiEvent::message_dialog); }

    // Stays 0 unless a stop case added a process.
    std::uint32_t pid = 0;
};

TEST_P(StartStop, SucceedsAtTheFirstTestWithTheFlagSetBeforeTheWait)
{
    const Routine& r = GetParam();
    *r.safety_time = 30;
    // Safety time 30, so the limit is far away and success must come at the first test.
    program_behaves(true);
    std::vector<bool> flag_during_wait;
    ui.on_process_messages = [&] { flag_during_wait.push_back(*r.flag); };

    r.run();

    EXPECT_EQ(*r.flag, r.starts);
    // During the single message-processing call the flag already shows the goal, so the routine
    // sets it before it waits.
    EXPECT_EQ(flag_during_wait, std::vector<bool>{r.starts});
    // One cycle: a 100 ms sleep, then the test that succeeds.
    EXPECT_EQ(fakes.clock.sleeps, std::vector<std::uint32_t>{100});
    EXPECT_TRUE(warnings().empty());
    if (r.starts) {
        ASSERT_EQ(fakes.processes.started.size(), 1u);
        EXPECT_EQ(fakes.processes.started[0].command_line, r.command_line);
        // The start runs detached, with no console, and is not waited on.
        EXPECT_EQ(fakes.processes.started[0].options.no_console, plat::NoConsole::detached);
        EXPECT_FALSE(fakes.processes.started[0].options.wait_on_exit);
    } else {
        using Ended = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
        EXPECT_EQ(fakes.processes.terminated, (Ended{{pid, 255}}));
        EXPECT_TRUE(fakes.processes.started.empty());
    }
}

TEST_P(StartStop, TimesOutWithItsWarningAndTheFlagBack)
{
    // Safety time 2 gives a limit of 20 tests. The 21st cycle sleeps and then gives up with the
    // warning.
    const Routine& r = GetParam();
    *r.safety_time = 2;
    program_behaves(false);

    r.run();

    EXPECT_EQ(fakes.clock.sleeps.size(), 21u) << "20 tests, the warning after the 21st sleep";
    EXPECT_EQ(ui.process_messages_calls, 21);
    // After a time-out the flag is set back to the state the routine started from.
    EXPECT_EQ(*r.flag, !r.starts);
    ASSERT_EQ(ui.events.back().kind, UiEvent::message_dialog);
    EXPECT_EQ(ui.events.back().caption, "Warning");
    EXPECT_EQ(ui.events.back().text, r.failure);
    EXPECT_EQ(ui.events.back().type, plat::DlgType::warning);
    EXPECT_EQ(warnings().size(), 1u);
}

TEST_P(StartStop, SafetyTimeOfZeroOrLessFailsBeforeAnyTest)
{
    const Routine& r = GetParam();
    // A limit of 0 or below means one sleep and then the warning, even though the wanted state is
    // already there. Each turn resets the flag, sleeps and events first.
    for (const std::int32_t seconds : {0, -5}) {
        *r.flag = !r.starts;
        *r.safety_time = seconds;
        program_behaves(true);  // the wanted state is there at once, and still not looked at
        fakes.clock.sleeps.clear();
        ui.events.clear();

        r.run();

        EXPECT_EQ(fakes.clock.sleeps.size(), 1u);
        EXPECT_EQ(warnings(), std::vector<std::string>{r.failure});
        EXPECT_EQ(*r.flag, !r.starts) << seconds;
    }
}

// With a safety time of 30 s the 300th cycle still tests and the 301st gives up.
TEST_P(StartStop, LimitIsStrictlyGreaterThanTenTimesTheSafetyTime)
{
    // Checks the limit: cycle n sleeps, then tests only while n is at most ten times the safety
    // time.
    const Routine& r = GetParam();
    for (const std::size_t reached_after : {300u, 301u}) {
        *r.flag = !r.starts;
        *r.safety_time = 30;
        program_behaves(false);
        fakes.clock.sleeps.clear();
        ui.events.clear();
        std::uint32_t appeared = 0;
        // Runs after each sleep is recorded: once the count reaches reached_after, the program
        // appears for a start or is removed for a stop. At 300 the test of cycle 300 sees the
        // change; at 301 that cycle gives up without testing.
        fakes.clock.on_sleep = [&](std::uint64_t) {
            if (fakes.clock.sleeps.size() != reached_after) return;
            if (r.starts) {
                appeared = fakes.processes.add(*r.exe);
            } else {
                fakes.processes.remove(pid);
            }
        };

        r.run();

        const bool success = reached_after == 300;
        EXPECT_EQ(*r.flag, success ? r.starts : !r.starts) << reached_after;
        EXPECT_EQ(fakes.clock.sleeps.size(), success ? 300u : 301u);
        EXPECT_EQ(warnings().size(), success ? 0u : 1u);
        // Both processes are cleared so that the next turn starts from no process of the name.
        fakes.processes.remove(appeared);
        fakes.processes.remove(pid);
    }
}

// With the flag already at the goal, the routine starts nothing and ends nothing, never sleeps,
// never processes messages and shows no warning; the running process is left as it was.
TEST_P(StartStop, GuardReturnsAtOnceWhenTheFlagAlreadyShowsTheState)
{
    const Routine& r = GetParam();
    *r.flag = r.starts;
    fakes.processes.add(*r.exe);

    r.run();

    EXPECT_EQ(*r.flag, r.starts);
    EXPECT_TRUE(fakes.processes.started.empty());
    EXPECT_TRUE(fakes.processes.terminated.empty());
    EXPECT_EQ(fakes.processes.count(*r.exe), 1u);
    EXPECT_TRUE(fakes.clock.sleeps.empty());
    EXPECT_EQ(ui.process_messages_calls, 0);
    EXPECT_TRUE(warnings().empty());
}

// Each routine in the table runs every StartStop test.
INSTANTIATE_TEST_SUITE_P(Larkspire, StartStop, ::testing::ValuesIn(kRoutines),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LarkspireTest, StartOfAProgramThatCannotBeStartedLeavesTheFlagFalse)
{
    start();
    // The next launch fails with code 2, and the start throws before its wait; with no sleep
    // recorded, the flag is still false.
    fakes.processes.fail_next_start(2);
    EXPECT_THROW(mu::zk_fz_start(), plat::EProcess);
    EXPECT_FALSE(mu::fz_running);
    EXPECT_TRUE(fakes.clock.sleeps.empty());
}

// --- The buttons ---

struct ButtonCase {
    const char* label;
    // True selects the interface's button, indicator, program name and captions; false selects the
    // server's.
    bool interface;
};

std::ostream& operator<<(std::ostream& os, const ButtonCase& c) { return os << c.label; }

class StartStopButton : public LarkspireTest, public ::testing::WithParamInterface<ButtonCase> {
protected:
    plat::Control* button() { return GetParam().interface ? win().Btn_fzi_start_stop : win().Btn_fz_start_stop; }
    plat::Control* indicator()
    {
        return GetParam().interface ? win().Panel_fzi_start_stop_indicator : win().Panel_fz_start_stop_indicator;
    }
    const std::string& exe() { return GetParam().interface ? kInterface : kServer; }
    std::string start_caption() { return GetParam().interface ? "Start Interface" : "Start FZ Server"; }
    std::string stop_caption() { return GetParam().interface ? "Stop Interface" : "Stop FZ Server"; }
};

TEST_P(StartStopButton, StartDisablesTheButtonWhileItWaitsAndStopDoesNot)
{
    // Start safety times of 1 give a limit of 10 tests. The launch adds no process, and the
    // process appears during the third message-processing call.
    fakes.files.add_file(kIni, "[TIMERS]\r\nFZ_StartSafetyTime=1\r\nFZI_StartSafetyTime=1\r\n");
    start();
    int cycles = 0;
    std::vector<bool> enabled_in_wait;
    fakes.processes.on_start = [&](const fakes::StartedProcess&) { return 0u; };
    ui.on_process_messages = [&] {
        enabled_in_wait.push_back(button()->enabled());
        if (++cycles == 3) fakes.processes.add(exe());  // up after the third test
    };

    click(button());

    // The start button is disabled through all three waits and enabled again afterwards.
    EXPECT_EQ(enabled_in_wait, std::vector<bool>(3, false));
    EXPECT_TRUE(button()->enabled());
    EXPECT_EQ(button()->caption(), stop_caption());
    EXPECT_EQ(indicator()->color(), plat::clLime);
    // Only the interface's start minimises the window.
    EXPECT_EQ(minimized(), GetParam().interface);

    enabled_in_wait.clear();
    click(button());

    // The stop waits one cycle with its button still enabled.
    EXPECT_EQ(enabled_in_wait, std::vector<bool>{true});
    EXPECT_EQ(button()->caption(), start_caption());
    EXPECT_EQ(indicator()->color(), plat::clRed);
    EXPECT_EQ(fakes.processes.count(exe()), 0u);
}

TEST_P(StartStopButton, ProgramThatCannotBeStartedGivesTheExceptionBox)
{
    start();
    fakes.processes.fail_next_start(2);

    click(button());

    const std::string command = GetParam().interface ? kFziCommand : kFzCommand;
    // The launch failure goes to the application's exception dialog, in the ok/cancel-risk style
    // set at start-up, carrying the command line and code 2.
    EXPECT_EQ(texts(UiEvent::exception_dialog),
              std::vector<std::string>{"Failed to execute " + command +
                                       " : 2.\r\nPress OK to ignore and risk data corruption.\r\n"
                                       "Press Cancel to kill the program."});
    // The button is enabled again and shows the start state; no wait began and nothing was
    // minimised.
    EXPECT_TRUE(button()->enabled());
    EXPECT_EQ(button()->caption(), start_caption());
    EXPECT_EQ(indicator()->color(), plat::clRed);
    EXPECT_FALSE(mu::fz_running);
    EXPECT_FALSE(mu::fzi_running);
    EXPECT_TRUE(fakes.clock.sleeps.empty());
    EXPECT_FALSE(minimized());
}

TEST_P(StartStopButton, SameStopPressedAgainInsideTheWaitReturnsAtOnce)
{
    fakes.files.add_file(kIni, "[TIMERS]\r\nFZ_StopSafetyTime=1\r\nFZI_StopSafetyTime=1\r\n");
    // A server process that cannot be ended: it is found at start-up, so the button already reads
    // stop.
    fakes.processes.add(exe(), {}, false);  // will not end
    start_clean();
    ASSERT_EQ(button()->caption(), stop_caption());
    std::string caption_after_nested;
    ui.on_process_messages = [&] {
        // Only the first message-processing call clicks, so the nesting goes one level deep.
        if (!caption_after_nested.empty()) return;
        // The nested stop finds the flag already false, returns at once and refreshes the button
        // to the start caption.
        click(button());  // the stop button stays enabled
        caption_after_nested = button()->caption();
    };

    click(button());

    EXPECT_EQ(caption_after_nested, start_caption()) << "the nested call found the flag false and refreshed";
    // Stop safety 1 gives a limit of 10: the outer wait sleeps 11 times and gives up.
    EXPECT_EQ(fakes.clock.sleeps.size(), 11u) << "only the outer wait slept";
    EXPECT_EQ(texts(UiEvent::message_dialog),
              std::vector<std::string>{GetParam().interface ? "Failed to stop FileZilla Interfcae"
                                                            : "Failed to stop FileZilla server"});
    EXPECT_EQ(button()->caption(), stop_caption()) << "the time-out set the flag back";
    EXPECT_EQ(indicator()->color(), plat::clLime);
}

TEST_P(StartStopButton, TimedOutStartShowsStartAgain)
{
    fakes.files.add_file(kIni, "[TIMERS]\r\nFZ_StartSafetyTime=1\r\nFZI_StartSafetyTime=1\r\n");
    start_clean();

    click(button());

    // Start safety 1: 11 sleeps, then the time-out.
    EXPECT_EQ(fakes.clock.sleeps.size(), 11u);
    EXPECT_EQ(texts(UiEvent::message_dialog).size(), 1u);
    EXPECT_EQ(button()->caption(), start_caption());
    EXPECT_EQ(indicator()->color(), plat::clRed);
    EXPECT_TRUE(button()->enabled());
    // Even after the time-out, the interface's button still minimises the window.
    EXPECT_EQ(minimized(), GetParam().interface) << "the interface's button minimises after a time-out too";
}

INSTANTIATE_TEST_SUITE_P(Larkspire, StartStopButton,
                         ::testing::Values(ButtonCase{"server", false}, ButtonCase{"interface", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LarkspireTest, InterfaceCanBeStartedInsideTheServersStartWait)
{
    start();
    // The server comes up only after the interface was started from inside its wait.
    fakes.processes.on_start = [&](const fakes::StartedProcess& p) {
        if (p.command_line == kFziCommand) fakes.processes.add(kInterface);
        return 0u;
    };
    bool nested_done = false;
    // The first message-processing call of the server's wait starts the interface from within that
    // wait and then brings the server up, so the next test finds it.
    ui.on_process_messages = [&] {
        if (nested_done) return;
        nested_done = true;
        click(win().Btn_fzi_start_stop);
        fakes.processes.add(kServer);
    };

    click(win().Btn_fz_start_stop);

    EXPECT_TRUE(mu::fz_running);
    EXPECT_TRUE(mu::fzi_running);
    EXPECT_EQ(win().Btn_fz_start_stop->caption(), "Stop FZ Server");
    EXPECT_EQ(win().Btn_fzi_start_stop->caption(), "Stop Interface");
    EXPECT_TRUE(win().Btn_fz_start_stop->enabled());
    EXPECT_TRUE(minimized());
    // The nested interface start and the outer server start each finish after one cycle.
    EXPECT_EQ(fakes.clock.sleeps.size(), 2u) << "one cycle each";
}

TEST_F(LarkspireTest, ClosingLeavesTheServerRunningAndTheNextStartShowsIt)
{
    // The server of the program's own folder, left running and holding port 21: the port check
    // passes, and the start-up shows it as running.
    const std::uint32_t server = fakes.processes.add(kServer, kFzExe);
    fakes.sockets.held_ports = {"21"};
    fakes.sockets.listeners = {{"0.0.0.0", 21, server}};

    start();

    EXPECT_TRUE(win().visible());
    EXPECT_EQ(win().Btn_fz_start_stop->caption(), "Stop FZ Server");
    EXPECT_EQ(win().Panel_fz_start_stop_indicator->color(), plat::clLime);
}

}  // namespace
}  // namespace lark_test
