// The four service buttons, clicked in the window: their roads, the guard of the Apache
// install/uninstall button, the failures that reach the default exception dialog and the clicks
// made while an action blocks the window.
#include <functional>
#include <map>
#include <utility>

#include "errors.h"
#include "halvorn_fixture.h"

namespace halvorn_test {
namespace {

// The record is the file in the back-up folder that removal consults. Several tests delete it to
// imitate a back-up left by an older run.
const std::string back_folder = "C:\\Moorvale\\core\\service_back";
const std::string record = back_folder + "\\halvorn-record.txt";

class ButtonsTest : public HalvornTest {
protected:
    void SetUp() override
    {
        lay_out_stack();
        play_server_programs();
    }
};

// A full Apache round. Install copies the twelve files into service_back in their stack form and
// rewrites them with absolute paths. It also enables start and disables the test button. Start and
// stop change no file. Uninstall puts every file back, deletes the back-up folder and enables the
// test button again.
TEST_F(ButtonsTest, ApacheRoundInstallRunStopUninstall)
{
    start();
    ASSERT_EQ(Main->Btn_apache_install_uninstall->caption(), "Install service");

    Main->Btn_apache_install_uninstall->click();
    EXPECT_TRUE(ports.services.exists("zk_apache_1"));
    // back(i) is the copy of config(i), so after install the copy holds the original stack text
    // while the file itself has been rewritten.
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(ports.files.bytes(back(i)), stack_text(i)) << i;
        EXPECT_TRUE(rewritten(i)) << i;
    }
    EXPECT_TRUE(contains(*ports.files.bytes(config(0)), "\r\nDefine ROOT \"C:/Moorvale\"\r\n"));
    EXPECT_TRUE(contains(*ports.files.bytes(config(0)), "\r\nDocumentRoot \"C:/Moorvale/www\"\r\n"));
    EXPECT_EQ(Main->Btn_apache_install_uninstall->caption(), "Uninstall service");
    EXPECT_TRUE(Main->Btn_apache_start_stop->enabled());
    EXPECT_FALSE(Main->Btn_apache_service_test->enabled());
    // This snapshot is taken after the rewrite, so the later comparison proves that start and stop
    // leave the files alone.
    const auto rewritten_files = snapshot();

    Main->Btn_apache_start_stop->click();
    EXPECT_TRUE(ports.services.running("zk_apache_1"));
    EXPECT_EQ(Main->Btn_apache_start_stop->caption(), "Stop service");
    EXPECT_FALSE(Main->Btn_apache_install_uninstall->enabled());
    EXPECT_EQ(Main->P_apache_start_indicator->color(), plat::clLime);

    Main->Btn_apache_start_stop->click();
    EXPECT_FALSE(ports.services.running("zk_apache_1"));
    EXPECT_EQ(Main->Btn_apache_start_stop->caption(), "Run service");
    EXPECT_EQ(snapshot(), rewritten_files);  // start and stop touch no file

    Main->Btn_apache_install_uninstall->click();
    EXPECT_FALSE(ports.services.exists("zk_apache_1"));
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i)) << i;
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
    EXPECT_EQ(Main->Btn_apache_install_uninstall->caption(), "Install service");
    EXPECT_TRUE(Main->Btn_apache_service_test->enabled());

    EXPECT_EQ(command_lines(), (std::vector<std::string>{
                                   "C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe -k install -n \"zk_apache_1\"",
                                   "C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe -k start -n \"zk_apache_1\"",
                                   "C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe -k stop -n \"zk_apache_1\"",
                                   "C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe -k uninstall -n \"zk_apache_1\"",
                               }));
    EXPECT_TRUE(boxes().empty());
    // Across all four actions exactly one pause, of 2000 ms, is taken.
    EXPECT_EQ(ports.clock.sleeps, std::vector<std::uint32_t>{2000});
}

