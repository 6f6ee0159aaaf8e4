#include "main_form.h"

#include <functional>

#include "about_form.h"
#include "application.h"
#include "ports.h"
#include "service_functions.h"

namespace sf = service_functions;

TMain* Main = nullptr;

namespace {

void show_message(const std::string& text) { plat::application().message_box(text); }

// The configuration files cannot be used: nothing more can be done safely.
void terminate_with(const char* text)
{
    show_message(text);
    plat::application().terminate();
}

}  // namespace

void TMain::FormCreate()
{
    sf::zk_init_globals();
    sf::zk_refresh_service_panel();
}

void TMain::FormClose(plat::CloseAction&)
{
    sf::config_file_list = {};
    sf::back_file_list = {};
}

namespace {

// The common steps of the four service buttons: the group's two buttons are disabled, the
// clicked button's caption picks the road, and the window is redrawn from the service state.
// What the person clicked or typed while the action blocked the window is dropped before the
// buttons can be enabled again: it was meant for the window as it was, and the second click of
// a double-click would otherwise meet the opposite caption and undo the action.
void group_action(plat::Control* install_button, plat::Control* start_button, plat::Control* clicked,
                  const char* test_caption, const std::function<void()>& equal_road,
                  const std::function<void()>& other_road)
{
    install_button->set_enabled(false);
    start_button->set_enabled(false);
    try {
        if (clicked->caption() == test_caption) {
            equal_road();
        } else {
            other_road();
        }
    } catch (...) {
        plat::application().drop_pending_input();
        throw;
    }
    plat::application().drop_pending_input();
    sf::zk_refresh_service_panel();
}

}  // namespace

void TMain::Btn_apache_install_uninstallClick()
{
    const bool removing = Main->Btn_apache_install_uninstall->caption() != "Install service";
    // Refused before anything is checked or changed, so the files stay as they are.
    for (const std::string& refusal :
         {sf::zk_apache_command_refusal(removing ? sf::ServiceAction::uninstall : sf::ServiceAction::install),
          sf::zk_config_refusal(removing ? sf::ConfigRoad::removal : sf::ConfigRoad::install)}) {
        if (!refusal.empty()) {
            show_message(refusal);
            return;
        }
    }
    std::string without_copy;
    // A recorded back-up says which files the removal puts back, whatever today's lists say; the
    // restore tells about any it cannot.
    if (!removing || !sf::zk_backup_recorded()) {
        if (!sf::zk_config_files_exist()) {
            terminate_with("Config file/s not found. Application will now terminate.");
            return;
        }
        if (removing && plat::ports().files->dir_exists(sf::service_back_folder)) {
            // The copies in the folder are the stack form of the files: a missing one that cannot
            // be made now must not keep the service, nor the other files, from going back.
            without_copy = sf::zk_complete_config_backup();
        } else if (!sf::zk_backup_config_files()) {
            terminate_with("Unable to back-up files. Application will now terminate.");
            return;
        }
    }
    group_action(
        Main->Btn_apache_install_uninstall, Main->Btn_apache_start_stop, Main->Btn_apache_install_uninstall,
        "Install service",
        [] {
            sf::zk_replace_config_variables();
            sf::zk_install_apache_service();
        },
        [&without_copy] {
            sf::zk_uninstall_apache_service();
            sf::zk_restore_config_files();
            if (!without_copy.empty()) show_message(without_copy);
        });
}

void TMain::Btn_apache_start_stopClick()
{
    group_action(Main->Btn_apache_install_uninstall, Main->Btn_apache_start_stop, Main->Btn_apache_start_stop,
                 "Run service", sf::zk_start_apache_service, sf::zk_stop_apache_service);
}

void TMain::Btn_mysql_install_uninstallClick()
{
    group_action(Main->Btn_mysql_install_uninstall, Main->Btn_mysql_start_stop, Main->Btn_mysql_install_uninstall,
                 "Install service", sf::zk_install_mysql_service, sf::zk_uninstall_mysql_service);
}

void TMain::Btn_mysql_start_stopClick()
{
    group_action(Main->Btn_mysql_install_uninstall, Main->Btn_mysql_start_stop, Main->Btn_mysql_start_stop,
                 "Run service", sf::zk_start_mysql_service, sf::zk_stop_mysql_service);
}

void TMain::Btn_apache_service_testClick()
{
    // Refused before anything is checked or changed, so the files stay as they are.
    for (const std::string& refusal : {sf::zk_service_test_refusal(), sf::zk_config_refusal(sf::ConfigRoad::test)}) {
        if (!refusal.empty()) {
            show_message(refusal);
            return;
        }
    }
    if (!sf::zk_config_files_exist()) return;
    show_message("All required configuration files exist.");
    // A folder that was there before the test may hold the only stack-form copies of rewritten
    // files: only a folder this test made is deleted when the back-up fails.
    const bool folder_existed = plat::ports().files->dir_exists(sf::service_back_folder);
    if (!sf::zk_backup_config_files()) {
        if (folder_existed) return;
        show_message("Back-up folder \"service_back\" will now be deleted.");
        sf::zk_delete_back_up_folder();
        return;
    }
    show_message("All required backed-up configuration files exist.");
    sf::zk_replace_config_variables();
    show_message("Original configuration updated.\r\nVariables replaced with absolute paths.");
    sf::zk_run_apache_service_test();
    // Clicks made on the window while the console was open are not acted on afterwards.
    plat::application().drop_pending_input();
    show_message("If any errors were reported, fix them.\r\nOtherwise, the service will not run.");
    if (sf::config_file_list.empty() && !folder_existed) {
        // Without its file lists (a start-up that stopped early) the test copied and rewrote
        // nothing: the folder it made holds nothing to restore.
        sf::zk_delete_back_up_folder();
    } else if (!sf::zk_restore_config_files()) {
        return;  // it kept the folder and has said so
    }
    if (plat::ports().files->dir_exists(sf::service_back_folder)) {
        show_message("Restored back-up files.\r\nThe back-up folder " + sf::service_back_folder +
                     " could not be removed: another program may be using a file in it.");
    } else {
        show_message("Restored back-up files.\r\nRemoved back-up files and folder.");
    }
}

void TMain::Button2Click()
{
    const char* const lines[] = {
        "Errors in Apache configuration files will prevent Apache running as a service.",
        "",
        "Apache service test performs the following:",
        "1) Check configuration files exist",
        "2) Create back-up folder and copy files",
        "3) Check all back-up files exist",
        "4) Replace variables with absolute paths",
        "5) Open a command window",
        "6) Install Apache service",
        "7) Performs Apache configuration test",
        "8) Uninstall Apache service (close window when done)",
        "9) Restore original files from back-up",
        "10) Delete back-up files and folder",
        "",
        "Closing above command window returns to the Brackwell Service utility.",
        "",
        "If any errors were reported, you must fix them before the service ",
        "can be installed and started from the Brackwell Service utility.",
    };
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    plat::application().message_dialog("Apache service test information", text, plat::DlgType::custom);
}

void TMain::Button1Click() { About->show_modal(); }
