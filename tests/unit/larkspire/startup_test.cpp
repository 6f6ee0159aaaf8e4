// Start-up: paths, zk_fz.ini, the account test, the window and its handlers.
#include "larkspire_fixture.h"

namespace lark_test {
namespace {

using fakes::UiEvent;

// One row of the path table: the program path fed to the fake system, the server folder every
// derived path must begin with, and the folder one level above it that is expected as the stack
// root.
struct PathCase {
    const char* program;
    const char* server_folder;
    const char* root_folder;
};

// Combines the shared fake environment of LarkspireTest with one PathCase per instantiated run.
class PathDerivation : public LarkspireTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathDerivation, FollowsTheProgramsFolder)
{
    const PathCase& c = GetParam();
    fakes.system.program_path = c.program;
    const std::string server = c.server_folder;
    // The server XML is placed under the expected server folder because zk_fz_init reads it there,
    // and a missing XML would throw before any path is checked.
    fakes.files.add_file(server + "\\fz_portable\\FileZilla Server.xml", crlf(shipped_xml_lines()));

    mu::zk_fz_init();

    // Each derived path is the server folder plus a fixed suffix; in the first case the ini path
    // becomes D:\Moorvale\fz_server\fz_portable\zk_fz.ini. The two executable names carry no
    // folder.
    EXPECT_EQ(mu::fz_server_folder, server);
    EXPECT_EQ(mu::stack_root_folder, c.root_folder);
    EXPECT_EQ(mu::fz_portable_folder, server + "\\fz_portable");
    EXPECT_EQ(mu::fz_root_folder, server + "\\fz_root");
    EXPECT_EQ(mu::fz_exe_path, server + "\\fz_portable\\FileZilla Server.exe");
    EXPECT_EQ(mu::fz_xml_path, server + "\\fz_portable\\FileZilla Server.xml");
    EXPECT_EQ(mu::zk_fz_ini_path, server + "\\fz_portable\\zk_fz.ini");
    EXPECT_EQ(mu::fz_exe_name, "FileZilla Server.exe");
    EXPECT_EQ(mu::fzi_exe_name, "FileZilla Server Interface.exe");
}

// In every case the stack root is the server folder with its last component removed, so
// E:\tools\ftp gives E:\tools.
INSTANTIATE_TEST_SUITE_P(
    Larkspire, PathDerivation,
    ::testing::Values(PathCase{"D:\\Moorvale\\fz_server\\Larkspire.exe", "D:\\Moorvale\\fz_server", "D:\\Moorvale"},
                      // The folder's own spelling is not kept: every path names it fz_server.
                      PathCase{"D:\\Moorvale\\FZ_Server\\Larkspire.exe", "D:\\Moorvale\\fz_server", "D:\\Moorvale"},
                      // A folder named fz_server higher up stays as it is.
                      PathCase{"E:\\fz_server\\stack\\fz_server\\Larkspire.exe", "E:\\fz_server\\stack\\fz_server",
                               "E:\\fz_server\\stack"},
                      // Outside the stack's layout: no doubled or trailing backslash.
                      PathCase{"E:\\tools\\ftp\\Larkspire.exe", "E:\\tools\\ftp", "E:\\tools"},
                      // UTF-8 stays UTF-8.
                      PathCase{"D:\\Web\xC3\xBC\\M\xC3\xB6rvale\\fz_server\\Larkspire.exe",
                               "D:\\Web\xC3\xBC\\M\xC3\xB6rvale\\fz_server", "D:\\Web\xC3\xBC\\M\xC3\xB6rvale"}));

// With no zk_fz.ini the built-in defaults apply, and the old_ copies are seeded with the same
// values.
TEST_F(LarkspireTest, MissingIniGivesTheDefaults)
{
    mu::zk_fz_init();

    EXPECT_EQ(mu::ftp_port, "21");
    EXPECT_EQ(mu::account_name, "zk_user");
    EXPECT_EQ(mu::account_password, "kq_wolf408");
    EXPECT_EQ(mu::fz_start_safety_time, 30);
    EXPECT_EQ(mu::fz_stop_safety_time, 15);
    EXPECT_EQ(mu::fzi_start_safety_time, 30);
    EXPECT_EQ(mu::fzi_stop_safety_time, 15);
    EXPECT_EQ(mu::old_ftp_port, "21");
    EXPECT_EQ(mu::old_account_name, "zk_user");
    EXPECT_EQ(mu::old_account_password, "kq_wolf408");
    EXPECT_FALSE(fakes.files.bytes(kIni)) << "reading does not create the file";
}

TEST_F(LarkspireTest, IniValuesWithQuotesBlanksAndOtherLetterCase)
{
    // Blanks around keys and values are trimmed, surrounding single or double quotes are removed,
    // section and key names ignore letter case, and integers accept a sign, so "+0" gives 0 and
    // "-3" gives -3. The inner blank of 'p w' survives because only outer blanks go.
    fakes.files.add_file(kIni,
                         "[ftp]\r\n"
                         "  ftp_PORT =  \"2121\"  \r\n"
                         "ACCOUNT_NAME='zk_user'\r\n"
                         "Account_password = 'p w'\r\n"
                         "[Timers]\r\n"
                         "fz_startsafetytime = 7\r\n"
                         "FZ_StopSafetyTime=-3\r\n"
                         "FZI_StartSafetyTime=+0\r\n"
                         "FZI_StopSafetyTime= 12 \r\n");
    mu::zk_fz_init();

    EXPECT_EQ(mu::ftp_port, "2121");
    EXPECT_EQ(mu::account_name, "zk_user");
    EXPECT_EQ(mu::account_password, "p w");
    EXPECT_EQ(mu::fz_start_safety_time, 7);
    EXPECT_EQ(mu::fz_stop_safety_time, -3);
    EXPECT_EQ(mu::fzi_start_safety_time, 0);
    EXPECT_EQ(mu::fzi_stop_safety_time, 12);
}

TEST_F(LarkspireTest, PortIsTakenAsWritten)
{
    // The port is not checked when it is read: a non-numeric value is stored exactly as written.
    fakes.files.add_file(kIni, "[FTP]\r\nFTP_port=abc\r\n");
    mu::zk_fz_init();
    EXPECT_EQ(mu::ftp_port, "abc");
}

// One malformed FZ_StopSafetyTime value, paired with the message the exception dialog must show
// for it.
struct BadTimerCase {
    const char* value;
    const char* message;
};

class BadSafetyTime : public LarkspireTest, public ::testing::WithParamInterface<BadTimerCase> {};

// The conversion error ends start-up at that key: earlier values are set, the later safety
// times stay 0, and the server configuration is neither searched nor edited.
TEST_P(BadSafetyTime, EndsStartUpWithTheConversionError)
{
    // One good key comes before the bad one and one after it, so the test can see where reading
    // stopped. A running server is faked to show that the process test is never reached.
    fakes.files.add_file(kIni, std::string("[TIMERS]\r\nFZ_StartSafetyTime=9\r\nFZ_StopSafetyTime=") +
                                   GetParam().value + "\r\nFZI_StartSafetyTime=5\r\n");
    fakes.processes.add("FileZilla Server.exe", kFzExe);
    const std::string xml_before = file(kXml);

    start();

    // The dialog text is the conversion message plus a fixed two-choice suffix, with lines joined
    // by CRLF. For "ten" it begins with the quoted value, then ".\r\nPress OK".
    const std::string box = std::string(GetParam().message) +
                            ".\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.";
    EXPECT_EQ(texts(UiEvent::exception_dialog), std::vector<std::string>{box});
    // The start time of 9 was read before the failure. FZI_StartSafetyTime=5 is in the file but
    // never reached, so it stays 0. The empty old_ftp_port shows that the old_ copies are taken
    // after the timers.
    EXPECT_EQ(mu::fz_start_safety_time, 9);
    EXPECT_EQ(mu::fz_stop_safety_time, 0);
    EXPECT_EQ(mu::fzi_start_safety_time, 0);
    EXPECT_EQ(mu::fzi_stop_safety_time, 0);
    EXPECT_EQ(mu::old_ftp_port, "");
    // user_found is false and the XML is unchanged with no saves, so the account search and any
    // edit of the server configuration both come after the timer reading.
    EXPECT_FALSE(mu::user_found);
    EXPECT_FALSE(mu::fz_running);
    EXPECT_EQ(file(kXml), xml_before);
    EXPECT_EQ(saves(kXml), 0);
    EXPECT_TRUE(fakes.sockets.bind_attempts.empty()) << "no port check after a failed start-up";

    // After OK the window opens as designed, without a refresh.
    EXPECT_TRUE(win().visible());
    // No refresh ran, so the port edit is empty and the indicator keeps clDefault rather than red
    // or lime.
    EXPECT_EQ(win().Btn_fz_start_stop->caption(), "Start FZ Server");
    EXPECT_EQ(win().Btn_fzi_start_stop->caption(), "Start Interface");
    EXPECT_EQ(win().Panel_fz_start_stop_indicator->color(), plat::clDefault);
    EXPECT_EQ(win().Ed_port->text(), "");
    EXPECT_TRUE(win().GB_config_user->enabled());
    EXPECT_EQ(win().active_control(), win().Btn_fz_start_stop);
}

// An empty value, a word and a number with a unit suffix all fail the same integer conversion, and
// the message quotes the raw value.
INSTANTIATE_TEST_SUITE_P(Larkspire, BadSafetyTime,
                         ::testing::Values(BadTimerCase{"", "\"\" is an invalid integer"},
                                           BadTimerCase{"ten", "\"ten\" is an invalid integer"},
                                           BadTimerCase{"15s", "\"15s\" is an invalid integer"}));

TEST_F(LarkspireTest, CancelInTheExceptionBoxEndsTheProgram)
{
    // Choosing Cancel is modelled by queuing a quit answer, which the fake reports by throwing
    // fakes::Halted out of start().
    fakes.files.add_file(kIni, "[TIMERS]\r\nFZ_StartSafetyTime=x\r\n");
    ui.exception_answers.push_back(plat::ExceptionAnswer::quit);
    EXPECT_THROW(start(), fakes::Halted);
}

// The account name written to zk_fz.ini, one line placed between <Users> tags in the server XML,
// and whether the account test must report the user as found.
struct AccountCase {
    const char* name;
    const char* xml_line;
    bool found;
};

class AccountTest : public LarkspireTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountTest, LooksForTheNameAsExactSubstring)
{
    // The search is a case-sensitive substring test over the XML text. "user" matches inside
    // zk_user and a path containing the name also matches, but "ZK_User" does not, and an empty
    // name is never found.
    fakes.files.add_file(kIni, std::string("[FTP]\r\nAccount_Name=") + GetParam().name + "\r\n");
    fakes.files.add_file(kXml, crlf({"<Users>", GetParam().xml_line, "</Users>"}));
    mu::zk_fz_init();
    EXPECT_EQ(mu::user_found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Larkspire, AccountTest,
                         ::testing::Values(AccountCase{"zk_user", "<User Name=\"zk_user\">", true},
                                           AccountCase{"user", "<User Name=\"zk_user\">", true},  // inside another word
                                           AccountCase{"zk_user", "<Permission Dir=\"C:\\ftp\\zk_user_files\">",
                                                       true},  // in a path
                                           AccountCase{"ZK_User", "<User Name=\"zk_user\">", false},
                                           AccountCase{"", "<User Name=\"zk_user\">", false}));

TEST_F(LarkspireTest, MissingServerConfigurationEndsStartUpAtTheHomeFolder)
{
    // Removing the XML while a server runs shows that the process test comes after the account
    // search in start-up order.
    fakes.files.remove(kXml);
    fakes.processes.add("FileZilla Server.exe", kFzExe);

    EXPECT_THROW(
        {
            try {
                // The catch checks that the message quotes the full XML path, then rethrows so
                // EXPECT_THROW still sees the exception type.
                mu::zk_fz_init();
            } catch (const plat::EFOpenError& e) {
                EXPECT_STREQ(e.what(), ("Unable to open file \"" + kXml + "\"").c_str());
                throw;
            }
        },
        plat::EFOpenError);
    EXPECT_FALSE(mu::user_found);
    EXPECT_FALSE(mu::fz_running) << "the process test comes after the failing step";
    // old_account_name already holds the default, so the old_ copies are taken before the XML is
    // opened.
    EXPECT_EQ(mu::old_account_name, "zk_user");
}

TEST_F(LarkspireTest, UnreadableServerConfigurationEndsStartUpAtTheAccountTest)
{
    // A locked file passes the existence check but fails the read. The log must show exactly one
    // failed read, so the read is not retried.
    fakes.files.set_fault(kXml, fakes::Fault::locked);
    EXPECT_THROW(mu::zk_fz_init(), plat::EFOpenError);
    EXPECT_FALSE(mu::user_found);
    EXPECT_EQ(std::count(fakes.files.log.begin(), fakes.files.log.end(), "read " + kXml + " FAILED"), 1);
}

// --- The window ---

TEST_F(LarkspireTest, WindowIsTheDesignedOneWithAMaskedPassword)
{
    // These properties come from the window's design: the password field masks input, the port
    // edit takes at most 5 characters, and no taskbar button is shown.
    start();
    EXPECT_EQ(win().caption(), "Kestrane FileZilla Controller");
    EXPECT_TRUE(win().LB_set_user_password->def().password);
    EXPECT_FALSE(win().LB_set_user_name->def().password);
    EXPECT_EQ(win().Ed_port->max_length(), 5);
    EXPECT_EQ(win().show_in_taskbar(), plat::ShowInTaskBar::never);
}

// The three independent facts a refresh draws: whether the ini account appears in the server XML,
// and whether each of the two processes runs.
struct RefreshCase {
    bool account_in_file;
    bool server_runs;
    bool interface_runs;
};

class Refresh : public LarkspireTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(Refresh, DrawsTheStateIntoTheWindow)
{
    const RefreshCase& c = GetParam();
    // The password is not the default, which keeps the default-password warning away so the
    // refresh is checked on its own. Replacing the XML with a guest-only user list makes the
    // account absent.
    fakes.files.add_file(kIni, "[FTP]\r\nFTP_port=2121\r\nAccount_Name=zk_user\r\nAccount_password=s3cret\r\n");
    if (!c.account_in_file) fakes.files.add_file(kXml, crlf({"<Users>", "<User Name=\"guest\">", "</Users>"}));
    if (c.server_runs) {
        // The own server holds the port, which the port check accepts.
        const std::uint32_t pid = fakes.processes.add("FileZilla Server.exe", kFzExe);
        fakes.sockets.held_ports = {"2121"};
        // The listener belongs to the faked server's pid, so the port check sees the port held by
        // this server.
        fakes.sockets.listeners = {{"0.0.0.0", 2121, pid}};
    }
    if (c.interface_runs) fakes.processes.add("FileZilla Server Interface.exe", kFziExe);