// The MySQL round runs install, start, stop and remove with no file work at all. Install and
// remove call mysqld with the defaults file, and start and stop go through sc.exe. Clearing the
// log after the snapshot lets the empty log prove that no file operation happened during the
// clicks.
TEST_F(ButtonsTest, MySqlRoundNeverTouchesAFile)
{
    start();
    const auto files = snapshot();
    ports.files.log.clear();
    Main->Btn_mysql_install_uninstall->click();
    EXPECT_EQ(Main->Btn_mysql_install_uninstall->caption(), "Uninstall service");
    Main->Btn_mysql_start_stop->click();
    EXPECT_EQ(Main->Btn_mysql_start_stop->caption(), "Stop service");
    EXPECT_FALSE(Main->Btn_mysql_install_uninstall->enabled());
    Main->Btn_mysql_start_stop->click();
    Main->Btn_mysql_install_uninstall->click();
    EXPECT_FALSE(ports.services.exists("zk_mysql_1"));
    EXPECT_EQ(command_lines(), (std::vector<std::string>{
                                   "C:\\Moorvale\\core\\mysql\\bin\\mysqld_z.exe --install \"zk_mysql_1\" "
                                   "--defaults-file=\"C:\\Moorvale\\core\\mysql\\my.ini\"",
                                   "C:\\windows\\system32\\sc.exe start \"zk_mysql_1\"",
                                   "C:\\windows\\system32\\sc.exe stop \"zk_mysql_1\"",
                                   "C:\\Moorvale\\core\\mysql\\bin\\mysqld_z.exe --remove \"zk_mysql_1\"",
                               }));
    EXPECT_EQ(snapshot(), files);
    EXPECT_TRUE(ports.files.log.empty()) << ::testing::PrintToString(ports.files.log);
}

// Each button takes its first road only when its caption equals the expected text exactly. A
// change of case or a trailing space sends the click down the opposite road.
TEST_F(ButtonsTest, TheCaptionDecidesTheRoadExactly)
{
    struct Case {
        plat::Control* TMain::*button;
        const char* caption;
        const char* command;  // a part of the one command line started
    };
    const Case cases[] = {
        {&TMain::Btn_apache_start_stop, "Run service", "-k start"},
        {&TMain::Btn_apache_start_stop, "run service", "-k stop"},
        {&TMain::Btn_apache_start_stop, "Run service ", "-k stop"},
        {&TMain::Btn_mysql_install_uninstall, "Install service", "--install"},
        {&TMain::Btn_mysql_install_uninstall, "Install Service", "--remove"},
        {&TMain::Btn_mysql_start_stop, "Run service", "sc.exe start"},
        {&TMain::Btn_mysql_start_stop, "RUN SERVICE", "sc.exe stop"},
        {&TMain::Btn_apache_install_uninstall, "Install service", "-k install"},
        {&TMain::Btn_apache_install_uninstall, "install service", "-k uninstall"},
    };
    serving = false;
    for (const Case& c : cases) {
        ports.processes.started.clear();
        // Both services are added before each start, so either road has a service to act on. The
        // button is forced enabled so that the click is not ignored.
        ports.services.add("zk_apache_1");
        ports.services.add("zk_mysql_1");
        start();
        plat::Control* button = Main->*c.button;
        button->set_enabled(true);
        button->set_caption(c.caption);
        button->click();
        ASSERT_EQ(ports.processes.started.size(), 1u) << c.caption;
        EXPECT_TRUE(contains(command_lines()[0], c.command)) << c.caption << ": " << command_lines()[0];
    }
}

// A double-click: the second click comes while the action blocks the window (here: when its
// command starts) and waits in the queue, as Windows keeps it, until the handler has returned.
class DoubleClickTest : public ButtonsTest {
protected:
    // double_click sets this, and the first process start consumes it through std::exchange, so
    // the second click is queued exactly once per action.
    std::function<void()> during_action;  // the input made while the next action runs
    plat::Control* clicked = nullptr;
    std::vector<bool> clicked_enabled_at_drop;

    void SetUp() override
    {
        ButtonsTest::SetUp();
        // The existing start handler is wrapped so that the fake still plays the command. The
        // queued click is injected at the moment the action's command starts, while the handler is
        // still running.
        const auto play = ports.processes.on_start;
        ports.processes.on_start = [this, play](const fakes::StartedProcess& p) {
            if (during_action) ui.pending_input.push_back(std::exchange(during_action, {}));
            return play(p);
        };
        // This records whether the clicked button was enabled at the moment the queued input was
        // thrown away.
        ui.on_drop_pending_input = [this] { clicked_enabled_at_drop.push_back(clicked->enabled()); };
    }

