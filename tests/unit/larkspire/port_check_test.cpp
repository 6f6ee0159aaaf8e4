// The FTP port check: the bind test, the listener lookup, the holder's path and the message.
#include "larkspire_fixture.h"

namespace lark_test {
namespace {

using fakes::UiEvent;

// Builds the expected text of the port message: seven lines joined by CR LF, with no break after
// the last, and the holder's path inserted as given.
std::string port_message(const std::string& port, const std::string& path)
{
    return "Unable to run Larkspire because!\r\n\r\nPort " + port + " in use by the following application:\r\n" + path +
           "\r\n\r\nCorrect this problem and try again.\r\nClosing Larkspire.";
}

// A listener table in its order, and the process id expected for port 21 as decimal text, with "0"
// when no row matches.
struct LookupCase {
    const char* label;
    std::vector<plat::TcpListener> table;
    const char* pid;
};

std::ostream& operator<<(std::ostream& os, const LookupCase& c) { return os << c.label; }

class ListenerLookup : public LarkspireTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ListenerLookup, TakesTheFirstListenerOnThePortInTheTablesOrder)
{
    fakes.sockets.listeners = GetParam().table;
    // The lookup takes the port as text. The cases expect a match on the whole port number, so
    // 2121, 121 and 210 do not count for 21. With two rows on 21, the first in the table wins,
    // whatever its address.
    EXPECT_EQ(mu::zk_netstat_port_pid("21"), GetParam().pid);
}

INSTANTIATE_TEST_SUITE_P(
    Larkspire, ListenerLookup,
    ::testing::Values(
        LookupCase{"one", {{"0.0.0.0", 21, 1234}}, "1234"},
        LookupCase{
            "longer_and_shorter_ports", {{"0.0.0.0", 2121, 11}, {"0.0.0.0", 121, 12}, {"0.0.0.0", 210, 13}}, "0"},
        LookupCase{"two_on_the_port",
                   {{"0.0.0.0", 2121, 11}, {"0.0.0.0", 21, 1234}, {"127.0.0.1", 21, 99}, {"0.0.0.0", 121, 12}},
                   "1234"},
        LookupCase{"loopback_first", {{"127.0.0.1", 21, 99}, {"0.0.0.0", 21, 1234}}, "99"},
        LookupCase{"none", {}, "0"}),
    [](const auto& info) { return std::string(info.param.label); });

// A known process gives its path. A process with no readable path, process 0 and an unknown id all
// give the same fixed text. Empty text is not a number and throws a conversion error.
TEST_F(LarkspireTest, ProcessPathOfAnUnreadableOrMissingProcess)
{
    const std::uint32_t readable = fakes.processes.add("x.exe", "C:\\bin\\x.exe");
    const std::uint32_t unreadable = fakes.processes.add("svchost.exe");  // another user's: no path
    EXPECT_EQ(mu::zk_process_path(std::to_string(readable)), "C:\\bin\\x.exe");
    EXPECT_EQ(mu::zk_process_path(std::to_string(unreadable)), "Unable to obtain path");
    EXPECT_EQ(mu::zk_process_path("0"), "Unable to obtain path");
    EXPECT_EQ(mu::zk_process_path("4242"), "Unable to obtain path");
    EXPECT_THROW(mu::zk_process_path(""), plat::EConvertError);
}

struct CheckCase {
    const char* label;
    bool held;
    const char* holder_path;  // nullptr: no listener in the table; "": path not readable
    bool ok;
    const char* named;  // the path the message names
};

std::ostream& operator<<(std::ostream& os, const CheckCase& c) { return os << c.label; }

class PortCheck : public LarkspireTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(PortCheck, DecidesByTheHoldersPath)
{
    const CheckCase& c = GetParam();
    // The unit is initialised before the check, and the application exists only so that the
    // failure message box can be shown.
    mu::zk_fz_init();
    app = std::make_unique<plat::Application>(ui);  // for the message box
    app->initialize();
    if (c.held) fakes.sockets.held_ports = {"21"};
    if (c.holder_path) {
        const std::uint32_t pid = fakes.processes.add("FileZilla Server.exe", c.holder_path);
        // A row on port 2121 with another id comes first, so the check must pick the row for port
        // 21 and not just the first row.
        fakes.sockets.listeners = {{"0.0.0.0", 2121, 7}, {"0.0.0.0", 21, pid}};
    }

    EXPECT_EQ(mu::zk_fz_port_check(), c.ok);

