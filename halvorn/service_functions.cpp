#include "service_functions.h"

#include <cstdint>
#include <functional>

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

// Starts the command without a console and without waiting, then checks the service state once
// a second, at most 61 times, and shows the failure text when it never holds.
void run_service_command(const std::string& program, std::vector<std::string> parameters,
                         const std::function<bool()>& done, const char* failure_text, std::uint32_t pause_ms = 0)
{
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

}  // namespace

void zk_install_apache_service()
{
    run_service_command(
        apache_program(), apache_parameters("install"), [] { return zk_service_installed(apache_service_name); },
        "Failed to Install Apache as a service");
}

void zk_uninstall_apache_service()
{
    run_service_command(
        apache_program(), apache_parameters("uninstall"), [] { return !zk_service_installed(apache_service_name); },
        "Failed to Uninstall Apache service");
}

void zk_start_apache_service()
{
    run_service_command(
        apache_program(), apache_parameters("start"), [] { return zk_service_running(apache_service_name); },
        "Failed to start Apache service", 2000);
}

void zk_stop_apache_service()
{
    run_service_command(
        apache_program(), apache_parameters("stop"), [] { return !zk_service_running(apache_service_name); },
        "Failed to stop Apache service");
}

void zk_install_mysql_service()
{
    run_service_command(
        mysql_program(), {"--install", quoted(mysql_service_name), "--defaults-file=" + quoted(mysql_defaults_file)},
        [] { return zk_service_installed(mysql_service_name); }, " Failed to Install MYSQL as a service");
}

void zk_uninstall_mysql_service()
{
    run_service_command(
        mysql_program(), {"--remove", quoted(mysql_service_name)},
        [] { return !zk_service_installed(mysql_service_name); }, "Failed to Uninstall MySQL service");
}

void zk_start_mysql_service()
{
    run_service_command(
        system_program("sc.exe"), {"start", quoted(mysql_service_name)},
        [] { return zk_service_running(mysql_service_name); }, "Failed to start MySQL service");
}

void zk_stop_mysql_service()
{
    run_service_command(
        system_program("sc.exe"), {"stop", quoted(mysql_service_name)},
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

bool zk_backup_config_files()
{
    // An existing folder holds the copies of an earlier back-up, made while the configuration
    // files were in their stack form: no copy in it is ever replaced. One left incomplete (a
    // back-up that failed part-way, a deletion that stopped) only gets its missing copies, so
    // that no configuration file is rewritten without a copy to restore it from.
    const bool folder_existed = files().dir_exists(service_back_folder);
    if (!folder_existed && !files().force_directories(service_back_folder)) {
        show_message("Failed to create configuration back-up folder");
        return false;
    }
    std::vector<bool> copied(config_file_list.size(), false);
    for (std::size_t i = 0; i < config_file_list.size(); ++i) {
        if (folder_existed && files().file_exists(back_file_list[i])) continue;
        files().copy_file(config_file_list[i], back_file_list[i]);
        copied[i] = true;
    }
    bool result = true;
    std::string missing;
    for (std::size_t i = 0; i < back_file_list.size(); ++i) {
        // A copy made now must hold every byte of its source: a short copy counts as missing.
        const bool good =
            copied[i] ? same_bytes(back_file_list[i], config_file_list[i]) : files().file_exists(back_file_list[i]);
        if (!good) {
            result = false;
            missing += back_file_list[i] + "\r\n";
        }
    }
    if (!result) {
        show_message(path_list_message("The following back-up files were not found:", missing,
                                       "Please resolve this issue and try again."));
    }
    return result;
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

void replace_in_lines(plat::LineList& text, const std::string& find, const std::string& replace)
{
    for (std::string& line : text.lines) plat::replace_all_in_place(line, find, replace);
}

}  // namespace

void zk_replace_config_variables()
{
    // The ten passes of a file are done on its text in memory and the file is replaced once, so
    // that a failure never leaves a file with only some of its variables replaced.
    for (const std::string& path : config_file_list) {
        if (!files().file_exists(path)) continue;
        plat::LineList text = plat::load_lines(path, config_text_style);
        // A line's result does not depend on the other lines, so each line takes the ten passes
        // in turn while it is at hand (a large file is walked once, not ten times).
        std::vector<std::pair<std::string, const std::string*>> passes;
        for (const auto& [variable, value] : variable_table) passes.emplace_back(variable, value);
        for (std::string& line : text.lines) {
            for (const auto& [variable, value] : passes) plat::replace_all_in_place(line, variable, *value);
        }
        plat::save_lines(path, text, config_text_style);
    }
}

void zk_replace_in_file(const std::string& path, const std::string& find, const std::string& replace)
{
    if (!files().file_exists(path)) return;
    plat::LineList text = plat::load_lines(path, config_text_style);
    replace_in_lines(text, find, replace);
    plat::save_lines(path, text, config_text_style);
}

bool zk_restore_config_files()
{
    if (!files().dir_exists(service_back_folder)) return true;
    // Without its file lists (a start-up that stopped before building them) the restore cannot
    // copy anything back, and the folder may hold the only stack form of the files: it stays.
    if (config_file_list.empty()) return false;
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
        // The copies in the folder are now the only stack form of these files.
        show_message(path_list_message("The following configuration files could not be restored:", not_restored,
                                       "The back-up folder " + service_back_folder +
                                           " has been kept with their copies. Please resolve this issue and restore "
                                           "them from there."));
        return false;
    }
    files().delete_directory(service_back_folder, true);
    files().delete_directory(service_back_folder, false);
    return true;
}

std::string zk_service_test_refusal()
{
    // Inside the console command the interpreter would act on these even between quotes
    // (% expands, " ends the quoting), or split the command at them.
    const std::string special = "&|<>^%\"";
    const std::pair<const char*, std::string> values[] = {
        {"Apache program path", apache_program()},
        {"Apache service name", apache_service_name},
    };
    for (const auto& [what, value] : values) {
        if (value.find_first_of(special) != std::string::npos) {
            return std::string("The Apache service test cannot run: the ") + what + "\r\n\r\n" + value +
                   "\r\n\r\nholds a character that the command window treats specially (& | < > ^ % \").\r\n"
                   "Nothing has been changed.";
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