    // The first click runs the handler; then the message loop hands out what is still queued.
    void double_click(plat::Control* button)
    {
        clicked = button;
        during_action = [button] { button->click(); };
        // dispatch runs the first click as the message loop would. deliver_pending_input then
        // hands out whatever is still queued, and these tests expect it to have been dropped.
        app.dispatch([button] { button->click(); });
        ui.deliver_pending_input();
    }
};

// For every step exactly one command runs and the caption moves on. The button was still disabled
// when the second click was dropped, so that click neither ran a second action nor met the new
// caption.
TEST_F(DoubleClickTest, EachActionRunsOnceAndTheSecondClickNeverMeetsTheNewCaption)
{
    struct Step {
        plat::Control* TMain::*button;
        const char* command;  // a part of the one command line started
        const char* caption;  // the button's caption afterwards
    };
    const Step steps[] = {
        {&TMain::Btn_apache_install_uninstall, "-k install", "Uninstall service"},
        {&TMain::Btn_apache_start_stop, "-k start", "Stop service"},
        {&TMain::Btn_apache_start_stop, "-k stop", "Run service"},
        {&TMain::Btn_apache_install_uninstall, "-k uninstall", "Install service"},
        {&TMain::Btn_mysql_install_uninstall, "--install", "Uninstall service"},
        {&TMain::Btn_mysql_start_stop, "sc.exe start", "Stop service"},
        {&TMain::Btn_mysql_start_stop, "sc.exe stop", "Run service"},
        {&TMain::Btn_mysql_install_uninstall, "--remove", "Install service"},
    };
    start();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        ports.processes.started.clear();
        clicked_enabled_at_drop.clear();
        double_click(Main->*step.button);
        ASSERT_EQ(command_lines().size(), 1u) << ::testing::PrintToString(command_lines());
        EXPECT_TRUE(contains(command_lines()[0], step.command)) << command_lines()[0];
        EXPECT_EQ((Main->*step.button)->caption(), step.caption);
        // Dropped before the refresh could enable the button again.
        EXPECT_EQ(clicked_enabled_at_drop, std::vector<bool>{false});
    }
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(exception_texts().empty());
}

// The MySQL start fails in its running query with OS code 1060, so the action ends in an
// exception. The queued click on the Apache button must still be dropped: one command ran, one
// exception text appeared, and no Apache service was created.
TEST_F(DoubleClickTest, InputIsDroppedAlsoWhenTheActionEndsInAnException)
{
    ports.services.add("zk_mysql_1");
    start();
    ports.services.fail_running_query("zk_mysql_1", 1060);
    // A click on the other group's button, which stays enabled during the action.
    during_action = [] { Main->Btn_apache_install_uninstall->click(); };
    clicked = Main->Btn_mysql_start_stop;
    app.dispatch([] { Main->Btn_mysql_start_stop->click(); });
    ui.deliver_pending_input();
    EXPECT_EQ(command_lines(), std::vector<std::string>{"C:\\windows\\system32\\sc.exe start \"zk_mysql_1\""});
    EXPECT_EQ(exception_texts().size(), 1u);
    EXPECT_FALSE(ports.services.exists("zk_apache_1"));
}

class MissingFileTest : public ButtonsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MissingFileTest, AMissingConfigurationFileEndsTheProgram)
{
    // true means the service and back-up folder already exist, so the click takes the removal
    // road. false means the click takes the install road.
    const bool installed = GetParam();  // the removal road, or the installation road
    if (installed) {
        ports.services.add("zk_apache_1");
        ports.files.add_dir(back_folder);
    }
    // With PHP selected, entry 11 is the last file of the list, the PHP conf in extra_zk.
    ports.files.remove(config(11));
    start();
    const auto files = snapshot();
    Main->Btn_apache_install_uninstall->click();
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"The following configuration files were not found:\r\n\r\n" + config(11) +
                                            "\r\n\r\nPlease resolve this issue and try again.\r\n",
                                        "Config file/s not found. Application will now terminate."}));
    EXPECT_TRUE(app.terminated());
    EXPECT_TRUE(ui.quit_called);
    // No button was disabled, nothing was run or touched.
    EXPECT_TRUE(Main->Btn_apache_install_uninstall->enabled());
    // The start button is enabled only when a service is installed, and the missing file must not
    // change that.
    EXPECT_EQ(Main->Btn_apache_start_stop->enabled(), installed);
    EXPECT_TRUE(ports.processes.started.empty());
    EXPECT_EQ(snapshot(), files);
    EXPECT_EQ(ports.services.exists("zk_apache_1"), installed);
}

