// The configuration files across two runs: the first run fails part way (a full disk, a kill, a
// locked file, a setting that makes two files share a back-up, a back-up folder that could not be
// removed and a file edited afterwards), the program is started again, and Install then Uninstall
// are pressed. Every configuration file must end as it was, or the program must refuse and change
// nothing.
#include "halvorn_fixture.h"

namespace halvorn_test {
namespace {

const std::string back_folder = "C:\\Moorvale\\core\\service_back";

enum class FirstRun {
    disk_fills_during_the_back_up,
    killed_during_a_copy,
    killed_during_the_rewrite,
    a_configuration_file_is_locked,
    two_files_share_a_back_up_name,
    the_folder_could_not_be_removed,
};

// A stack with its server programs; the Apache install/uninstall button.
class RunsTest : public HalvornTest {
protected:
    void SetUp() override
    {
        lay_out_stack();
        play_server_programs();
    }

    void install_or_uninstall() { Main->Btn_apache_install_uninstall->click(); }
};

class TwoRunsTest : public RunsTest, public ::testing::WithParamInterface<FirstRun> {};

TEST_P(TwoRunsTest, EveryConfigurationFileEndsAsItWasOrNothingChanges)
{
    const FirstRun first = GetParam();
    if (first == FirstRun::two_files_share_a_back_up_name) {
        write_ini("home\\zk_config\\zk_user.ini", "[USER]\nPHP_INI_SELECT=httpd.conf\n");
        ports.files.add_file(at("core\\php82\\httpd.conf"), "the PHP settings");
    }
    auto expected = snapshot();

    start();
    const std::string terminates = "Unable to back-up files. Application will now terminate.";
    switch (first) {
        case FirstRun::disk_fills_during_the_back_up:
            ports.files.disk_full_after(3);
            install_or_uninstall();
            EXPECT_EQ(boxes().back(), terminates);
            ports.files.disk_full_after(-1);  // space is freed
            break;
        case FirstRun::killed_during_a_copy:
            ports.files.kill_during_copy(6);
            EXPECT_THROW(install_or_uninstall(), fakes::Killed);
            break;
        case FirstRun::killed_during_the_rewrite:
            ports.files.kill_during_replace(4);
            EXPECT_THROW(install_or_uninstall(), fakes::Killed);
            break;
        case FirstRun::a_configuration_file_is_locked:
            ports.files.set_fault(config(7), fakes::Fault::locked);
            install_or_uninstall();
            EXPECT_EQ(boxes().back(), terminates);
            ports.files.set_fault(config(7), fakes::Fault::none);
            break;
        case FirstRun::two_files_share_a_back_up_name:
            EXPECT_TRUE(ui.quit_called);
            break;
        case FirstRun::the_folder_could_not_be_removed:
            // Another program holds a file of the folder while the service is installed and
            // removed: the restore cannot delete the folder.
            ports.files.add_file(back_folder + "\\desktop.ini", "held");
            ports.files.set_fault(back_folder + "\\desktop.ini", fakes::Fault::locked);
            install_or_uninstall();
            install_or_uninstall();
            EXPECT_TRUE(ports.files.dir_exists(back_folder));
            ports.files.set_fault(back_folder + "\\desktop.ini", fakes::Fault::none);
            // The person edits a configuration file before the next run.
            ports.files.add_file(config(8), "# edited by hand\r\n");
            expected[config(8)] = "# edited by hand\r\n";
            break;
    }

    ui.events.clear();
    start();
    if (first == FirstRun::two_files_share_a_back_up_name) {
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].rfind("These configuration files would share one back-up copy", 0), 0u) << boxes()[0];
    } else {
        install_or_uninstall();
        ASSERT_EQ(Main->Btn_apache_install_uninstall->caption(), "Uninstall service");
        const bool edited = first == FirstRun::the_folder_could_not_be_removed;
        for (std::size_t i = 0; i < config_names.size(); ++i) {
            EXPECT_TRUE(rewritten(i) || (edited && i == 8)) << i;
        }
        install_or_uninstall();
        EXPECT_EQ(Main->Btn_apache_install_uninstall->caption(), "Install service");
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    }
    // Byte for byte, and nothing more: no copy, no temporary file, no back-up folder.
    EXPECT_EQ(snapshot(), expected);
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
    EXPECT_FALSE(ports.services.exists("zk_apache_1"));
}

std::string first_run_name(const ::testing::TestParamInfo<FirstRun>& info)
{
    const char* const names[] = {"DiskFillsDuringTheBackUp", "KilledDuringACopy",
                                 "KilledDuringTheRewrite",   "AConfigurationFileIsLocked",
                                 "TwoFilesShareABackUpName", "TheFolderCouldNotBeRemoved"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(FirstRuns, TwoRunsTest,
                         ::testing::Values(FirstRun::disk_fills_during_the_back_up, FirstRun::killed_during_a_copy,
                                           FirstRun::killed_during_the_rewrite,
                                           FirstRun::a_configuration_file_is_locked,
                                           FirstRun::two_files_share_a_back_up_name,
                                           FirstRun::the_folder_could_not_be_removed),
                         first_run_name);

// The program killed just before each change that Install or Uninstall makes, in turn: after a
// new start and the person's Install and Uninstall, every configuration file is as it was.
class KilledRunTest : public RunsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledRunTest, AKillBeforeAnyChangeLosesNothing)
{
    const bool during_removal = GetParam();
    const auto expected = snapshot();
    for (int n = 1;; ++n) {
        SCOPED_TRACE("killed before change " + std::to_string(n));
        ports.files.remove(back_folder);
        for (std::size_t i = 0; i < config_names.size(); ++i) ports.files.add_file(config(i), stack_text(i));
        ports.services.remove("zk_apache_1");
        start();
        if (during_removal) install_or_uninstall();
        ports.files.kill_before_change(n);
        try {
            install_or_uninstall();
            // This click made fewer changes than n: every kill has been tried.
            ports.files.kill_before_change(0);
            EXPECT_EQ(snapshot().size(), expected.size() + (during_removal ? 0 : 13));
            break;
        } catch (const fakes::Killed&) {
        }
        ui.events.clear();
        start();
        if (Main->Btn_apache_install_uninstall->caption() == "Install service") install_or_uninstall();
        install_or_uninstall();
        EXPECT_EQ(Main->Btn_apache_install_uninstall->caption(), "Install service");
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
        EXPECT_EQ(snapshot(), expected);
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, KilledRunTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DuringTheRemoval" : "DuringTheInstallation";
                         });

}  // namespace
}  // namespace halvorn_test
