#include "main_unit.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "account_elements.h"
#include "application.h"
#include "command_line.h"
#include "convert.h"
#include "ini_file.h"
#include "path_compare.h"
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
bool startup_complete = false;
bool fz_running = false;
bool fzi_running = false;

namespace {

const char* const default_password = "kq_wolf408";
const char* const unable_to_obtain_path = "Unable to obtain path";

// The server configuration is edited as lines of bytes: nothing is decoded or re-encoded, so
// the UTF-8 paths we write and the file's other text stay exactly as they are. The file may
// hold thousands of accounts, of which an edit changes a few lines: the others are written
// back from the text as it was read.
constexpr plat::TextStyle xml_style{.keep_encoding = false, .reasons_in_errors = false};

plat::TextLines load_xml() { return plat::load_text_lines(fz_xml_path, xml_style); }
void save_xml(const plat::TextLines& lines) { plat::save_text_lines(fz_xml_path, lines, xml_style); }

void warn(const std::string& text) { plat::application().message_dialog("Warning", text, plat::DlgType::warning); }

bool runs(const std::vector<plat::ProcessEntry>& processes, const std::string& name)
{
    return std::any_of(processes.begin(), processes.end(),
                       [&](const plat::ProcessEntry& entry) { return entry.exe_name == name; });
}

// --- The account's own element ------------------------------------------------------------

// Where an edit of one account may look in the server configuration's lines. Where the file has
// account elements, only inside that account's own one (and nowhere when it has none), so that
// a name, path or password digest that also occurs in another account is never taken for this
// account's. A file without any account element is searched line by line from the top.
struct AccountScope {
    bool searchable = false;
    std::optional<Span> within;  // nothing: the whole file
};

AccountScope account_scope(const plat::TextLines& lines, const std::string& name)
{
    const std::vector<AccountElement> accounts = account_elements(lines);
    if (accounts.empty()) return {true, std::nullopt};
    if (const AccountElement* own = find_account(accounts, name)) return {true, own->element};
    return {};
}

// Columns [first, last) of line i that the scope covers.
std::pair<std::size_t, std::size_t> scope_columns(const AccountScope& scope, const plat::TextLines& lines,
                                                  std::size_t i)
{
    return scope.within ? scope.within->columns(lines, i) : std::pair<std::size_t, std::size_t>{0, lines[i].size()};
}

// The first line of the scope that holds `old_text` gets every occurrence of it inside the scope
// replaced by `new_text`; false when no line holds it.
bool replace_in_first_line(plat::TextLines& lines, const AccountScope& scope, const std::string& old_text,
                           const std::string& new_text)
{
    if (!scope.searchable) return false;
    const std::size_t first_line = scope.within ? scope.within->begin.line : 0;
    for (std::size_t i = first_line; i < lines.size(); ++i) {
        if (scope.within && i > scope.within->end.line) break;
        const auto [first, last] = scope_columns(scope, lines, i);
        const std::string_view line = lines[i];
        if (plat::pos(old_text, line.substr(first, last - first)) == 0) continue;
        const std::string part(line.substr(first, last - first));
        lines.set(i, std::string(line.substr(0, first)) + plat::replace_all(part, old_text, new_text) +
                         std::string(line.substr(last)));
        return true;
    }
    return false;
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

// One value: when the edit differs from the last saved value, `edit` changes the line that holds
// the old value; only when it found one are the file, the pair of values and zk_fz.ini updated,
// in that order.
void save_block(const std::string& text, std::string& current, std::string& last_saved, const char* key,
                const std::function<bool(plat::TextLines&)>& edit)
{
    if (text == last_saved) return;
    plat::TextLines xml = load_xml();
    if (!edit(xml)) return;
    save_xml(xml);
    current = text;
    last_saved = current;
    zk_write_ini(zk_fz_ini_path, "FTP", key, current);
}

std::string port_item(const std::string& port)
{
    return "<Item name=\"Serverports\" type=\"string\">" + port + "</Item>";
}

std::string digest(const std::string& text) { return plat::ports().digest->md5_hex(text); }

// The account's Name value becomes `name`. In a file without account elements the first line
// that holds the old name has every occurrence of it replaced.
bool rename_account(plat::TextLines& lines, const std::string& name)
{
    const std::vector<AccountElement> accounts = account_elements(lines);
    if (accounts.empty()) return replace_in_first_line(lines, {true, std::nullopt}, old_account_name, name);
    const AccountElement* own = find_account(accounts, old_account_name);
    if (own == nullptr) return false;
    const Span& value = *own->name_value;
    std::string line(lines[value.begin.line]);
    line.replace(value.begin.column, value.end.column - value.begin.column, "\"" + name + "\"");
    lines.set(value.begin.line, std::move(line));
    return true;
}

// A port as the server and the port check take it: a number from 1 to 65535, written without
// leading zeros (the listener table is searched by the port's decimal text).
bool valid_port(const std::string& port)
{
    if (port.empty() || port.size() > 5 || port[0] == '0') return false;
    if (port.find_first_not_of("0123456789") != std::string::npos) return false;
    return std::stoi(port) <= 65535;
}

bool has_control_character(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

const char* const nothing_saved = "\r\nNothing has been saved.";

// Why the edits cannot be saved as they stand, or nothing. Only values that would be written are
// looked at.
std::string save_refusal(bool account_blocks, const std::string& name, const std::string& password,
                         const std::string& port)
{
    if (account_blocks && name != old_account_name) {
        if (name.empty()) return std::string("The user name cannot be empty.") + nothing_saved;
        // The server's configuration would no longer be well-formed markup, or would read the
        // name back otherwise (line breaks and tabs in a value read as blanks).
        if (name.find_first_of("&<>\"") != std::string::npos || has_control_character(name)) {
            return "The user name\r\n\r\n" + name +
                   "\r\n\r\nholds a character that the FTP server's configuration cannot take "
                   "(& < > \" or a control character)." +
                   nothing_saved;
        }
        // Two accounts of one name: at the next start the first of them would be taken for this one.
        const std::vector<AccountElement> accounts = account_elements(load_xml());
        const AccountElement* own = find_account(accounts, old_account_name);
        const AccountElement* named = find_account(accounts, name);
        if (named != nullptr && named != own) {
            return "The user name\r\n\r\n" + name + "\r\n\r\nbelongs to another account of the FTP server." +
                   nothing_saved;
        }
    }
    if (account_blocks && password != old_account_password && password.find_first_of("\r\n") != std::string::npos) {
        return std::string("The user password holds a line break, which zk_fz.ini cannot keep.") + nothing_saved;
    }
    if (port != old_ftp_port && !valid_port(port)) {
        return "The port\r\n\r\n" + port + "\r\n\r\nis not a number from 1 to 65535." + nothing_saved;
    }
    return {};
}

// zk_fz.ini's reader drops blanks and control characters at both ends of a value and one pair of
// like quotes around it; a value it would change that way is written inside one more pair of
// double quotes, which the reader takes off again.
std::string ini_value(const std::string& value)
{
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (!quoted && plat::trim(value) == value) return value;
    return "\"" + value + "\"";
}

// --- Relocation -------------------------------------------------------------------------------

const std::string permission_dir = "Permission Dir=";

bool blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Points the Permission tag whose "Permission Dir=" stands at `at` to the home folder (given
// with its quotes), writing the whole line in the form the stack ships: 16 blanks and the tag.
// Inside an account's element that form is written only where the tag stands alone on its line;
// elsewhere only the quoted folder changes, so that whatever shares the line stays. False, and
// nothing changed, when the tag there holds no quoted folder.
bool set_permission_dir(std::string& line, std::size_t at, const std::string& home, bool confined)
{
    const std::string whole_line = std::string(16, ' ') + "<" + permission_dir + home + ">";
    if (!confined) {
        line = whole_line;
        return true;
    }
    const std::size_t value = at + permission_dir.size();
    if (value >= line.size() || (line[value] != '"' && line[value] != '\'')) return false;
    const std::size_t close = line.find(line[value], value + 1);
    if (close == std::string::npos) return false;
    const std::size_t end = line.find('>', close + 1);
    const bool alone = at > 0 && line[at - 1] == '<' && blank(line.substr(0, at - 1)) && end != std::string::npos &&
                       blank(line.substr(close + 1, end - close - 1)) && blank(line.substr(end + 1));
    if (alone) {
        line = whole_line;
    } else {
        line.replace(value, close + 1 - value, home);
    }
    return true;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A folder as the server's configuration must hold it: "&" may stand in a Windows folder name
// but not bare in markup (the other characters markup reserves cannot stand in a path).
std::string in_markup(const std::string& folder) { return plat::replace_all(folder, "&", "&amp;"); }

// Whether the permission path of the line (after its first double quote) already lies in
// `folder` and needs no move. Folders are compared as Windows compares them.
//
// The move takes the last `marker` of a line to end the old root. A path inside the folder with
// no `marker` after the folder would grow by the rest of the folder at every start, so it stays.
// Where the folder is not itself named `marker` (a drive root, or a root named otherwise), a
// path inside it may still hold an old root of that name: a stack moved from E:\old\Moorvale to
// the root of drive E leaves such paths. A path with a folder named exactly `marker` after the
// current folder is moved.
bool already_relocated(std::string_view line, const std::string& folder, const std::string& marker)
{
    const std::size_t quote = line.find('"');
    if (quote == std::string_view::npos || folder.empty()) return false;
    const std::optional<std::size_t> length = spelled_prefix(line, quote + 1, folder);
    if (!length) return false;
    const std::size_t after = quote + 1 + *length;
    if (after < line.size() && !is_separator(line[after]) && line[after] != '"') return false;
    if (line.find(marker, after) == std::string_view::npos) return true;

    const std::size_t name_start = folder.find_last_of("\\/:") + 1;
    if (same_path(folder.substr(name_start), marker)) return true;
    for (std::size_t at = line.find(marker, after); at != std::string_view::npos; at = line.find(marker, at + 1)) {
        const std::size_t end = at + marker.size();
        if (is_separator(line[at - 1]) && (end == line.size() || is_separator(line[end]) || line[end] == '"')) {
            return false;
        }
    }
    return true;
}

// The line with the stretch from its first double quote to the end of the last `marker` after
// that quote replaced by a quote and `folder`; nothing when no `marker` follows the first quote.
// This is what replacing every match of the pattern `".*marker` does: the leftmost match begins
// at the first quote, its greedy run ends with the last marker, and no second match can follow.
// Two plain searches find it, where running the pattern would walk the line byte by byte.
std::optional<std::string> moved_path(std::string_view line, const std::string& marker, const std::string& folder)
{
    const std::size_t quote = line.find('"');
    const std::size_t last = line.rfind(marker);
    if (quote == std::string_view::npos || last == std::string_view::npos || last <= quote) return std::nullopt;
    return std::string(line.substr(0, quote)) + "\"" + folder + std::string(line.substr(last + marker.size()));
}

}  // namespace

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
    // The path as the server's loader keeps it, compared as Windows compares paths: a stack
    // started as d:\... has its own server's path in that spelling.
    if (same_path(path, fz_exe_path)) return true;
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

bool zk_process_running(const std::string& name) { return runs(plat::ports().processes->snapshot(), name); }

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

void zk_fz_set_user_home(plat::TextLines& xml)
{
    const bool www = plat::ports().files->dir_exists(stack_root_folder + "\\www");
    const std::string home =
        "\"" + in_markup(www ? stack_root_folder + "\\www" : fz_server_folder + "\\fz_root") + "\"";

    const AccountScope scope = account_scope(xml, account_name);
    if (!scope.searchable) return;
    // In a file without account elements: from the first line that names the account on.
    std::size_t i = scope.within ? scope.within->begin.line : 0;
    if (!scope.within) {
        while (i < xml.size() && plat::pos(account_name, xml[i]) == 0) ++i;
    }
    for (; i < xml.size(); ++i) {
        if (scope.within && i > scope.within->end.line) return;
        const auto [first, last] = scope_columns(scope, xml, i);
        const std::size_t at = xml[i].find(permission_dir, first);
        if (at == std::string_view::npos || at + permission_dir.size() > last) continue;
        std::string line(xml[i]);
        if (set_permission_dir(line, at, home, scope.within.has_value())) xml.set(i, std::move(line));
        return;
    }
}

void zk_fz_set_ssl_paths(plat::TextLines& xml)
{
    const std::string folder = in_markup(fz_portable_folder);
    const std::string key_item =
        std::string(8, ' ') + "<Item name=\"SSL Key file\" type=\"string\">" + folder + "\\certificate.crt</Item>";
    const std::string certificate_item = std::string(8, ' ') + "<Item name=\"SSL Certificate file\" type=\"string\">" +
                                         folder + "\\certificate.crt</Item>";
    for (std::size_t i = 0; i < xml.size(); ++i) {
        // Both patterns need the file's name: the many lines without it are passed over cheaply.
        if (xml[i].find("certificate.crt") == std::string_view::npos) continue;
        if (plat::exec_regexpr(".*SSL.Key.file.*certificate\\.crt.*", xml[i])) xml.set(i, key_item);
        // The line as it now stands.
        if (plat::exec_regexpr(".*SSL.Certificate.file.*certificate\\.crt.*", xml[i])) xml.set(i, certificate_item);
    }
}

void zk_fz_relocate_permission_dirs(plat::TextLines& xml)
{
    const bool www = plat::ports().files->dir_exists(stack_root_folder + "\\www");
    const std::string marker = www ? "Moorvale" : "fz_root";
    const std::string folder = in_markup(www ? stack_root_folder : fz_root_folder);
    for (std::size_t i = 0; i < xml.size(); ++i) {
        const std::string_view line = xml[i];
        if (plat::pos(permission_dir, line) == 0) continue;
        if (already_relocated(line, folder, marker)) continue;
        if (std::optional<std::string> moved = moved_path(line, marker, folder)) xml.set(i, std::move(*moved));
    }
}

// --- Account and port changes -----------------------------------------------------------------

void zk_fz_save_changes()
{
    if (fz_running) {
        warn("To change parameters first stop ZileZilla Server");
        return;
    }

    const std::string name = main->LB_set_user_name->text();
    const std::string password = main->LB_set_user_password->text();
    const std::string port = main->Ed_port->text();
    // The account edits show the account only when start-up ran to its end and found it in the
    // file. Otherwise they are empty, disabled or never filled: nothing in them is a change, and a
    // password search would only find another account's digest.
    const bool account_blocks = user_found && startup_complete;
    if (const std::string refusal = save_refusal(account_blocks, name, password, port); !refusal.empty()) {
        warn(refusal);
        return;
    }

    if (account_blocks) {
        save_block(name, account_name, old_account_name, "Account_Name",
                   [&](plat::TextLines& lines) { return rename_account(lines, name); });
        save_block(password, account_password, old_account_password, "Account_password", [&](plat::TextLines& lines) {
            return replace_in_first_line(lines, account_scope(lines, old_account_name), digest(old_account_password),
                                         digest(password));
        });
    }
    save_block(port, ftp_port, old_ftp_port, "FTP_port", [&](plat::TextLines& lines) {
        return replace_in_first_line(lines, {true, std::nullopt}, port_item(old_ftp_port), port_item(port));
    });
}

void zk_write_ini(const std::string& file_name, const std::string& section, const std::string& key,
                  const std::string& value)
{
    plat::IniFile ini(file_name);
    ini.write_string(section, key, ini_value(value));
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