INSTANTIATE_TEST_SUITE_P(Roads, MissingFileTest, ::testing::Values(false, true));

// The name is built from the INI value plus "_1", so the quote would splice extra arguments into
// the command line. The name is refused before any file operation or command, and the other
// service survives.
TEST_F(ButtonsTest, AQuoteInTheServiceNameIsRefusedBeforeAnyFileIsTouched)
{
    // Another stack's service that the quote would make the command remove.
    ports.services.add("victim_1");
    write_ini("home\\zk_config\\zk_config.ini", "[SERVICE]\nApacheServiceName=x\" -k uninstall -n \"victim\n");
    start();
    const auto files = snapshot();
    ports.files.log.clear();
    Main->Btn_apache_install_uninstall->click();
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"The Apache service cannot be installed: the Apache service name\r\n\r\n"
                                       "x\" -k uninstall -n \"victim_1\r\n\r\nholds a double quote or a "
                                       "control character.\r\nNothing has been changed."});
    EXPECT_TRUE(ports.processes.started.empty());
    EXPECT_TRUE(ports.files.log.empty()) << ::testing::PrintToString(ports.files.log);
    EXPECT_EQ(snapshot(), files);
    EXPECT_TRUE(ports.services.exists("victim_1"));
    EXPECT_FALSE(app.terminated());
    EXPECT_TRUE(Main->Btn_apache_install_uninstall->enabled());
}

TEST_F(ButtonsTest, ABackUpThatFailsEndsTheProgram)
{
    // A file standing where the back-up folder belongs makes creating the folder fail.
    ports.files.add_file(back_folder, "in the way");
    start();
    Main->Btn_apache_install_uninstall->click();
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Failed to create configuration back-up folder",
                                                 "Unable to back-up files. Application will now terminate."}));
    EXPECT_TRUE(app.terminated());
    EXPECT_TRUE(ports.processes.started.empty());
    // The failure comes before the rewrite, so no configuration file was changed and no command
    // ran.
    for (std::size_t i = 0; i < 12; ++i) EXPECT_FALSE(rewritten(i));
}

// After the back-up folder is deleted by hand, removal still uninstalls the service. It leaves the
// rewritten files as they are and shows no message.
TEST_F(ButtonsTest, RemovalWithTheBackUpFolderDeletedByHandKeepsTheAbsoluteValues)
{
    start();
    Main->Btn_apache_install_uninstall->click();
    ports.files.remove(back_folder);
    const auto rewritten_files = snapshot();
    Main->Btn_apache_install_uninstall->click();
    EXPECT_FALSE(ports.services.exists("zk_apache_1"));
    EXPECT_EQ(snapshot(), rewritten_files);
    EXPECT_TRUE(boxes().empty());
}

// Copies already in the folder are not overwritten by install. The removal therefore restores the
// "older stack form" texts and then deletes the folder.
TEST_F(ButtonsTest, InstallingOverALeftOverBackUpKeepsTheOldCopies)
{
    ports.files.add_dir(back_folder);
    for (std::size_t i = 0; i < 12; ++i) ports.files.add_file(back(i), "older stack form " + std::to_string(i));
    start();
    Main->Btn_apache_install_uninstall->click();
    for (std::size_t i = 0; i < 12; ++i) EXPECT_TRUE(rewritten(i));
    Main->Btn_apache_install_uninstall->click();
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(ports.files.bytes(config(i)), "older stack form " + std::to_string(i));
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
}

// With no record and copies 2 and 9 gone, removal still restores the files whose copies remain and
// deletes the folder. config(2) stays rewritten because there was nothing to restore it from.
TEST_F(ButtonsTest, AnIncompleteOlderBackUpStillLeadsTheRemovalToTheRestore)
{
    start();
    Main->Btn_apache_install_uninstall->click();
    // As an older Halvorn left it: no record, and a deletion that stopped part-way took some
    // copies away.
    ports.files.remove(record);
    ports.files.remove(back(2));
    ports.files.remove(back(9));
    const std::string rewritten2 = *ports.files.bytes(config(2));
    Main->Btn_apache_install_uninstall->click();
    EXPECT_FALSE(ports.services.exists("zk_apache_1"));
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
    EXPECT_EQ(ports.files.bytes(config(0)), stack_text(0));
    EXPECT_EQ(ports.files.bytes(config(2)), rewritten2);  // no copy of its stack form was left
    EXPECT_TRUE(boxes().empty());
}

