#include "service_functions.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "application.h"
#include "command_line.h"
#include "errors.h"
#include "ini_file.h"
#include "main_form.h"
#include "ports.h"
#include "regexpr.h"
#include "strutils.h"
#include "text_file.h"
#include "widgets.h"

std::string root_folder;
std::string zk_rootf;
std::string core_folder;
std::string home_folder;
std::string service_back_folder;
std::string apache_folder;
std::string apache_bin_folder;
std::string mysql_folder;
std::string mysql_bin_folder;
std::string php70_folder;
std::string php71_folder;
std::string php72_folder;
std::string php73_folder;
std::string php74_folder;
std::string php80_folder;
std::string php81_folder;
std::string php82_folder;
std::string zk_config_ini;
std::string zk_user_ini;
std::string zk_opt_ini;

std::string apache_exe_name;
std::string mysql_exe_name;

std::string mysql_service_name;
std::string apache_service_name;
std::string mysql_defaults_file;
std::string php_select;
std::string php_ini_select;
std::string ap_port;
std::string ap_ssl_port;
std::string zk_servername;
std::string zk_rootf_www;
std::string zk_rootf_ssl;
std::string db_server_text;

TStringList config_file_list;
TStringList back_file_list;

namespace {

plat::FileSystem& files() { return *plat::ports().files; }

void show_message(const std::string& text) { plat::application().message_box(text); }

// Halvorn's INI files and configuration files report the system's reason in their errors.
constexpr bool reasons_in_errors = true;
const plat::TextStyle config_text_style{.keep_encoding = true, .reasons_in_errors = true};

bool has_control_character(const std::string& value)
{
    return std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A value as a message box can show it: a control character would cut the text short or break it.
std::string visible(std::string value)
{
    for (char& c : value) {
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    return value;
}

// A back-up copy is made under this name beside its final one; the name is free of every entry
// of both lists (the start-up makes sure of it).
std::string copying_name(const std::string& back) { return back + ".copying"; }

// Every value of the start-up is empty until the start-up sets it, also when the start-up runs
// again in the same process (the tests start the program many times).
void clear_globals()
{
    for (std::string* value : {&root_folder,         &zk_rootf,       &core_folder,        &home_folder,
                               &service_back_folder, &apache_folder,  &apache_bin_folder,  &mysql_folder,
                               &mysql_bin_folder,    &php70_folder,   &php71_folder,       &php72_folder,
                               &php73_folder,        &php74_folder,   &php80_folder,       &php81_folder,
                               &php82_folder,        &zk_config_ini,  &zk_user_ini,        &zk_opt_ini,
                               &apache_exe_name,     &mysql_exe_name, &mysql_service_name, &apache_service_name,
                               &mysql_defaults_file, &php_select,     &php_ini_select,     &ap_port,
                               &ap_ssl_port,         &zk_servername,  &zk_rootf_www,       &zk_rootf_ssl,
                               &db_server_text}) {
        value->clear();
    }
}

std::string find_server_exe(const std::string& folder, const std::string& default_name, const std::string& pattern)
{
    std::string result = default_name;
    for (const std::string& path : files().find_exe_files(folder)) {
        const std::string name = plat::extract_file_name(path);
        if (plat::exec_regexpr(pattern, name)) {
            result = name;
            break;
        }
    }
    return result;
}

// A file name as Windows takes it for comparison: trailing dots and blanks dropped (Windows
// drops them), ASCII letters in lower case.
std::string name_key(std::string name)
{
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// Why the file lists cannot be used safely, as the message shown; empty when they can.
std::string unusable_file_lists()
{
    // PHP_INI_SELECT names a file in the PHP folder. A path would point the elevated rewrite
    // outside the stack's lists, or make a configuration file and its back-up copy one file.
    if (php_ini_select.find_first_of("\\/:") != std::string::npos || has_control_character(php_ini_select) ||
        name_key(php_ini_select).empty()) {
        return "PHP_INI_SELECT in " + zk_user_ini + " must name a file in the PHP folder, not:\r\n\r\n" +
               visible(php_ini_select) + "\r\n\r\nApplication will now terminate.";
    }
    // Two entries of one back-up name would put one file's text into the other at the restore;
    // a back-up name equal to another entry's temporary copy would be deleted as a leftover.
    for (std::size_t i = 0; i < back_file_list.size(); ++i) {
        for (std::size_t j = 0; j < back_file_list.size(); ++j) {
            const std::string mine = name_key(back_file_list[i]);
            if (i != j && (mine == name_key(back_file_list[j]) || mine == name_key(copying_name(back_file_list[j])))) {
                return "These configuration files would share one back-up copy in " + service_back_folder +
                       ":\r\n\r\n" + config_file_list[std::min(i, j)] + "\r\n" + config_file_list[std::max(i, j)] +
                       "\r\n\r\nApplication will now terminate.";
            }
        }
    }
    return {};
}

void php_check()
{
    const std::pair<const std::string*, const char*> pairs[] = {
        {&php70_folder, "php70"}, {&php71_folder, "php71"}, {&php72_folder, "php72"}, {&php73_folder, "php73"},
        {&php74_folder, "php74"}, {&php80_folder, "php80"}, {&php81_folder, "php81"}, {&php82_folder, "php82"},
    };
    for (const auto& [folder, name] : pairs) {
        if (files().dir_exists(*folder) && php_select == name) return;
    }
    php_select = "None";
}

}  // namespace

void zk_init_globals()
{
    clear_globals();
    config_file_list.clear();
    back_file_list.clear();

    root_folder = plat::extract_file_path(plat::ports().system->program_file_path());
    if (!root_folder.empty()) root_folder.pop_back();
    zk_rootf = plat::replace_all(root_folder, "\\", "/");

    core_folder = root_folder + "\\core";
    home_folder = root_folder + "\\home";
    service_back_folder = root_folder + "\\core\\service_back";
    apache_folder = root_folder + "\\core\\apache2";
    apache_bin_folder = root_folder + "\\core\\apache2\\bin";
    mysql_folder = root_folder + "\\core\\mysql";
    mysql_bin_folder = root_folder + "\\core\\mysql\\bin";
    php70_folder = root_folder + "\\core\\php70";
    php71_folder = root_folder + "\\core\\php71";
    php72_folder = root_folder + "\\core\\php72";
    php73_folder = root_folder + "\\core\\php73";
    php74_folder = root_folder + "\\core\\php74";
    php80_folder = root_folder + "\\core\\php80";
    php81_folder = root_folder + "\\core\\php81";
    php82_folder = root_folder + "\\core\\php82";

    zk_config_ini = home_folder + "\\zk_config\\zk_config.ini";
    zk_user_ini = home_folder + "\\zk_config\\zk_user.ini";
    zk_opt_ini = mysql_folder + "\\zk_opt.ini";

    apache_exe_name = zk_get_apache_exe();
    mysql_exe_name = zk_get_mysql_exe();

    std::string app_number;
    {
        const plat::IniFile ini(zk_config_ini, reasons_in_errors);
        app_number = ini.read_string("APP", "AppNumber", "1");
        mysql_service_name = ini.read_string("SERVICE", "MySQLServiceName", "zk_mysql");
        apache_service_name = ini.read_string("SERVICE", "ApacheServiceName", "zk_apache");
        mysql_defaults_file = ini.read_string("MYSQL", "defaults-file", mysql_folder + "\\my.ini");
    }
    mysql_service_name += "_" + app_number;
    apache_service_name += "_" + app_number;

    {
        const plat::IniFile ini(zk_user_ini, reasons_in_errors);
        php_select = ini.read_string("USER", "PHP_SELECT", "php82");
        php_ini_select = ini.read_string("USER", "PHP_INI_SELECT", "php_production.ini");
        ap_port = ini.read_string("USER", "AP_PORT", "80");
        ap_ssl_port = ini.read_string("USER", "AP_SSL_PORT", "443");
        zk_servername = ini.read_string("USER", "ZK_SERVERNAME", "localhost");
        zk_rootf_www = ini.read_string("USER", "ZK_ROOTF_WWW", zk_rootf + "/www");
        zk_rootf_ssl = ini.read_string("USER", "ZK_ROOTF_SSL", zk_rootf + "/ssl");
        php_check();
        zk_rootf_www = RelToAbsDir(zk_rootf, zk_rootf_www);
        zk_rootf_ssl = RelToAbsDir(zk_rootf, zk_rootf_ssl);
    }

    {
        const plat::IniFile ini(zk_opt_ini, reasons_in_errors);
        db_server_text = ini.read_string("USER", "text", "MySQL");
    }

    // Entry i of the back-up list is the copy of entry i of the configuration list.
    const std::string conf = apache_folder + "\\conf\\";
    const std::string back = service_back_folder + "\\";
    config_file_list = {conf + "httpd.conf"};
    back_file_list = {back + "httpd.conf"};
    for (const char* name :
         {"httpd-autoindex.conf", "httpd-dav.conf", "httpd-manual.conf", "httpd-multilang-errordoc.conf",
          "httpd-sni.conf", "httpd-ssl.conf", "httpd-userdir.conf", "httpd-vhosts.conf"}) {
        config_file_list.push_back(conf + "extra\\" + name);
        back_file_list.push_back(back + name);
    }
    if (php_select != "None") {
        const std::string php_folder = core_folder + "\\" + php_select + "\\";
        config_file_list.push_back(php_folder + php_ini_select);
        config_file_list.push_back(php_folder + "php-cli.ini");
        config_file_list.push_back(conf + "extra_zk\\" + php_select + ".conf");
        back_file_list.push_back(back + php_ini_select);
        back_file_list.push_back(back + "php-cli.ini");
        back_file_list.push_back(back + php_select + ".conf");
    }

    // Refused like any setting the program cannot work with: nothing is copied or rewritten.
    if (const std::string refusal = unusable_file_lists(); !refusal.empty()) {
        config_file_list.clear();
        back_file_list.clear();
        show_message(refusal);
        plat::application().terminate();
    }
}

std::string zk_get_apache_exe()
{
    return find_server_exe(apache_bin_folder, "httpd_z.exe", "^httpd_[\\d|\\w]+\\.exe$");
}

std::string zk_get_mysql_exe()
{
    return find_server_exe(mysql_bin_folder, "mysqld_z.exe", "^mysqld_[\\d|\\w]+\\.exe$");
}

std::string RelToAbsDir(const std::string& BaseDirIn, const std::string& DirIn)
{
    const std::string base = plat::replace_all(BaseDirIn, "\\", "/");
    std::string folder = plat::replace_all(DirIn, "\\", "/");
    std::string result = folder;

    if (folder.starts_with("./")) {
        folder = base + folder.substr(1);
        result = folder;
    }

    if (folder.starts_with("..")) {
        std::vector<std::string> components;
        if (!base.empty()) {
            std::size_t start = 0;
            for (std::size_t slash = base.find('/'); slash != std::string::npos; slash = base.find('/', start)) {
                components.push_back(base.substr(start, slash - start));
                start = slash + 1;
            }
            components.push_back(base.substr(start));
        }
        while (folder.starts_with("..")) {
            // A base with nothing left to give up (an empty one, or a drive alone after its
            // first step) ends the walk; the folder keeps the steps it still holds.
            if (components.empty()) break;
            const std::size_t step = folder.find("../");
            if (step != std::string::npos) folder.erase(step, 3);
            components.pop_back();
            if (components.size() == 1) break;
        }
        result.clear();
        for (const std::string& component : components) result += component + "/";
        result += folder;
    }
    return result;
}

bool zk_service_installed(const std::string& name) { return plat::ports().services->service_exists(name); }

bool zk_service_running(const std::string& name) { return plat::ports().services->service_running(name); }

namespace {

struct ServiceGroup {
    const std::string& folder;
    const std::string& service_name;
    plat::Control* group;
    plat::Control* install_button;
    plat::Control* install_indicator;
    plat::Control* start_button;
    plat::Control* start_indicator;
    std::string name_caption;
    const char* missing_caption;
};

void draw_row(const ServiceGroup& g, bool install_enabled, const char* install_caption, plat::Color install_color,
              bool start_enabled, const char* start_caption, plat::Color start_color)
{
    g.install_button->set_enabled(install_enabled);
    g.install_button->set_caption(install_caption);
    g.install_indicator->set_color(install_color);
    g.start_button->set_enabled(start_enabled);
    g.start_button->set_caption(start_caption);
    g.start_indicator->set_color(start_color);
}

void refresh_group(const ServiceGroup& g)
{
    if (files().dir_exists(g.folder)) {
        g.group->set_caption(g.name_caption);
        if (zk_service_installed(g.service_name)) {
            draw_row(g, true, "Uninstall service", plat::clLime, true, "Run service", plat::clRed);
            if (zk_service_running(g.service_name)) {
                draw_row(g, false, "Uninstall service", plat::clLime, true, "Stop service", plat::clLime);
            }
        } else {
            draw_row(g, true, "Install service", plat::clRed, false, "Run service", plat::clRed);
        }
    } else {
        g.group->set_caption(g.missing_caption);
        g.install_button->set_enabled(false);
        g.start_button->set_enabled(false);
        g.install_indicator->set_color(plat::clGray);
        g.start_indicator->set_color(plat::clGray);
    }
}

}  // namespace

void zk_refresh_service_panel()
{
    refresh_group({apache_folder, apache_service_name, Main->GB_apache, Main->Btn_apache_install_uninstall,
                   Main->P_apache_install_indicator, Main->Btn_apache_start_stop, Main->P_apache_start_indicator,
                   "Apache Service name:  " + apache_service_name, "Apache server NOT installed"});
    refresh_group({mysql_folder, mysql_service_name, Main->GB_mysql, Main->Btn_mysql_install_uninstall,
                   Main->P_mysql_install_indicator, Main->Btn_mysql_start_stop, Main->P_mysql_start_indicator,
                   db_server_text + " Service name:  " + mysql_service_name, "MySQL or MariaDB server NOT installed"});
    const bool test_blocked = files().dir_exists(service_back_folder) && files().dir_exists(apache_folder);
    Main->Btn_apache_service_test->set_enabled(!test_blocked);
}

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string apache_program() { return apache_bin_folder + "\\" + apache_exe_name; }

// The Apache program's parameters for one action on the stack's service.
std::vector<std::string> apache_parameters(const char* action)
{
    return {"-k", action, "-n", quoted(apache_service_name)};
}

std::string mysql_program() { return mysql_bin_folder + "\\" + mysql_exe_name; }

// Named by its full path, so that no program of the same name in the stack's or the current
// folder is started in its place.
std::string system_program(const char* file_name) { return plat::ports().system->system_folder() + "\\" + file_name; }

// A value that a command hands to its program: what it is, for the message, and the value.
struct CommandValue {
    const char* what;
    std::string value;
};

std::vector<CommandValue> apache_values()
{
    return {{"Apache program path", apache_program()}, {"Apache service name", apache_service_name}};
}

// A double quote in a value would end the quoting that the value stands in and let the rest of
// it pass as parameters of their own (another service's name, another action); a control
// character would cut the command line short. Halvorn runs elevated, and the stack's INI files
// are usually writable by anyone who uses the stack.
std::string unsafe_value_refusal(const std::string& cannot, const std::vector<CommandValue>& values)
{
    for (const auto& [what, value] : values) {
        if (value.find('"') != std::string::npos || has_control_character(value)) {
            return cannot + ": the " + what + "\r\n\r\n" + visible(value) +
                   "\r\n\r\nholds a double quote or a control character.\r\nNothing has been changed.";
        }
    }
    return {};
}

// Starts the command without a console and without waiting, then checks the service state once
// a second, at most 61 times, and shows the failure text when it never holds. A command that
// cannot be run safely shows why and runs nothing.
void run_service_command(const std::string& refusal, const std::string& program, std::vector<std::string> parameters,
                         const std::function<bool()>& done, const char* failure_text, std::uint32_t pause_ms = 0)
{
    if (!refusal.empty()) {
        show_message(refusal);
        return;
    }
    {
        plat::Process process;
        process.executable = program;
        process.parameters = std::move(parameters);
        process.options.no_console = plat::NoConsole::no_window;
        process.execute();
    }
    plat::Clock& clock = *plat::ports().clock;
    if (pause_ms > 0) clock.sleep_ms(pause_ms);
    std::int32_t failed_checks = 0;
    while (true) {
        if (done()) return;
        clock.sleep_ms(1000);
        ++failed_checks;
        if (failed_checks > 60) break;
    }
    show_message(failure_text);
}

std::string cannot_text(const char* server, ServiceAction action)
{
    const char* const done[] = {"installed", "removed", "started", "stopped"};
    return std::string("The ") + server + " service cannot be " + done[static_cast<int>(action)];
}

}  // namespace

std::string zk_apache_command_refusal(ServiceAction action)
{
    return unsafe_value_refusal(cannot_text("Apache", action), apache_values());
}

std::string zk_mysql_command_refusal(ServiceAction action)
{
    // Only what stands on the action's command line: sc.exe is named by the system folder.
    std::vector<CommandValue> values;
    if (action == ServiceAction::install || action == ServiceAction::uninstall) {
        values.push_back({"MySQL program path", mysql_program()});
    }
    values.push_back({"MySQL service name", mysql_service_name});
    if (action == ServiceAction::install) values.push_back({"MySQL option file", mysql_defaults_file});
    return unsafe_value_refusal(cannot_text("MySQL", action), values);
}

void zk_install_apache_service()
{
    run_service_command(
        zk_apache_command_refusal(ServiceAction::install), apache_program(), apache_parameters("install"),
        [] { return zk_service_installed(apache_service_name); }, "Failed to Install Apache as a service");
}

void zk_uninstall_apache_service()
{
    run_service_command(
        zk_apache_command_refusal(ServiceAction::uninstall), apache_program(), apache_parameters("uninstall"),
        [] { return !zk_service_installed(apache_service_name); }, "Failed to Uninstall Apache service");
}

void zk_start_apache_service()
{
    run_service_command(
        zk_apache_command_refusal(ServiceAction::start), apache_program(), apache_parameters("start"),
        [] { return zk_service_running(apache_service_name); }, "Failed to start Apache service", 2000);
}

void zk_stop_apache_service()
{
    run_service_command(
        zk_apache_command_refusal(ServiceAction::stop), apache_program(), apache_parameters("stop"),
        [] { return !zk_service_running(apache_service_name); }, "Failed to stop Apache service");
}

void zk_install_mysql_service()
{
    run_service_command(
        zk_mysql_command_refusal(ServiceAction::install), mysql_program(),
        {"--install", quoted(mysql_service_name), "--defaults-file=" + quoted(mysql_defaults_file)},
        [] { return zk_service_installed(mysql_service_name); }, " Failed to Install MYSQL as a service");
}

void zk_uninstall_mysql_service()
{
    run_service_command(
        zk_mysql_command_refusal(ServiceAction::uninstall), mysql_program(), {"--remove", quoted(mysql_service_name)},
        [] { return !zk_service_installed(mysql_service_name); }, "Failed to Uninstall MySQL service");
}

void zk_start_mysql_service()
{
    run_service_command(
        zk_mysql_command_refusal(ServiceAction::start), system_program("sc.exe"), {"start", quoted(mysql_service_name)},
        [] { return zk_service_running(mysql_service_name); }, "Failed to start MySQL service");
}

void zk_stop_mysql_service()
{
    run_service_command(
        zk_mysql_command_refusal(ServiceAction::stop), system_program("sc.exe"), {"stop", quoted(mysql_service_name)},
        [] { return !zk_service_running(mysql_service_name); }, "Failed to stop MySQL service");
}

namespace {

// A message box text: the heading, an empty line, one path per line, an empty line, the request.
std::string path_list_message(const char* heading, const std::string& paths, const std::string& closing)
{
    return std::string(heading) + "\r\n\r\n" + paths + "\r\n" + closing + "\r\n";
}

// A copy holds the same bytes as its source; a copy or source that cannot be read proves nothing.
bool same_bytes(const std::string& copy, const std::string& source)
{
    if (!files().file_exists(copy)) return false;
    try {
        return files().read_file(copy) == files().read_file(source);
    } catch (const plat::EFOpenError&) {
        return false;
    }
}

}  // namespace

bool zk_config_files_exist()
{
    bool result = true;
    std::string missing;
    for (const std::string& path : config_file_list) {
        if (!files().file_exists(path)) {
            result = false;
            missing += path + "\r\n";
        }
    }
    if (!result) {
        show_message(path_list_message("The following configuration files were not found:", missing,
                                       "Please resolve this issue and try again."));
    }
    return result;
}

namespace {

// Makes the back-up copy of entry i. It stands under its final name only once it holds every
// byte of its source: it is made under the temporary name, read back, then renamed, which never
// replaces a file of the final name. A copy that fails leaves nothing behind.
bool make_copy(std::size_t i)
{
    const std::string temp = copying_name(back_file_list[i]);
    if (files().copy_file(config_file_list[i], temp) && same_bytes(temp, config_file_list[i]) &&
        files().rename_file(temp, back_file_list[i])) {
        return true;
    }
    if (files().file_exists(temp)) files().delete_file(temp);
    return false;
}

// The back-up folder is made when it is missing, and every copy in it. An existing folder holds
// the copies of an earlier back-up, made while the configuration files were in their stack form:
// no copy in it is ever replaced. One left incomplete (a back-up that failed part-way, a
// deletion that stopped) only gets its missing copies, so that no configuration file is
// rewritten without a copy to restore it from. Answers the entries still without a copy, or
// nothing when the folder cannot be made.
std::optional<std::vector<std::size_t>> back_up()
{
    const bool folder_existed = files().dir_exists(service_back_folder);
    if (!folder_existed && !files().force_directories(service_back_folder)) return std::nullopt;
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < config_file_list.size(); ++i) {
        // Left by a program that was ended while it copied.
        const std::string temp = copying_name(back_file_list[i]);
        if (files().file_exists(temp)) files().delete_file(temp);
        if (folder_existed && files().file_exists(back_file_list[i])) continue;
        if (!make_copy(i)) missing.push_back(i);
    }
    return missing;
}

}  // namespace

bool zk_backup_config_files()
{
    const auto missing = back_up();
    if (!missing) {
        show_message("Failed to create configuration back-up folder");
        return false;
    }
    if (missing->empty()) return true;
    std::string paths;
    for (std::size_t i : *missing) paths += back_file_list[i] + "\r\n";
    show_message(path_list_message("The following back-up files were not found:", paths,
                                   "Please resolve this issue and try again."));
    return false;
}

std::string zk_complete_config_backup()
{
    const auto missing = back_up();
    if (!missing)
        return path_list_message("The back-up folder could not be made:", service_back_folder + "\r\n",
                                 "No configuration file was restored.");
    if (missing->empty()) return {};
    std::string paths;
    for (std::size_t i : *missing) paths += config_file_list[i] + "\r\n";
    return path_list_message("The following configuration files were not restored:", paths,
                             "Their copies are missing from the back-up folder " + service_back_folder +
                                 " and could not be made now, so they stay as they are.");
}

namespace {

const std::pair<const char*, const std::string*> variable_table[] = {
    {"${ZK_ROOTF}", &zk_rootf},
    {"${HOME}", &root_folder},
    {"${SRVROOT}", &apache_folder},
    {"${AP_PORT}", &ap_port},
    {"${AP_SSL_PORT}", &ap_ssl_port},
    {"${PHP_SELECT}", &php_select},
    {"${PHP_INI_SELECT}", &php_ini_select},
    {"${ZK_SERVERNAME}", &zk_servername},
    {"${ZK_ROOTF_WWW}", &zk_rootf_www},
    {"${ZK_ROOTF_SSL}", &zk_rootf_ssl},
};

// Replaces in a line every occurrence of each text by its value, one text after the other: a
// value that holds a later text is replaced again by that later pass, one that holds an earlier
// text stays as written. Every text begins with `marker`, so only the places where the marker
// stands are compared; a line without it has nothing to replace.
class LinePasses {
public:
    LinePasses(std::string marker, std::vector<std::pair<std::string, std::string>> passes)
        : marker_(std::move(marker)), passes_(std::move(passes))
    {
    }

