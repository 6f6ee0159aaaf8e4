#include "main_unit.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "application.h"
#include "command_line.h"
#include "convert.h"
#include "ini_file.h"
#include "ports.h"
#include "regexpr.h"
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

std::int32_t fz_start_safety_time = 0;
std::int32_t fz_stop_safety_time = 0;
std::int32_t fzi_start_safety_time = 0;
std::int32_t fzi_stop_safety_time = 0;

bool user_found = false;
bool fz_running = false;
bool fzi_running = false;

namespace {

const char* const default_password = "kq_wolf408";
const char* const unable_to_obtain_path = "Unable to obtain path";

// The server configuration is edited as lines of bytes: nothing is decoded or re-encoded, so
// the UTF-8 paths we write and the file's other text stay exactly as they are.
constexpr plat::TextStyle xml_style{.keep_encoding = false, .reasons_in_errors = false};

plat::LineList load_xml() { return plat::load_lines(fz_xml_path, xml_style); }
void save_xml(const plat::LineList& list) { plat::save_lines(fz_xml_path, list, xml_style); }

void warn(const std::string& text) { plat::application().message_dialog("Warning", text, plat::DlgType::warning); }

// --- The account's own element ------------------------------------------------------------

// Lines [first, end) of the account's element in the server configuration.
struct LineRange {
    std::size_t first = 0;
    std::size_t end = 0;
};

std::string user_opening(const std::string& name) { return "<User Name=\"" + name + "\""; }

// The element opened by <User Name="name"...> and closed by the next </User> (or the end of the
// file). Searching inside it keeps a name or password that also occurs in another account's
// lines from touching that account. An empty name has no element.
std::optional<LineRange> account_element(const std::vector<std::string>& lines, const std::string& name)
{
    if (name.empty()) return std::nullopt;
    const std::string opening = user_opening(name);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (plat::pos(opening, lines[i]) == 0) continue;
        if (plat::pos("</User>", lines[i]) > 0) return LineRange{i, i + 1};
        std::size_t end = i + 1;
        while (end < lines.size() && plat::pos("</User>", lines[end]) == 0) ++end;
        return LineRange{i, end};
    }
    return std::nullopt;
}

// --- Process control --------------------------------------------------------------------------

void start_program(const std::string& exe_name, const std::vector<std::string>& parameters)
{
    plat::Process process;
    process.executable = fz_portable_folder + "\\" + exe_name;
    process.parameters = parameters;
    process.options.no_console = plat::NoConsole::detached;
    process.execute();
}

// Keeps the window responsive while the process list comes to the wanted state; gives up once
// the cycles exceed ten per second of the safety time, warns, and sets the flag back.
void await_state(const std::string& name, bool want_running, std::int32_t safety_seconds, const char* failure_text,
                 bool& flag)
{
    // 64 bits: ten times a large safety time still fits.
    const std::int64_t limit = std::int64_t{10} * safety_seconds;
    std::int64_t cycles = 0;
    for (;;) {
        plat::application().process_messages();
        plat::ports().clock->sleep_ms(100);
        ++cycles;
        if (cycles > limit) {
            warn(failure_text);
            flag = !want_running;
            return;
        }
        if (zk_process_running(name) == want_running) return;
    }
}

// --- Saving -----------------------------------------------------------------------------------

// Where a block looks for its value: lines [first, end) and the text to be replaced there.
struct Search {
    std::size_t first = 0;
    std::size_t end = SIZE_MAX;
    std::string old_text;
    std::string new_text;
};

// One value: when the edit differs from the last saved value, the first line in the block's
// range that holds the old text gets the new text; only then are the file, the pair of values
// and zk_fz.ini updated, in that order.
void save_block(const std::string& text, std::string& current, std::string& last_saved, const char* key,
                const std::function<Search(const std::vector<std::string>&)>& search_for)
{
    if (text == last_saved) return;
    plat::LineList list = load_xml();
    const Search search = search_for(list.lines);
    const std::size_t end = std::min(search.end, list.lines.size());
    for (std::size_t i = search.first; i < end; ++i) {
        if (plat::pos(search.old_text, list.lines[i]) == 0) continue;
        list.lines[i] = plat::replace_all(list.lines[i], search.old_text, search.new_text);
        save_xml(list);
        current = text;
        last_saved = current;
        zk_write_ini(zk_fz_ini_path, "FTP", key, current);
        return;
    }
}

std::string port_item(const std::string& port)
{
    return "<Item name=\"Serverports\" type=\"string\">" + port + "</Item>";
}

std::string digest(const std::string& text) { return plat::ports().digest->md5_hex(text); }

// --- Relocation -------------------------------------------------------------------------------