// With copy 5 missing and config(5) locked, that one file is reported and left as it is. The other
// eleven are restored, the folder is removed, and the program goes on.
TEST_F(ButtonsTest, AnOlderRemovalWhoseMissingCopyCannotBeMadeStillReachesTheRestore)
{
    start();
    Main->Btn_apache_install_uninstall->click();
    ports.files.remove(record);   // as an older Halvorn left it
    ports.files.remove(back(5));  // a deletion that stopped part-way
    ports.files.set_fault(config(5), fakes::Fault::locked);
    const std::string rewritten5 = *ports.files.bytes(config(5));
    Main->Btn_apache_install_uninstall->click();

    EXPECT_FALSE(app.terminated());
    EXPECT_FALSE(ports.services.exists("zk_apache_1"));
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(ports.files.bytes(config(i)), i == 5 ? rewritten5 : stack_text(i)) << i;
    }
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"The following configuration files were not restored:\r\n\r\n" + config(5) +
                                       "\r\n\r\nTheir copies are missing from the back-up folder "
                                       "C:\\Moorvale\\core\\service_back and could not be made now, so "
                                       "they stay as they are.\r\n"});
    EXPECT_EQ(Main->Btn_apache_install_uninstall->caption(), "Install service");
}

// Start failure code 2 surfaces as "Failed to execute ... : 2" in the exception dialog. Both
// Apache buttons stay disabled, the back-up folder and rewritten files stay, and the test button
// keeps its old state because no refresh ran.
TEST_F(ButtonsTest, AProgramThatCannotBeStartedLeavesTheGroupDisabledAndTheFilesRewritten)
{
    start();
    ports.processes.fail_next_start(2);
    app.dispatch([] { Main->Btn_apache_install_uninstall->click(); });
    EXPECT_EQ(exception_texts(),
              std::vector<std::string>{
                  "Failed to execute C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe -k install -n \"zk_apache_1\" : 2"});
    EXPECT_FALSE(Main->Btn_apache_install_uninstall->enabled());
    EXPECT_FALSE(Main->Btn_apache_start_stop->enabled());
    EXPECT_TRUE(ports.files.dir_exists(back_folder));
    for (std::size_t i = 0; i < 12; ++i) EXPECT_TRUE(rewritten(i));
    EXPECT_TRUE(Main->Btn_apache_service_test->enabled());  // no refresh ran
    EXPECT_FALSE(app.terminated());

    // An action on the other group redraws both.
    Main->Btn_mysql_install_uninstall->click();
    EXPECT_TRUE(Main->Btn_apache_install_uninstall->enabled());
    EXPECT_EQ(Main->Btn_apache_install_uninstall->caption(), "Install service");
}

// After 1 + 12 + 1 + 5 = 19 successful writes the disk is full, so the rewrite of config(5) fails.
// Files 0 to 4 stay rewritten, files 5 to 11 keep their stack text, and no command runs. Answering
// quit makes dispatch throw Halted.
TEST_F(ButtonsTest, AFullDiskDuringTheRewriteReachesTheDialogAndAbortEndsTheProgram)
{
    start();
    // The record, the twelve copies, the record of what the files will hold, then five files.
    ports.files.disk_full_after(1 + 12 + 1 + 5);
    ui.exception_answers.push_back(plat::ExceptionAnswer::quit);
    EXPECT_THROW(app.dispatch([] { Main->Btn_apache_install_uninstall->click(); }), fakes::Halted);
    ASSERT_EQ(exception_texts().size(), 1u);
    EXPECT_EQ(exception_texts()[0].rfind("Unable to create file \"" + config(5) + "\": ", 0), 0u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(rewritten(i));
    for (std::size_t i = 5; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i));
    EXPECT_TRUE(ports.processes.started.empty());
}