    // Every case tries exactly one bind on all addresses at port 21, whether the port is free or
    // held.
    EXPECT_EQ(fakes.sockets.bind_attempts, std::vector<std::string>{"0.0.0.0:21"});
    if (c.ok) {
        EXPECT_TRUE(ui.events.empty());
    } else {
        // A failed check shows exactly one plain message box, and nothing else, naming the
        // holder's path.
        ASSERT_EQ(ui.events.size(), 1u);
        EXPECT_EQ(ui.events[0].kind, UiEvent::message_box);
        EXPECT_EQ(ui.events[0].caption, "Larkspire") << "the program's name, as every plain box";
        EXPECT_EQ(ui.events[0].text, port_message("21", c.named));
    }
}

const std::string kOtherServer = "C:\\Other\\FileZilla Server.exe";
// The program's own server path in lower case: it is expected to count as the program's own.
const std::string kOwnLowerCase = "d:\\moorvale\\fz_server\\fz_portable\\filezilla server.exe";
// Shares the text of the own folder up to "fz_portable", but lies in a different folder, so a
// matching prefix alone must not pass.
const std::string kOwnInOtherFolder = "D:\\Moorvale\\fz_server\\fz_portable2\\FileZilla Server.exe";

INSTANTIATE_TEST_SUITE_P(
    Larkspire, PortCheck,
    ::testing::Values(CheckCase{"free", false, nullptr, true, ""},
                      CheckCase{"own_server", true, kFzExe.c_str(), true, ""},
                      CheckCase{"server_of_another_folder", true, kOtherServer.c_str(), false, kOtherServer.c_str()},
                      // Windows does not tell paths apart by letter case.
                      CheckCase{"own_server_in_other_case", true, kOwnLowerCase.c_str(), true, ""},
                      CheckCase{"server_of_a_neighbouring_folder", true, kOwnInOtherFolder.c_str(), false,
                                kOwnInOtherFolder.c_str()},
                      CheckCase{"path_unreadable", true, "", false, "Unable to obtain path"},
                      CheckCase{"no_listener_in_the_table", true, nullptr, false, "Unable to obtain path"}),
    [](const auto& info) { return std::string(info.param.label); });

// The start-up's second road: the holder is named and the program ends without a window,
// keeping what the start-up wrote into the server configuration.
TEST_F(LarkspireTest, ForeignHolderEndsTheProgramUnseen)
{
    // The settings move the port to 2121, so that is the port bound, looked up and named.
    fakes.files.add_file(kIni, "[FTP]\r\nFTP_port=2121\r\n");
    fakes.sockets.held_ports = {"2121"};
    const std::uint32_t pid = fakes.processes.add("nginx.exe", "C:\\web\\nginx.exe");
    fakes.sockets.listeners = {{"0.0.0.0", 2121, pid}};

    start();

    // Exactly two events: the message, then the quit request.
    ASSERT_EQ(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[0].kind, UiEvent::message_box);
    // Seven lines, the last without a line break after it.
    EXPECT_EQ(ui.events[0].text,
              "Unable to run Larkspire because!\r\n"
              "\r\n"
              "Port 2121 in use by the following application:\r\n"
              "C:\\web\\nginx.exe\r\n"
              "\r\n"
              "Correct this problem and try again.\r\n"
              "Closing Larkspire.");
    EXPECT_EQ(ui.events[1].kind, UiEvent::quit);
    EXPECT_TRUE(app->terminated());
    EXPECT_FALSE(app->show_main_form);
    EXPECT_FALSE(win().visible());
    // Ended before showing: the window stays hidden and never appears in the taskbar.
    EXPECT_EQ(win().show_in_taskbar(), plat::ShowInTaskBar::never);
    EXPECT_EQ(win().Btn_fz_start_stop->caption(), "Start FZ Server");
    EXPECT_EQ(win().Panel_fz_start_stop_indicator->color(), plat::clDefault) << "no refresh";
    // The shipped permission folder C:\Moorvale\www reads D:\Moorvale\www, under the root, even
    // though the program ended.
    EXPECT_NE(file(kXml).find("<Permission Dir=\"D:\\Moorvale\\www\">"), std::string::npos);
}

TEST_F(LarkspireTest, FreePortShowsTheWindow)
{
    // With no settings file and port 21 free, the start-up binds once and shows the window without
    // any message box.
    start();
    EXPECT_TRUE(win().visible());
    EXPECT_FALSE(app->terminated());
    EXPECT_EQ(fakes.sockets.bind_attempts, std::vector<std::string>{"0.0.0.0:21"});
    EXPECT_TRUE(texts(UiEvent::message_box).empty());
}

}  // namespace
}  // namespace lark_test
