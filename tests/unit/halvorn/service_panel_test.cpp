// The window as the start-up draws it: the four group states, the test button, the failure roads
// of the start-up through the default exception dialog, and the close.
#include "errors.h"
#include "halvorn_fixture.h"

namespace halvorn_test {
namespace {

using plat::clGray;
using plat::clLime;
using plat::clRed;

// Starts the program against fake files and services and reads back the Apache and MySQL groups of
// the main window as GroupView records, comparing them with the table in row. set_state lays out a
// stack folder and a service for one of four states, start creates the forms, and the refresh
// fills the Apache group, then the MySQL group, then the test button. An exception partway through
// leaves the later parts as the form resource draws them. Further tests cover the test button's
// enabling, service queries that fail or cannot be made, an ini file that cannot be opened, an
// abort in the start-up dialog, and the close.
enum class State { folder_missing, not_installed, installed_stopped, running };

// Everything the refresh writes in one group: caption, both buttons and both indicator colours;
// the defaulted == lets EXPECT_EQ compare whole groups.
struct GroupView {
    std::string caption;
    bool install_enabled;
    std::string install_caption;
    plat::Color install_color;
    bool start_enabled;
    std::string start_caption;
    plat::Color start_color;
    bool operator==(const GroupView&) const = default;
};

// GoogleTest finds this overload by argument lookup to print a mismatched GroupView; the colours
// go out in hex.
void PrintTo(const GroupView& v, std::ostream* os)
{
    *os << "[" << v.caption << "] install " << v.install_enabled << " " << v.install_caption << " " << std::hex
        << v.install_color << " start " << v.start_enabled << " " << v.start_caption << " " << v.start_color;
}

// Reads the live Main form, so it may be called only after start has created it.
GroupView apache_view()
{
    return {Main->GB_apache->caption(),
            Main->Btn_apache_install_uninstall->enabled(),
            Main->Btn_apache_install_uninstall->caption(),
            Main->P_apache_install_indicator->color(),
            Main->Btn_apache_start_stop->enabled(),
            Main->Btn_apache_start_stop->caption(),
            Main->P_apache_start_indicator->color()};
}

GroupView mysql_view()
{
    return {Main->GB_mysql->caption(),
            Main->Btn_mysql_install_uninstall->enabled(),
            Main->Btn_mysql_install_uninstall->caption(),
            Main->P_mysql_install_indicator->color(),
            Main->Btn_mysql_start_stop->enabled(),
            Main->Btn_mysql_start_stop->caption(),
            Main->P_mysql_start_indicator->color()};
}

// The row of the table for a group whose name caption is `name_caption`.
GroupView row(State state, const std::string& name_caption, const std::string& missing_caption)
{
    // Not installed enables only the install button; installed and stopped turns the install
    // square lime and enables both; running disables install and offers stop. A missing folder
    // greys both squares, disables both buttons and is the only state that shows missing_caption.
    switch (state) {
        case State::folder_missing:
            return {missing_caption, false, "Install service", clGray, false, "Run service", clGray};
        case State::not_installed:
            return {name_caption, true, "Install service", clRed, false, "Run service", clRed};
        case State::installed_stopped:
            return {name_caption, true, "Uninstall service", clLime, true, "Run service", clRed};
        case State::running:
            // The running row is returned after the switch, so every path of the function ends in
            // a return.
            break;
    }
    return {name_caption, false, "Uninstall service", clLime, true, "Stop service", clLime};
}

// The window before any refresh: the form resource's captions and red squares.
const GroupView unrefreshed_apache{"Apache service", true, "Install service", clRed, true, "Run service", clRed};
// Expected wherever the refresh ends before reaching a group.
const GroupView unrefreshed_mysql{"MySQL service", true, "Install service", clRed, true, "Run service", clRed};

class PanelTest : public HalvornTest {
protected:
    void set_state(const char* folder, const std::string& service, State state)
    {
        // Builds the state by addition on a cleared stack: nothing for a missing folder, only the
        // folder for not installed, otherwise the folder and a service that runs only for
        // State::running.
        if (state == State::folder_missing) return;
        ports.files.add_dir(at(folder));
        if (state == State::not_installed) return;
        ports.services.add(service, state == State::running);
    }
};

TEST_F(PanelTest, EveryPairOfGroupStatesIsDrawnFromItsRow)
{
    const State states[] = {State::folder_missing, State::not_installed, State::installed_stopped, State::running};
    for (State apache : states) {
        for (State mysql : states) {
            // Clear the core folder and both services so each of the 16 pairs starts from nothing.
            ports.files.remove(at("core"));
            ports.services.remove("zk_apache_1");
            ports.services.remove("zk_mysql_1");
            set_state("core\\apache2", "zk_apache_1", apache);
            set_state("core\\mysql", "zk_mysql_1", mysql);
            HalvornTest::start();
            SCOPED_TRACE(::testing::Message() << "apache " << int(apache) << " mysql " << int(mysql));
            EXPECT_EQ(apache_view(), row(apache, "Apache Service name:  zk_apache_1", "Apache server NOT installed"));
            EXPECT_EQ(mysql_view(),
                      row(mysql, "MySQL Service name:  zk_mysql_1", "MySQL or MariaDB server NOT installed"));
            // No back-up folder: the test button is enabled in every state.
            EXPECT_TRUE(Main->Btn_apache_service_test->enabled());
            EXPECT_TRUE(exception_texts().empty());
        }
    }
}

TEST_F(PanelTest, CaptionsUseTheServiceNamesAndTheDisplayNameAsTheyAre)
{
    ports.files.add_dir(at("core\\apache2"));
    ports.files.add_dir(at("core\\mysql"));
    // AppNumber 2 gives the _2 suffix; the quotes around the Apache name are dropped and its
    // blanks kept, so the caption shows three blanks after the colon and one before _2.
    write_ini("home\\zk_config\\zk_config.ini",
              "[APP]\nAppNumber=2\n[SERVICE]\nApacheServiceName=\" web \"\nMySQLServiceName=db\n");
    // With the display name given as empty, the MySQL caption starts with the blank that precedes
    // Service name.
    write_ini("core\\mysql\\zk_opt.ini", "[USER]\ntext=\n");
    start();
    EXPECT_EQ(Main->GB_apache->caption(), "Apache Service name:   web _2");
    EXPECT_EQ(Main->GB_mysql->caption(), " Service name:  db_2");
}

TEST_F(PanelTest, TestButtonIsDisabledOnlyWithBothBackUpAndApacheFolders)
{
    struct Case {
        bool back_up;
        bool apache;
        bool enabled;
    };
    for (const Case c :
         {Case{false, false, true}, Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        ports.files.remove(at("core"));
        if (c.back_up) ports.files.add_dir(at("core\\service_back"));
        if (c.apache) ports.files.add_dir(at("core\\apache2"));
        start();
        EXPECT_EQ(Main->Btn_apache_service_test->enabled(), c.enabled) << c.back_up << c.apache;
    }
    // A file where the back-up folder would be is no back-up folder.
    ports.files.remove(at("core"));
    ports.files.add_dir(at("core\\apache2"));
    ports.files.add_file(at("core\\service_back"), "x");
    start();
    EXPECT_TRUE(Main->Btn_apache_service_test->enabled());
}

TEST_F(PanelTest, AServiceThatCannotBeQueriedCountsAsNotInstalled)
{
    ports.files.add_dir(at("core\\apache2"));
    ports.files.add_dir(at("core\\mysql"));
    ports.services.add("zk_apache_1", true);
    // The MySQL row comes out running, so the failing query affects only its own group.
    ports.services.set_unqueryable("zk_apache_1");
    ports.services.add("zk_mysql_1", true);
    start();
    EXPECT_EQ(apache_view(), row(State::not_installed, "Apache Service name:  zk_apache_1", ""));
    EXPECT_EQ(mysql_view(), row(State::running, "MySQL Service name:  zk_mysql_1", ""));
    EXPECT_TRUE(exception_texts().empty());
}

TEST_F(PanelTest, AManagerThatCannotBeOpenedShowsEveryGroupNotInstalled)
{
    ports.files.add_dir(at("core\\apache2"));
    ports.files.add_dir(at("core\\mysql"));
    ports.services.add("zk_apache_1", true);
    ports.services.add("zk_mysql_1", true);
    ports.services.set_manager_unavailable(true);
    start();
    EXPECT_EQ(apache_view(), row(State::not_installed, "Apache Service name:  zk_apache_1", ""));
    EXPECT_EQ(mysql_view(), row(State::not_installed, "MySQL Service name:  zk_mysql_1", ""));
    // Only the installed query was asked, once per group.
    EXPECT_EQ(ports.services.checks("zk_apache_1"), 1);
    EXPECT_EQ(ports.services.checks("zk_mysql_1"), 1);
    EXPECT_TRUE(exception_texts().empty());
}

TEST_F(PanelTest, AFolderMissingKeepsTheButtonCaptionsLastWritten)
{
    ports.files.add_dir(at("core\\apache2"));
    ports.services.add("zk_apache_1", true);
    start();
    // After a refresh that drew the running row, removing the folder greys and disables the group
    // but keeps Uninstall and Stop, so the folder_missing captions of row hold only where no
    // refresh wrote others.
    ports.files.remove(at("core\\apache2"));
    sf::zk_refresh_service_panel();
    EXPECT_EQ(apache_view(), (GroupView{"Apache server NOT installed", false, "Uninstall service", clGray, false,
                                        "Stop service", clGray}));
}

TEST_F(PanelTest, AFailingRunningQueryInTheApacheGroupEndsTheRefreshThere)
{
    ports.files.add_dir(at("core\\apache2"));
    ports.files.add_dir(at("core\\mysql"));
    ports.files.add_dir(at("core\\service_back"));
    ports.services.add("zk_apache_1");
    ports.services.add("zk_mysql_1", true);
    // Apache's running query fails with OS code 6, which the default dialog's text leads with.
    ports.services.fail_running_query("zk_apache_1", 6);
    start();
    // The OK of the default dialog opens the window in the state reached: the Apache group in
    // its installed-stopped row, the MySQL group and the test button as the form resource has them.
    ASSERT_EQ(exception_texts().size(), 1u);
    EXPECT_EQ(exception_texts()[0].rfind("System error, (OS Code 6):\r\n", 0), 0u) << exception_texts()[0];
    EXPECT_EQ(apache_view(), row(State::installed_stopped, "Apache Service name:  zk_apache_1", ""));
    EXPECT_EQ(mysql_view(), unrefreshed_mysql);
    EXPECT_TRUE(Main->Btn_apache_service_test->enabled());
    // The start-up went on past the dialog: Main is still the main form and the About form was
    // created.
    EXPECT_EQ(app.main_form(), Main);
    EXPECT_NE(About, nullptr);
    EXPECT_EQ(About->Label1->caption().substr(0, 19), "Kestrane Tessaline ");
}

TEST_F(PanelTest, AFailingRunningQueryInTheMySqlGroupLeavesTheTestButtonAsItWas)
{
    ports.files.add_dir(at("core\\apache2"));
    ports.files.add_dir(at("core\\mysql"));
    ports.files.add_dir(at("core\\service_back"));
    ports.services.add("zk_mysql_1");
    // Apache has no service, so its group is drawn not installed before the MySQL running query
    // fails with code 5.
    ports.services.fail_running_query("zk_mysql_1", 5);
    start();
    ASSERT_EQ(exception_texts().size(), 1u);
    EXPECT_EQ(apache_view(), row(State::not_installed, "Apache Service name:  zk_apache_1", ""));
    EXPECT_EQ(mysql_view(), row(State::installed_stopped, "MySQL Service name:  zk_mysql_1", ""));
    EXPECT_TRUE(Main->Btn_apache_service_test->enabled());  // would be disabled by a whole refresh
}

TEST_F(PanelTest, AnIniFileThatCannotBeOpenedStopsTheStartUpAtThatStep)
{
    lay_out_stack();
    ports.services.add("zk_apache_1", true);
    write_ini("home\\zk_config\\zk_config.ini", "[APP]\nAppNumber=4\n");
    write_ini("home\\zk_config\\zk_user.ini", "[USER]\nAP_PORT=81\n");
    // The lock makes reading zk_user.ini fail after zk_config.ini has been read, which the
    // AppNumber 4 suffix below shows.
    ports.files.set_fault(at("home\\zk_config\\zk_user.ini"), fakes::Fault::locked);
    start();
    ASSERT_EQ(exception_texts().size(), 1u);
    const std::string text = exception_texts()[0];
    EXPECT_EQ(text.rfind("Unable to open file \"C:\\Moorvale\\home\\zk_config\\zk_user.ini\": ", 0), 0u) << text;
    // Something follows the path prefix, so the text carries more than the file name.
    EXPECT_GT(text.size(), std::string("Unable to open file \"C:\\Moorvale\\home\\zk_config\\zk_user.ini\": ").size());
    // Values up to the failing step are set, later ones and the lists stay empty.
    EXPECT_EQ(sf::apache_service_name, "zk_apache_4");
    EXPECT_EQ(sf::apache_exe_name, "httpd_z.exe");
    EXPECT_EQ(sf::ap_port, "");
    EXPECT_EQ(sf::db_server_text, "");
    EXPECT_TRUE(sf::config_file_list.empty());
    EXPECT_TRUE(sf::back_file_list.empty());
    // The window opens unrefreshed, and the About box is there.
    EXPECT_EQ(apache_view(), unrefreshed_apache);
    EXPECT_EQ(mysql_view(), unrefreshed_mysql);
    EXPECT_NE(About, nullptr);
    // Running the application still shows the unrefreshed window.
    app.run();
    EXPECT_TRUE(Main->visible());
}

TEST_F(PanelTest, AbortInTheStartUpDialogEndsTheProgram)
{
    write_ini("home\\zk_config\\zk_config.ini", "[APP]\nAppNumber=4\n");
    ports.files.set_fault(at("home\\zk_config\\zk_config.ini"), fakes::Fault::locked);
    // Answering quit makes create_form end through fakes::Halted; the Apache name stays empty
    // because the locked file is the one that supplies it.
    ui.exception_answers.push_back(plat::ExceptionAnswer::quit);
    EXPECT_THROW(app.create_form(Main), fakes::Halted);
    EXPECT_EQ(exception_texts().size(), 1u);
    EXPECT_EQ(sf::apache_service_name, "");
}

TEST_F(PanelTest, ClosingTheWindowFreesTheListsAndEndsTheProgram)
{
    lay_out_stack();
    ports.files.add_dir(at("core\\php82"));
    ports.services.add("zk_apache_1", true);
    start();
    app.run();
    // The lists must be filled before the close for their emptying to prove anything.
    ASSERT_EQ(sf::config_file_list.size(), 12u);
    const auto files_before = snapshot();
    Main->close();
    EXPECT_TRUE(sf::config_file_list.empty());
    EXPECT_TRUE(sf::back_file_list.empty());
    // Closing ends the application but leaves the running service running and the file tree
    // exactly as the snapshot took it.
    EXPECT_TRUE(app.terminated());
    EXPECT_TRUE(ports.services.running("zk_apache_1"));
    EXPECT_EQ(snapshot(), files_before);
}

}  // namespace
}  // namespace halvorn_test
