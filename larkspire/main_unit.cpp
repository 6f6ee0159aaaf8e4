// Start-up and the window: the state, its set-up from the stack's files, and the form's handlers.
#include "main_unit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "application.h"
#include "convert.h"
#include "ini_file.h"
#include "main_unit_internal.h"
#include "ports.h"
#include "strutils.h"
#include "text_file.h"

namespace main_unit {

Tmain* main = nullptr;

std::string fz_exe_name;
std::string fzi_exe_name;
std::string fz_server_folder;
std::string stack_root_folder;
std::string fz_portable_folder;
std::string fz_root_folder;
std::string fz_exe_path;
std::string fz_xml_path;
std::string zk_fz_ini_path;

std::string ftp_port;
std::string account_name;
std::string account_password;
std::string old_ftp_port;
std::string old_account_name;
std::string old_account_password;
std::string shown_account_name;
std::string shown_account_password;
std::string shown_ftp_port;

std::int32_t fz_start_safety_time = 0;
std::int32_t fz_stop_safety_time = 0;
std::int32_t fzi_start_safety_time = 0;
std::int32_t fzi_stop_safety_time = 0;

bool user_found = false;
bool startup_complete = false;
bool fz_running = false;
bool fzi_running = false;

namespace {

const char* const default_password = "kq_wolf408";

// How load_xml and save_xml take the server configuration (main_unit_internal.h).
constexpr plat::TextStyle xml_style{.keep_encoding = false, .reasons_in_errors = false};

}  // namespace

// --- Shared by the routine files --------------------------------------------------------------

plat::TextLines load_xml() { return plat::load_text_lines(fz_xml_path, xml_style); }
void save_xml(const plat::TextLines& lines) { plat::save_text_lines(fz_xml_path, lines, xml_style); }

void warn(const std::string& text) { plat::application().message_dialog("Warning", text, plat::DlgType::warning); }

bool runs(const std::vector<plat::ProcessEntry>& processes, const std::string& name)
{
    return std::any_of(processes.begin(), processes.end(),
                       [&](const plat::ProcessEntry& entry) { return entry.exe_name == name; });
}

// --- Start-up ---------------------------------------------------------------------------------

void zk_fz_init()
{
    startup_complete = false;
    fz_exe_name = "FileZilla Server.exe";
    fzi_exe_name = "FileZilla Server Interface.exe";

    // The program lies in the stack's fz_server folder, whose parent is the stack's root.
    std::string folder = plat::extract_file_path(plat::ports().system->program_file_path());
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    const std::size_t last_backslash = folder.rfind('\\');
    const std::size_t name_start = last_backslash == std::string::npos ? 0 : last_backslash + 1;
    if (plat::same_text_ci(folder.substr(name_start), "fz_server"))
        folder.replace(name_start, std::string::npos, "fz_server");
    fz_server_folder = folder;
    stack_root_folder = last_backslash == std::string::npos ? std::string() : folder.substr(0, last_backslash);

    fz_portable_folder = fz_server_folder + "\\fz_portable";
    fz_root_folder = fz_server_folder + "\\fz_root";
    fz_exe_path = fz_portable_folder + "\\FileZilla Server.exe";
    fz_xml_path = fz_portable_folder + "\\FileZilla Server.xml";
    zk_fz_ini_path = fz_portable_folder + "\\zk_fz.ini";

    // Before zk_fz.ini is read: a save that broke off may owe it values the configuration holds.
    if (plat::ports().files->file_exists(fz_xml_path)) finish_interrupted_save();

    {
        const plat::IniFile ini(zk_fz_ini_path);
        ftp_port = ini.read_string("FTP", "FTP_port", "21");
        account_name = ini.read_string("FTP", "Account_Name", "zk_user");
        account_password = ini.read_string("FTP", "Account_password", default_password);
        fz_start_safety_time = plat::str_to_int(ini.read_string("TIMERS", "FZ_StartSafetyTime", "30"));
        fz_stop_safety_time = plat::str_to_int(ini.read_string("TIMERS", "FZ_StopSafetyTime", "15"));
        fzi_start_safety_time = plat::str_to_int(ini.read_string("TIMERS", "FZI_StartSafetyTime", "30"));
        fzi_stop_safety_time = plat::str_to_int(ini.read_string("TIMERS", "FZI_StopSafetyTime", "15"));
    }

    old_ftp_port = ftp_port;
    old_account_name = account_name;
    old_account_password = account_password;

    // The server configuration is loaded once and its three edits are made on that copy, which is
    // saved once, after the last of them: the file ends byte for byte as a save after each edit
    // would leave it. A missing file raises the open error here, where the home folder's load
    // would; a file that cannot be written raises at the save, before the process list is read.
    user_found = false;
    const bool xml_exists = plat::ports().files->file_exists(fz_xml_path);
    plat::TextLines xml = load_xml();
    if (xml_exists) {
        for (std::size_t i = 0; i < xml.size() && !user_found; ++i) user_found = plat::pos(account_name, xml[i]) > 0;
    }
    zk_fz_set_user_home(xml);
    zk_fz_set_ssl_paths(xml);
    zk_fz_relocate_permission_dirs(xml);
    save_xml(xml);

    // One look at the process list answers for both programs.
    const std::vector<plat::ProcessEntry> processes = plat::ports().processes->snapshot();
    fz_running = runs(processes, fz_exe_name);
    fzi_running = runs(processes, fzi_exe_name);
    startup_complete = true;
}

void zk_fz_update_display()
{
    Tmain& form = *main;
    form.GB_config_user->set_enabled(user_found);
    form.LB_set_user_name->set_text(user_found ? account_name : std::string());
    form.LB_set_user_password->set_text(user_found ? account_password : std::string());
    form.Ed_port->set_text(ftp_port);
    shown_account_name = form.LB_set_user_name->text();
    shown_account_password = form.LB_set_user_password->text();
    shown_ftp_port = form.Ed_port->text();
    form.Btn_fz_start_stop->set_caption(fz_running ? "Stop FZ Server" : "Start FZ Server");
    form.Panel_fz_start_stop_indicator->set_color(fz_running ? plat::clLime : plat::clRed);
    form.Btn_fzi_start_stop->set_caption(fzi_running ? "Stop Interface" : "Start Interface");
    form.Panel_fzi_start_stop_indicator->set_color(fzi_running ? plat::clLime : plat::clRed);
}

// --- The window's handlers --------------------------------------------------------------------

void Tmain::FormCreate()
{
    zk_fz_init();
    const bool port_ok = zk_fz_port_check();
    if (port_ok) zk_fz_update_display();
    main->set_visible(false);
    main->set_show_in_taskbar(plat::ShowInTaskBar::never);
    plat::application().show_main_form = port_ok;
    if (!port_ok) plat::application().terminate();
}

void Tmain::FormShow()
{
    if (user_found && account_password == default_password) {
        main->set_active_control(main->LB_set_user_password);
        warn("Remember to change user password");
    } else {
        main->set_active_control(main->Btn_fz_start_stop);
    }
}

void Tmain::FormWindowStateChange()
{
    if (main->window_state() != plat::WindowState::normal) return;
    fzi_running = zk_process_running(fzi_exe_name);
    zk_fz_update_display();
}

void Tmain::Ed_portKeyPress(char& Key)
{
    const bool digit = Key >= '0' && Key <= '9';
    if (!digit && Key != 8 && Key != 9) Key = 0;
}

namespace {
// A start disables its button while it runs (a stop leaves it usable, so it can be pressed
// again inside the wait); a start that cannot launch its program re-enables it and passes on.
void start_or_stop(plat::Control& button, const char* start_caption, void (*start)(), void (*stop)())
{
    if (button.caption() == start_caption) {
        button.set_enabled(false);
        try {
            start();
        } catch (...) {
            button.set_enabled(true);
            throw;
        }
        zk_fz_update_display();
        button.set_enabled(true);
    } else {
        stop();
        zk_fz_update_display();
    }
}
}  // namespace

void Tmain::Btn_fz_start_stopClick()
{
    start_or_stop(*main->Btn_fz_start_stop, "Start FZ Server", zk_fz_start, zk_fz_stop);
}

void Tmain::Btn_fzi_start_stopClick()
{
    start_or_stop(*main->Btn_fzi_start_stop, "Start Interface", zk_fzi_start, zk_fzi_stop);
    plat::application().minimize();
}

void Tmain::Btn_save_userClick() { zk_fz_save_changes(); }

}  // namespace main_unit