    start();

    ASSERT_TRUE(win().visible());
    // When the account is missing from the XML, the user group is disabled and its fields stay
    // empty. The port edit and the save button remain usable either way.
    EXPECT_EQ(win().GB_config_user->enabled(), c.account_in_file);
    EXPECT_EQ(win().LB_set_user_name->effectively_enabled(), c.account_in_file);
    EXPECT_EQ(win().LB_set_user_name->text(), c.account_in_file ? "zk_user" : "");
    EXPECT_EQ(win().LB_set_user_password->text(), c.account_in_file ? "s3cret" : "");
    EXPECT_EQ(win().Ed_port->text(), "2121");
    EXPECT_TRUE(win().Ed_port->effectively_enabled());
    EXPECT_TRUE(win().Btn_save_user->effectively_enabled());
    EXPECT_EQ(win().Btn_fz_start_stop->caption(), c.server_runs ? "Stop FZ Server" : "Start FZ Server");
    // Each indicator is lime while its process runs and red otherwise.
    EXPECT_EQ(win().Panel_fz_start_stop_indicator->color(), c.server_runs ? plat::clLime : plat::clRed);
    EXPECT_EQ(win().Btn_fzi_start_stop->caption(), c.interface_runs ? "Stop Interface" : "Start Interface");
    EXPECT_EQ(win().Panel_fzi_start_stop_indicator->color(), c.interface_runs ? plat::clLime : plat::clRed);
    EXPECT_TRUE(texts(UiEvent::message_dialog).empty()) << "no default-password warning here";
}

// Four of the eight combinations, chosen so that each flag is both true and false at least once.
INSTANTIATE_TEST_SUITE_P(Larkspire, Refresh,
                         ::testing::Values(RefreshCase{true, false, false}, RefreshCase{true, true, false},
                                           RefreshCase{false, false, true}, RefreshCase{false, true, true}));

// The password read from zk_fz.ini, whether the account exists in the XML, and whether the warning
// and the password focus must follow.
struct WarningCase {
    const char* password;
    bool account_in_file;
    bool warns;
};

class DefaultPassword : public LarkspireTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(DefaultPassword, WarnsAndFocusesThePasswordOnlyForTheExactDefault)
{
    const WarningCase& c = GetParam();
    // The warning needs the exact default password, compared in full and with case, so
    // "KQ_wolf408" and "kq_wolf4080" stay silent. The account must also be present in the XML.
    fakes.files.add_file(kIni, std::string("[FTP]\r\nAccount_password=") + c.password + "\r\n");
    if (!c.account_in_file) fakes.files.add_file(kXml, crlf({"<Users>", "</Users>"}));

