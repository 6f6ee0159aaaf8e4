// The service utility's own logic: paths and settings of the stack, the state and commands of
// the Apache and MySQL/MariaDB services, and the configuration files around the Apache service.
// Everything that touches the system goes through plat::ports(); everything shown goes through
// plat::application() and the main window `Main`. Each task has a source file of its own:
// paths_settings, service_panel, service_commands, config_files and service_test_console.
#pragma once

#include <string>
#include <vector>

namespace service_functions {

using TStringList = std::vector<std::string>;

// Folders and files, all derived from the folder of the program file (backslashes, no trailing
// separator), except zk_rootf, zk_rootf_www and zk_rootf_ssl, which use forward slashes.
extern std::string root_folder;
extern std::string zk_rootf;
extern std::string core_folder;
extern std::string home_folder;
extern std::string service_back_folder;
extern std::string apache_folder;
extern std::string apache_bin_folder;
extern std::string mysql_folder;
extern std::string mysql_bin_folder;
extern std::string php70_folder;
extern std::string php71_folder;
extern std::string php72_folder;
extern std::string php73_folder;
extern std::string php74_folder;
extern std::string php80_folder;
extern std::string php81_folder;
extern std::string php82_folder;
extern std::string zk_config_ini;
extern std::string zk_user_ini;
extern std::string zk_opt_ini;

// Server program file names, without folder.
extern std::string apache_exe_name;
extern std::string mysql_exe_name;

// Settings from the stack's INI files.
extern std::string mysql_service_name;
extern std::string apache_service_name;
extern std::string mysql_defaults_file;
extern std::string php_select;
extern std::string php_ini_select;
extern std::string ap_port;
extern std::string ap_ssl_port;
extern std::string zk_servername;
extern std::string zk_rootf_www;
extern std::string zk_rootf_ssl;
extern std::string db_server_text;

// The configuration files and their back-up copies: entry i of back_file_list is the copy of
// entry i of config_file_list. Both hold 9 entries, or 12 when a PHP version is selected.
extern TStringList config_file_list;
extern TStringList back_file_list;

// Paths and settings, once at start-up.
void zk_init_globals();
std::string zk_get_apache_exe();
std::string zk_get_mysql_exe();
// A folder setting resolved against a base folder, with "/" as its only separator.
std::string RelToAbsDir(const std::string& BaseDirIn, const std::string& DirIn);

// Service state and the window's service groups.
bool zk_service_installed(const std::string& name);
bool zk_service_running(const std::string& name);
void zk_refresh_service_panel();

// Service commands: each starts its program once and waits for the service control manager to
// show the awaited state, or shows its failure text after 61 checks. A command whose service
// name or a path on its command line holds a double quote or a control character shows why and
// runs nothing.
enum class ServiceAction { install, uninstall, start, stop };
// Why that command cannot be run safely, as the message shown; empty when it can.
std::string zk_apache_command_refusal(ServiceAction action);
std::string zk_mysql_command_refusal(ServiceAction action);
void zk_install_apache_service();
void zk_uninstall_apache_service();
void zk_start_apache_service();
void zk_stop_apache_service();
void zk_install_mysql_service();
void zk_uninstall_mysql_service();
void zk_start_mysql_service();
void zk_stop_mysql_service();

// The configuration files around the Apache service.
// Why the configuration files or the back-up folder cannot be used safely by that road (a link
// in place of one, a back-up record that cannot be read, no file lists to install by), as the
// message shown; empty when they can. Nothing is changed either way.
enum class ConfigRoad { install, removal, test };
std::string zk_config_refusal(ConfigRoad road);
// Whether the back-up folder holds a back-up record: the removal road then goes by it alone.
bool zk_backup_recorded();
bool zk_config_files_exist();
bool zk_backup_config_files();
// The removal road's back-up when the back-up folder is there: its copies stay as they are, and
// its missing ones are made where they can be, without a message. Answers the message that
// names the configuration files still without a copy (they will stay as they are), empty when
// every copy is in place.
std::string zk_complete_config_backup();
void zk_replace_config_variables();
void zk_replace_in_file(const std::string& path, const std::string& find, const std::string& replace);
// Puts back what the back-up record names, whatever the file lists say now (a folder without a
// record: by the file lists). False when a configuration file could not be put back, or was left
// as it is because it changed after its rewrite, or nothing could be (no record and no file
// lists); the person has then been told, and the back-up folder keeps the copies concerned.
bool zk_restore_config_files();
// Deletes a back-up folder that a failed back-up of this run made, with every copy in it.
void zk_delete_back_up_folder();

// The Apache service test's console: returns once the console has ended.
void zk_run_apache_service_test();
// Why the console command cannot be run safely (a value holding a character that the command
// interpreter treats specially), as the message shown to the person; empty when it can.
std::string zk_service_test_refusal();

}  // namespace service_functions