// The service is installed but never reaches running. The start waits through 62 pauses, gives up
// with one box, and still redraws both buttons as enabled with the Run caption.
TEST_F(ButtonsTest, ACommandThatGivesUpStillRedraws)
{
    serving = false;
    ports.services.add("zk_apache_1");
    ports.files.add_dir(back_folder);
    start();
    Main->Btn_apache_start_stop->click();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Failed to start Apache service"});
    EXPECT_EQ(ports.clock.sleeps.size(), 62u);
    EXPECT_TRUE(Main->Btn_apache_install_uninstall->enabled());
    EXPECT_TRUE(Main->Btn_apache_start_stop->enabled());
    EXPECT_EQ(Main->Btn_apache_start_stop->caption(), "Run service");
}

// A running query that fails during the wait ends in the exception dialog with the OS code text
// and no box. Both MySQL buttons stay disabled.
TEST_F(ButtonsTest, ARunningQueryThatFailsDuringTheWaitKeepsTheButtonsDisabled)
{
    ports.services.add("zk_mysql_1");
    start();
    ports.services.fail_running_query("zk_mysql_1", 1060);
    app.dispatch([] { Main->Btn_mysql_start_stop->click(); });
    ASSERT_EQ(exception_texts().size(), 1u);
    EXPECT_EQ(exception_texts()[0].rfind("System error, (OS Code 1060):\r\n", 0), 0u);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(Main->Btn_mysql_install_uninstall->enabled());
    EXPECT_FALSE(Main->Btn_mysql_start_stop->enabled());
}

// Start-up stops at the locked zk_user.ini, so the file lists stay empty. Removal still uninstalls
// the service, but it cannot restore the files, so it keeps every back-up copy and says so in one
// box.
TEST_F(ButtonsTest, ARemovalAfterAStartUpWithoutFileListsKeepsTheBackUpFolderAndSaysSo)
{
    // A back-up made by an earlier run, and a start-up that stops at a locked INI file (the
    // person answers OK), so the file lists are never built.
    for (std::size_t i = 0; i < back_names.size(); ++i) ports.files.add_file(back(i), stack_text(i));
    for (std::size_t i = 0; i < config_names.size(); ++i) ports.files.add_file(config(i), "rewritten");
    ports.services.add("zk_apache_1");
    write_ini("home\\zk_config\\zk_user.ini", "[USER]\n");
    ports.files.set_fault(at("home\\zk_config\\zk_user.ini"), fakes::Fault::locked);
    start();
    ASSERT_EQ(exception_texts().size(), 1u);
    ASSERT_TRUE(sf::config_file_list.empty());

    // The MySQL action's refresh is what first shows the Apache group as installed.
    Main->Btn_mysql_install_uninstall->click();  // its closing refresh draws the Apache group too
    ASSERT_EQ(Main->Btn_apache_install_uninstall->caption(), "Uninstall service");
    Main->Btn_apache_install_uninstall->click();

    EXPECT_FALSE(ports.services.exists("zk_apache_1"));
    for (std::size_t i = 0; i < back_names.size(); ++i) EXPECT_EQ(ports.files.bytes(back(i)), stack_text(i)) << i;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("The configuration files could not be restored: ", 0), 0u) << boxes()[0];
    EXPECT_NE(boxes()[0].find("The back-up folder " + back_folder + " has been kept"), std::string::npos);
}

// --- the back-up record across runs ---

class RecordedRoundsTest : public ButtonsTest {
protected:
    // click and caption always act on the Apache install/uninstall button.
    void click() { Main->Btn_apache_install_uninstall->click(); }
    std::string caption() const { return Main->Btn_apache_install_uninstall->caption(); }
    // Every configuration file of the stack, PHP 7.4's too: the stack form it was last given.
    std::map<std::string, std::string> stack_form;
    // The PHP 7.4 files and PHP 8.2's development ini are added so that changing PHP_SELECT or
    // PHP_INI_SELECT finds real files. stack_form then records the bytes of every file outside the
    // bin folders as the state removal must restore.
    void SetUp() override
    {
        ButtonsTest::SetUp();
        for (const char* name : {"php_production.ini", "php-cli.ini", "php_development.ini"}) {
            ports.files.add_file(at(std::string("core\\php74\\") + name), std::string("php74 ") + name + " ${HOME}\n");
        }
        ports.files.add_file(at("core\\apache2\\conf\\extra_zk\\php74.conf"), "php74.conf ${HOME}\n");
        ports.files.add_file(at("core\\php82\\php_development.ini"), "php82 development ${HOME}\n");
        for (const auto& [path, bytes] : snapshot()) {
            if (!contains(path, "\\bin\\")) stack_form[path] = bytes;
        }
    }
    // This passes only when every recorded file holds its stack form and the back-up folder is
    // gone.
    void expect_stack_form()
    {
        for (const auto& [path, bytes] : stack_form) EXPECT_EQ(ports.files.bytes(path), bytes) << path;
        EXPECT_FALSE(ports.files.dir_exists(back_folder));
    }
};