    start();

    if (c.warns) {
        EXPECT_EQ(win().active_control(), win().LB_set_user_password);
        // Exactly two UI events occur: the form shows first and the warning follows, so the
        // warning appears over the open window.
        ASSERT_EQ(ui.events.size(), 2u);
        EXPECT_EQ(ui.events[0].kind, UiEvent::show_form);
        EXPECT_EQ(ui.events[1].kind, UiEvent::message_dialog);
        EXPECT_EQ(ui.events[1].caption, "Warning");
        EXPECT_EQ(ui.events[1].text, "Remember to change user password");
        EXPECT_EQ(ui.events[1].type, plat::DlgType::warning);
    } else {
        EXPECT_EQ(win().active_control(), win().Btn_fz_start_stop);
        EXPECT_TRUE(texts(UiEvent::message_dialog).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Larkspire, DefaultPassword,
                         ::testing::Values(WarningCase{"kq_wolf408", true, true},
                                           WarningCase{"KQ_wolf408", true, false},
                                           WarningCase{"kq_wolf4080", true, false},
                                           WarningCase{"kq_wolf408", false, false}));

TEST_F(LarkspireTest, PortEditLetsOnlyDigitsBackspaceAndTabThrough)
{
    start();
    // Every byte value is tried. The handler keeps backspace (8), tab (9) and ASCII digits, and
    // sets any other key to '\0', which discards it.
    for (int code = 0; code < 256; ++code) {
        char key = static_cast<char>(code);
        win().Ed_portKeyPress(key);
        const bool passes = code == 8 || code == 9 || (code >= '0' && code <= '9');
        EXPECT_EQ(key, passes ? static_cast<char>(code) : '\0') << "character " << code;
    }

    win().Ed_port->set_text("");
    // Letters, the space, signs, the dot and escape are dropped, and backspace removes the 4,
    // leaving "12356". The final 7 then meets the five-character limit.
    for (char key : std::string("1a2 -3+.\x1b"
                                "4\x08"
                                "567"))
        win().Ed_port->key_press(key);
    EXPECT_EQ(win().Ed_port->text(), "12356") << "a sixth digit is refused";
}

TEST_F(LarkspireTest, RestoreReReadsOnlyTheInterfaceAndDropsUnsavedText)
{
    // The interface runs at start, so its button reads Stop. Removing its process afterwards
    // stands for a close made outside the program.
    const std::uint32_t fzi = fakes.processes.add("FileZilla Server Interface.exe", kFziExe);
    start();
    ASSERT_EQ(win().Btn_fzi_start_stop->caption(), "Stop Interface");

    // Closed outside Larkspire; a server started outside is not looked at on restore.
    fakes.processes.remove(fzi);
    fakes.processes.add("FileZilla Server.exe", kFzExe);
    win().Ed_port->set_text("999");
    win().LB_set_user_name->set_text("typed");

    // Only the return to the normal state triggers a re-read; minimising leaves the window
    // untouched.
    win().native_window_state_changed(plat::WindowState::minimized);
    EXPECT_EQ(win().Btn_fzi_start_stop->caption(), "Stop Interface") << "nothing happens on minimise";
    win().native_window_state_changed(plat::WindowState::normal);

    // On restore the interface state is read again and the edit fields are reset from the stored
    // values, so the typed text is lost. The server button still reads Start even though a server
    // now runs, because only the interface is checked.
    EXPECT_FALSE(mu::fzi_running);
    EXPECT_EQ(win().Btn_fzi_start_stop->caption(), "Start Interface");
    EXPECT_EQ(win().Panel_fzi_start_stop_indicator->color(), plat::clRed);
    EXPECT_EQ(win().Btn_fz_start_stop->caption(), "Start FZ Server");
    EXPECT_EQ(win().Ed_port->text(), "21");
    EXPECT_EQ(win().LB_set_user_name->text(), "zk_user");
}

}  // namespace
}  // namespace lark_test