    const std::string& marker() const { return marker_; }

    // The line's new text, in `changed`.
    bool operator()(std::string_view line, std::string& changed)
    {
        changed.assign(line);
        find_markers(changed);
        for (const auto& [find, value] : passes_) {
            // Left to right, an occurrence overlapping the one before it is not one.
            std::size_t copied = 0;
            bool found = false;
            scratch_.clear();
            for (const std::size_t at : at_) {
                if (at < copied || changed.compare(at, find.size(), find) != 0) continue;
                scratch_.append(changed, copied, at - copied);
                scratch_ += value;
                copied = at + find.size();
                found = true;
            }
            if (!found) continue;
            scratch_.append(changed, copied);
            changed.swap(scratch_);
            find_markers(changed);
        }
        return true;
    }

private:
    void find_markers(const std::string& text)
    {
        at_.clear();
        for (std::size_t at = text.find(marker_); at != std::string::npos; at = text.find(marker_, at + 1)) {
            at_.push_back(at);
        }
    }

    std::string marker_;
    std::vector<std::pair<std::string, std::string>> passes_;
    std::vector<std::size_t> at_;  // where the marker stands in the line as it now is
    std::string scratch_;
};

}  // namespace

void zk_replace_config_variables()
{
    // The ten passes of a file are done on its text in memory and the file is replaced once, so
    // that a failure never leaves a file with only some of its variables replaced. A line's
    // result does not depend on the other lines, so each line takes the ten passes in turn while
    // it is at hand, and the file is walked once. Every variable begins with "${".
    std::vector<std::pair<std::string, std::string>> variables;
    for (const auto& [variable, value] : variable_table) variables.emplace_back(variable, *value);
    LinePasses passes("${", std::move(variables));
    for (const std::string& path : config_file_list) {
        if (files().file_exists(path)) plat::rewrite_lines(path, config_text_style, passes.marker(), std::ref(passes));
    }
}

void zk_replace_in_file(const std::string& path, const std::string& find, const std::string& replace)
{
    if (!files().file_exists(path)) return;
    LinePasses pass(find, {{find, replace}});
    plat::rewrite_lines(path, config_text_style, pass.marker(), std::ref(pass));
}

bool zk_restore_config_files()
{
    if (!files().dir_exists(service_back_folder)) return true;
    // The folder may hold the only stack form of the files: it stays until every copy is back.
    const std::string kept = "The back-up folder " + service_back_folder +
                             " has been kept with their copies. Please resolve this issue and restore them from there.";
    if (config_file_list.empty()) {
        // A start-up that stopped before it built the file lists: nothing can be copied back.
        show_message(
            "The configuration files could not be restored: the settings were not all read at start-up.\r\n\r\n" +
            kept + "\r\n");
        return false;
    }
    std::string not_restored;
    for (std::size_t i = 0; i < config_file_list.size(); ++i) {
        if (!files().file_exists(back_file_list[i])) continue;
        try {
            files().replace_file(config_file_list[i], files().read_file(back_file_list[i]));
        } catch (const plat::Exception&) {
            not_restored += config_file_list[i] + "\r\n";
        }
    }
    if (!not_restored.empty()) {
        show_message(path_list_message("The following configuration files could not be restored:", not_restored, kept));
        return false;
    }
    // The copies go first, so that a folder that cannot be deleted whole (another program holds
    // a file in it) keeps no stale copy for a later back-up to take for its own.
    for (const std::string& copy : back_file_list) {
        if (files().file_exists(copy)) files().delete_file(copy);
    }
    files().delete_directory(service_back_folder, true);
    files().delete_directory(service_back_folder, false);
    return true;
}

std::string zk_service_test_refusal()
{
    // Inside the console command the interpreter would act on these even between quotes
    // (% expands, " ends the quoting), or split the command at them; a control character would
    // cut the command line short, so that the console installs a service it never removes.
    const std::string special = "&|<>^%\"";
    for (const auto& [what, value] : apache_values()) {
        const std::string cannot = std::string("The Apache service test cannot run: the ") + what + "\r\n\r\n";
        if (value.find_first_of(special) != std::string::npos) {
            return cannot + value +
                   "\r\n\r\nholds a character that the command window treats specially (& | < > ^ % \").\r\n"
                   "Nothing has been changed.";
        }
        if (has_control_character(value)) {
            return cannot + visible(value) + "\r\n\r\nholds a control character.\r\nNothing has been changed.";
        }
    }
    return {};
}

void zk_run_apache_service_test()
{
    if (const std::string refusal = zk_service_test_refusal(); !refusal.empty()) {
        show_message(refusal);
        return;
    }
    plat::Process process;
    process.executable = system_program("cmd.exe");
    // The program path is quoted always, so that the interpreter never splits it.
    // clang-format off
    process.parameters = {
        "/T:B0", "/K", "title", "Apache service test",
        "&&", quoted(apache_program()), "-k", "install", "-n", quoted(apache_service_name),
        "&&", quoted(apache_program()), "-k", "uninstall", "-n", quoted(apache_service_name),
    };
    // clang-format on
    process.options.wait_on_exit = true;
    process.execute();
}