// Each change is made between install and removal, with a restart. The removal still restores
// exactly what the install recorded, with no box, whatever the new settings select.
TEST_F(RecordedRoundsTest, ASettingChangedWhileInstalledDoesNotChangeWhatTheRemovalPutsBack)
{
    const char* const changes[] = {"PHP_SELECT=php74", "PHP_SELECT=None", "PHP_INI_SELECT=php_development.ini"};
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        write_ini("home\\zk_config\\zk_user.ini", "[USER]\n");
        start();
        click();
        ASSERT_EQ(caption(), "Uninstall service");
        write_ini("home\\zk_config\\zk_user.ini", std::string("[USER]\n") + change + "\n");
        start();
        ui.events.clear();
        click();
        EXPECT_EQ(caption(), "Install service");
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
        expect_stack_form();
    }
    // A renamed PHP folder: its files cannot be put back, and the removal says so.
    write_ini("home\\zk_config\\zk_user.ini", "[USER]\n");
    start();
    click();
    // With the PHP 8.2 folder renamed, its two files cannot be put back. Removal reports them
    // first, keeps copy 9, and still restores the Apache files.
    ports.files.move(at("core\\php82"), at("core\\php82-old"));
    start();
    ui.events.clear();
    click();
    EXPECT_FALSE(ports.services.exists("zk_apache_1"));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(
        boxes()[0].rfind("The following configuration files could not be restored:\r\n\r\n" +
                             at("core\\php82\\php_production.ini") + "\r\n" + at("core\\php82\\php-cli.ini") + "\r\n",
                         0),
        0u)
        << boxes()[0];
    EXPECT_EQ(ports.files.bytes(back(9)), stack_text(9)) << "its copy is kept";
    EXPECT_EQ(ports.files.bytes(config(0)), stack_text(0));
}

// When copy 3 cannot be deleted, the files still come back but the folder stays. The next install
// copies the file as it now stands instead of trusting the old copy, as the edited text shows in
// back(3).
TEST_F(RecordedRoundsTest, ACopyThatCouldNotBeDeletedIsNeverTrustedAgain)
{
    start();
    click();
    // Another program keeps the copy from being deleted: the files are back, the folder stays.
    ports.files.set_fault(back(3), fakes::Fault::read_only);
    click();
    EXPECT_EQ(caption(), "Install service");
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i)) << i;
    EXPECT_TRUE(ports.files.file_exists(back(3)));
    ports.files.set_fault(back(3), fakes::Fault::none);

    ports.files.add_file(config(3), "# edited after the removal ${HOME}\n");
    stack_form[config(3)] = "# edited after the removal ${HOME}\n";
    click();
    EXPECT_EQ(ports.files.bytes(back(3)), "# edited after the removal ${HOME}\n");
    click();
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    expect_stack_form();
}

// Only config(9)'s copy and the record remain in the folder after the partial removal. Once that
// file is put back by hand, a new round restores every file, including the later edit.
TEST_F(RecordedRoundsTest, APartlyFailedRemovalKeepsOnlyTheCopiesOfFilesNotYetBack)
{
    start();
    click();
    ports.files.set_fault(config(9), fakes::Fault::locked);
    click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("The following configuration files could not be restored:\r\n\r\n" + config(9), 0), 0u);
    EXPECT_EQ(ports.files.list(back_folder), (std::vector<std::string>{record, back(9)}));
    // The person puts that one back by hand as told, then edits another file.
    ports.files.set_fault(config(9), fakes::Fault::none);
    ports.files.add_file(config(9), *ports.files.bytes(back(9)));
    ports.files.add_file(config(0), "# edited ${HOME}\n");
    stack_form[config(0)] = "# edited ${HOME}\n";
    ui.events.clear();
    click();
    click();
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    expect_stack_form();
}