// Whether the path that follows the line's first double quote is `folder` or lies inside it.
bool path_lies_in(const std::string& line, const std::string& folder)
{
    const std::size_t quote = line.find('"');
    if (quote == std::string::npos || folder.empty()) return false;
    if (line.compare(quote + 1, folder.size(), folder) != 0) return false;
    const std::size_t after = quote + 1 + folder.size();
    return after == line.size() || line[after] == '\\' || line[after] == '"';
}

}  // namespace

// --- Start-up ---------------------------------------------------------------------------------

void zk_fz_init()
{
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

    user_found = false;
    if (plat::ports().files->file_exists(fz_xml_path)) {
        const plat::LineList list = load_xml();
        user_found = std::any_of(list.lines.begin(), list.lines.end(),
                                 [](const std::string& line) { return plat::pos(account_name, line) > 0; });
    }

    zk_fz_set_user_home();
    zk_fz_set_ssl_paths();
    fz_running = zk_process_running(fz_exe_name);
    fzi_running = zk_process_running(fzi_exe_name);
    zk_fz_relocate_permission_dirs();
}

void zk_fz_update_display()
{
    Tmain& form = *main;
    form.GB_config_user->set_enabled(user_found);
    form.LB_set_user_name->set_text(user_found ? account_name : std::string());
    form.LB_set_user_password->set_text(user_found ? account_password : std::string());
    form.Ed_port->set_text(ftp_port);
    form.Btn_fz_start_stop->set_caption(fz_running ? "Stop FZ Server" : "Start FZ Server");
    form.Panel_fz_start_stop_indicator->set_color(fz_running ? plat::clLime : plat::clRed);
    form.Btn_fzi_start_stop->set_caption(fzi_running ? "Stop Interface" : "Start Interface");
    form.Panel_fzi_start_stop_indicator->set_color(fzi_running ? plat::clLime : plat::clRed);
}

// --- FTP port check ---------------------------------------------------------------------------

bool zk_fz_port_check()
{
    if (zk_fz_port_free()) return true;
    const std::string path = zk_process_path(zk_netstat_port_pid(ftp_port));
    if (path == fz_exe_path) return true;
    plat::application().message_box("Unable to run Larkspire because!\r\n\r\nPort " + ftp_port +
                                    " in use by the following application:\r\n" + path +
                                    "\r\n\r\nCorrect this problem and try again.\r\nClosing Larkspire.");
    return false;
}

bool zk_fz_port_free() { return zk_port_bind_ok("0.0.0.0", ftp_port); }

bool zk_port_bind_ok(const std::string& IP, const std::string& Port)
{
    return plat::ports().sockets->bind_listen_ok(IP, Port);
}

// Reads the system's listener table rather than netstat's output, whose state word is printed
// in the language of Windows and so cannot be matched everywhere.
std::string zk_netstat_port_pid(const std::string& Port)
{
    for (const plat::TcpListener& listener : plat::ports().sockets->ipv4_listeners()) {
        if (std::to_string(listener.local_port) == Port) return std::to_string(listener.pid);
    }
    return "0";
}

std::string zk_process_path(const std::string& PID)
{
    const std::int32_t pid = plat::str_to_int(PID);
    const std::optional<std::string> path = plat::ports().processes->image_path(static_cast<std::uint32_t>(pid));
    if (!path) return unable_to_obtain_path;
    std::string trimmed = plat::trim(*path);
    return trimmed.empty() ? std::string(unable_to_obtain_path) : trimmed;
}

// --- FileZilla process control ----------------------------------------------------------------

bool zk_process_running(const std::string& name)
{
    const std::vector<plat::ProcessEntry> entries = plat::ports().processes->snapshot();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const plat::ProcessEntry& entry) { return entry.exe_name == name; });
}

void zk_kill_processes(const std::string& name)
{
    for (const plat::ProcessEntry& entry : plat::ports().processes->snapshot()) {
        if (entry.exe_name != name) continue;
        // A process we may not end is passed over: the stop's wait then times out and says so.
        (void)plat::ports().processes->terminate(entry.pid, 255);
    }
}

void zk_fz_start()
{
    if (fz_running) return;
    start_program(fz_exe_name, {"-compat", "-start"});
    fz_running = true;
    await_state(fz_exe_name, true, fz_start_safety_time, "Failed to start FileZilla", fz_running);
}

void zk_fz_stop()
{
    if (!fz_running) return;
    zk_kill_processes(fz_exe_name);
    fz_running = false;
    await_state(fz_exe_name, false, fz_stop_safety_time, "Failed to stop FileZilla server", fz_running);
}

