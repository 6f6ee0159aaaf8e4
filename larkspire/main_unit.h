// The FTP controller's window, its state and its routines.
#pragma once

#include <cstdint>
#include <string>

#include "text_file.h"
#include "widgets.h"

namespace main_unit {

class Tmain : public plat::Form {
public:
    Tmain();

    plat::Control* Btn_save_user;
    plat::Control* Btn_fz_start_stop;
    plat::Control* Btn_fzi_start_stop;
    plat::Control* Ed_port;
    plat::Control* GB_config_user;
    plat::Control* Label1;
    plat::Control* LB_set_user_name;
    plat::Control* LB_set_user_password;
    plat::Control* Panel_fz_start_stop_indicator;
    plat::Control* Panel_fzi_start_stop_indicator;

    void FormCreate();
    void FormShow();
    void FormWindowStateChange();
    void Ed_portKeyPress(char& Key);
    void Btn_fz_start_stopClick();
    void Btn_fzi_start_stopClick();
    void Btn_save_userClick();
};

// The one window; set before its create handler runs.
extern Tmain* main;

// The window's layout, in screen pixels.
extern const plat::FormDef tmain_form;

// --- State, set up by zk_fz_init (all texts UTF-8) --------------------------------------------

extern std::string fz_exe_name;         // "FileZilla Server.exe"
extern std::string fzi_exe_name;        // "FileZilla Server Interface.exe"
extern std::string fz_server_folder;    // the program's folder, no trailing backslash
extern std::string stack_root_folder;   // the folder that holds fz_server_folder
extern std::string fz_portable_folder;  // fz_server_folder + "\fz_portable"
extern std::string fz_root_folder;      // fz_server_folder + "\fz_root"
extern std::string fz_exe_path;
extern std::string fz_xml_path;
extern std::string zk_fz_ini_path;

// Current values and the values the server configuration is taken to hold (last saved).
extern std::string ftp_port;
extern std::string account_name;
extern std::string account_password;  // clear text
extern std::string old_ftp_port;
extern std::string old_account_name;
extern std::string old_account_password;
// The texts the three edits held right after the window was last drawn, or after their value was
// last saved: an edit can hold only what Windows can show (text that is not UTF-8 comes back
// otherwise), so an edit still holding this text has not been changed by the person.
extern std::string shown_account_name;
extern std::string shown_account_password;
extern std::string shown_ftp_port;

// Whole seconds that each start or stop is awaited.
extern std::int32_t fz_start_safety_time;
extern std::int32_t fz_stop_safety_time;
extern std::int32_t fzi_start_safety_time;
extern std::int32_t fzi_stop_safety_time;

extern bool user_found;
// zk_fz_init ran to its end: only then were the window's account edits filled from the account.
extern bool startup_complete;
extern bool fz_running;
extern bool fzi_running;

// --- Routines ---------------------------------------------------------------------------------

// Start-up: paths, zk_fz.ini, the account test, the edits of the server configuration and the
// running flags. Every failure raises.
void zk_fz_init();
// Draws the window from the state.
void zk_fz_update_display();

// True when the FTP port is free or held by the stack's own server program; otherwise shows
// the message naming the holder and answers false.
bool zk_fz_port_check();
bool zk_fz_port_free();
bool zk_port_bind_ok(const std::string& IP, const std::string& Port);
// The id of the first IPv4 TCP listener on the port, as decimal text; "0" when there is none.
std::string zk_netstat_port_pid(const std::string& Port);
// The program path of the process, or "Unable to obtain path".
std::string zk_process_path(const std::string& PID);

// Processes are told apart by their program file name alone (exact, case-sensitive).
bool zk_process_running(const std::string& name);
void zk_kill_processes(const std::string& name);
void zk_fz_start();
void zk_fz_stop();
void zk_fzi_start();
void zk_fzi_stop();

// The start-up edits of "FileZilla Server.xml", made in turn on the one copy of it that
// zk_fz_init loads and then saves. Where the file has account elements (<User ...>), the home
// folder is looked for inside the account's own element only.
void zk_fz_set_user_home(plat::TextLines& xml);
void zk_fz_set_ssl_paths(plat::TextLines& xml);
void zk_fz_relocate_permission_dirs(plat::TextLines& xml);

// Carries the window's account and port edits that the person changed into the server
// configuration and zk_fz.ini. A changed value that either file could not keep as typed, or that
// a later start would take for another line of the configuration (an empty name, one with markup,
// control characters or "Permission Dir=", one that would read as an SSL item, a name another
// account has, a name or password with a character markup does not allow or a line break in
// zk_fz.ini, a port that is not a number from 1 to 65535) is refused with a warning, and nothing
// is written. A save that broke off earlier is finished first.
void zk_fz_save_changes();
void zk_write_ini(const std::string& file_name, const std::string& section, const std::string& key,
                  const std::string& value);

}  // namespace main_unit