// The inserted "${HOME}" surviving in "Listen ${HOME}" shows that the file was rewritten only
// once. Because php-cli.ini appears twice in the list, a second rewrite would have replaced it.
// The twelve entries in the back-up folder are eleven copies and the record.
TEST_F(RecordedRoundsTest, PhpIniSelectNamingPhpCliIsOneFile)
{
    // A value holding an earlier variable shows a second rewrite: it would replace it too.
    write_ini("home\\zk_config\\zk_user.ini", "[USER]\nPHP_INI_SELECT=php-cli.ini\nAP_SSL_PORT=${HOME}\n");
    start();
    EXPECT_TRUE(boxes().empty());
    click();
    ASSERT_EQ(caption(), "Uninstall service");
    EXPECT_EQ(ports.files.bytes(back(10)), stack_text(10));
    const std::string cli = *ports.files.bytes(config(10));
    EXPECT_TRUE(contains(cli, "\r\nListen ${HOME}\r\n")) << cli;
    EXPECT_EQ(ports.files.list(back_folder).size(), 12u) << "eleven copies and the record";
    click();
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    expect_stack_form();
}

// A link at the back-up folder or at a configuration file is refused on install, and a linked file
// is refused on removal. Each refusal shows one box, changes nothing in the stack or in
// C:\\Elsewhere, and leaves the service state and the program running.
TEST_F(ButtonsTest, LinksAreRefusedOnBothRoadsAndNothingChanges)
{
    ports.files.add_file("C:\\Elsewhere\\target.conf", "not the stack's");
    ports.files.add_file("C:\\Elsewhere\\folder\\keep.txt", "not the stack's");
    struct Case {
        bool installed;
        bool folder_link;  // else a configuration file
    };
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, false}}) {
        SCOPED_TRACE(std::to_string(c.installed) + std::to_string(c.folder_link));
        // The stack, the service and the back-up folder are reset at the start of each case. The
        // link is removed at the end, so cases do not affect one another.
        lay_out_stack();
        ports.services.remove("zk_apache_1");
        ports.files.remove(back_folder);
        start();
        if (c.installed) Main->Btn_apache_install_uninstall->click();
        if (c.folder_link) {
            ports.files.add_link(back_folder, "C:\\Elsewhere\\folder", true);
        } else {
            ports.files.remove(config(8));
            ports.files.add_link(config(8), "C:\\Elsewhere\\target.conf", false);
        }
        ui.events.clear();
        const auto before = snapshot();
        Main->Btn_apache_install_uninstall->click();
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].find(c.folder_link ? back_folder : config(8)), std::string::npos) << boxes()[0];
        EXPECT_NE(boxes()[0].find("is a link to another place"), std::string::npos) << boxes()[0];
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(ports.files.list("C:\\Elsewhere"),
                  (std::vector<std::string>{"C:\\Elsewhere\\folder", "C:\\Elsewhere\\folder\\keep.txt",
                                            "C:\\Elsewhere\\target.conf"}));
        EXPECT_EQ(ports.files.bytes("C:\\Elsewhere\\target.conf"), "not the stack's");
        EXPECT_EQ(ports.services.exists("zk_apache_1"), c.installed);
        EXPECT_FALSE(app.terminated());
        ports.files.remove(c.folder_link ? back_folder : config(8));
    }
}

// Install is refused when the file lists were never built. No back-up folder is created either,
// since one would keep the test button disabled.
TEST_F(ButtonsTest, InstallAfterAStartUpThatStoppedEarlyIsRefused)
{
    write_ini("home\\zk_config\\zk_user.ini", "[USER]\n");
    ports.files.set_fault(at("home\\zk_config\\zk_user.ini"), fakes::Fault::locked);
    start();
    ASSERT_TRUE(sf::config_file_list.empty());
    ports.files.set_fault(at("home\\zk_config\\zk_user.ini"), fakes::Fault::none);
    const auto before = snapshot();
    Main->Btn_apache_install_uninstall->click();
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "The Apache service cannot be installed: the settings were not all read at start-up, so "
                           "the configuration files to rewrite are not known.\r\nPlease resolve the issue and start "
                           "Halvorn again.\r\n\r\nNothing has been changed."});
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(ports.files.dir_exists(back_folder)) << "it would keep the test button disabled";
    EXPECT_TRUE(ports.processes.started.empty());
}

}  // namespace
}  // namespace halvorn_test