void zk_fzi_start()
{
    if (fzi_running) return;
    start_program(fzi_exe_name, {});
    fzi_running = true;
    await_state(fzi_exe_name, true, fzi_start_safety_time, "Failed to start FileZilla Interface", fzi_running);
}

void zk_fzi_stop()
{
    if (!fzi_running) return;
    zk_kill_processes(fzi_exe_name);
    fzi_running = false;
    await_state(fzi_exe_name, false, fzi_stop_safety_time, "Failed to stop FileZilla Interfcae", fzi_running);
}

// --- Server configuration relocation ----------------------------------------------------------

void zk_fz_set_user_home()
{
    const bool www = plat::ports().files->dir_exists(stack_root_folder + "\\www");
    std::string home = "\"";
    home += www ? stack_root_folder + "\\www" : fz_server_folder + "\\fz_root";
    home += '"';

    plat::LineList list = load_xml();
    std::vector<std::string>& lines = list.lines;
    // The account's element where the file has one, else the first line that names the account.
    std::size_t first = lines.size();
    std::size_t end = lines.size();
    if (const std::optional<LineRange> element = account_element(lines, account_name)) {
        first = element->first;
        end = element->end;
    } else {
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& line) { return plat::pos(account_name, line) > 0; });
        first = static_cast<std::size_t>(found - lines.begin());
    }
    for (std::size_t i = first; i < end; ++i) {
        if (plat::pos("Permission Dir=", lines[i]) == 0) continue;
        lines[i] = std::string(16, ' ') + "<Permission Dir=" + home + ">";
        save_xml(list);
        return;
    }
}

void zk_fz_set_ssl_paths()
{
    plat::LineList list = load_xml();
    for (std::string& line : list.lines) {
        if (plat::exec_regexpr(".*SSL.Key.file.*certificate\\.crt.*", line)) {
            line = std::string(8, ' ') + "<Item name=\"SSL Key file\" type=\"string\">" + fz_portable_folder +
                   "\\certificate.crt</Item>";
        }
        if (plat::exec_regexpr(".*SSL.Certificate.file.*certificate\\.crt.*", line)) {
            line = std::string(8, ' ') + "<Item name=\"SSL Certificate file\" type=\"string\">" + fz_portable_folder +
                   "\\certificate.crt</Item>";
        }
    }
    save_xml(list);
}

void zk_fz_relocate_permission_dirs()
{
    const bool www = plat::ports().files->dir_exists(stack_root_folder + "\\www");
    const std::string pattern = www ? "\".*Moorvale" : "\".*fz_root";
    const std::string& folder = www ? stack_root_folder : fz_root_folder;

    plat::LineList list = load_xml();
    for (std::string& line : list.lines) {
        if (plat::pos("Permission Dir=", line) == 0) continue;
        // A path already inside the current folder stays: when the root lies inside a folder
        // named Moorvale, or its own name merely begins with it, the last "Moorvale" is not where
        // the root ends, and moving the path again would grow it at every start.
        if (path_lies_in(line, folder)) continue;
        line = plat::replace_regexpr(pattern, line, "\"" + folder);
    }
    save_xml(list);
}

// --- Account and port changes -----------------------------------------------------------------

void zk_fz_save_changes()
{
    if (fz_running) {
        warn("To change parameters first stop ZileZilla Server");
        return;
    }

    // Without the account in the file its edits are empty and disabled: nothing of theirs is a
    // change, and a password search would only find another account's digest.
    if (user_found) {
        save_block(main->LB_set_user_name->text(), account_name, old_account_name, "Account_Name",
                   [text = main->LB_set_user_name->text()](const std::vector<std::string>& lines) {
                       if (const auto element = account_element(lines, old_account_name)) {
                           return Search{element->first, element->first + 1, user_opening(old_account_name),
                                         user_opening(text)};
                       }
                       return Search{0, SIZE_MAX, old_account_name, text};
                   });
        save_block(main->LB_set_user_password->text(), account_password, old_account_password, "Account_password",
                   [text = main->LB_set_user_password->text()](const std::vector<std::string>& lines) {
                       Search search{0, SIZE_MAX, digest(old_account_password), digest(text)};
                       if (const auto element = account_element(lines, old_account_name)) {
                           search.first = element->first;
                           search.end = element->end;
                       }
                       return search;
                   });
    }
    save_block(main->Ed_port->text(), ftp_port, old_ftp_port, "FTP_port",
               [text = main->Ed_port->text()](const std::vector<std::string>&) {
                   return Search{0, SIZE_MAX, port_item(old_ftp_port), port_item(text)};
               });
}

void zk_write_ini(const std::string& file_name, const std::string& section, const std::string& key,
                  const std::string& value)
{
    plat::IniFile ini(file_name);
    ini.write_string(section, key, value);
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
