// Paths and settings of the stack: its folders, its INI settings and its configuration file lists.
#include <algorithm>
#include <utility>

#include "application.h"
#include "ini_file.h"
#include "ports.h"
#include "regexpr.h"
#include "service_functions.h"
#include "service_internal.h"
#include "strutils.h"

namespace service_functions {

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

// Halvorn's INI files report the system's reason in their errors.
constexpr bool reasons_in_errors = true;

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

// Why the file lists cannot be used safely, as the message shown; empty when they can.
std::string unusable_file_lists()
{
    // PHP_INI_SELECT names a file in the PHP folder, and is used only when a PHP folder is
    // selected. A path would point the elevated rewrite outside the stack's lists, or make a
    // configuration file and its back-up copy one file.
    if (php_select != "None" && (php_ini_select.find_first_of("\\/:") != std::string::npos ||
                                 breaks_command_line(php_ini_select) || name_key(php_ini_select).empty())) {
        return "PHP_INI_SELECT in " + zk_user_ini + " must name a file in the PHP folder, not:\r\n\r\n" +
               visible(php_ini_select) + "\r\n\r\nApplication will now terminate.";
    }
    // Such a file would be deleted as a leftover, or its copy taken for the back-up record.
    if (php_select != "None" && taken_for_own_file(php_ini_select)) {
        return "PHP_INI_SELECT in " + zk_user_ini +
               " names a file that Halvorn would take for one of its own temporary files or for its back-up "
               "record:\r\n\r\n" +
               php_ini_select + "\r\n\r\nApplication will now terminate.";
    }
    // Two entries of one back-up name would put one file's text into the other at the restore;
    // a back-up name equal to another entry's temporary copy would be deleted as a leftover. Two
    // entries of one file (PHP_INI_SELECT naming php-cli.ini) are that one file.
    for (std::size_t i = 0; i < back_file_list.size(); ++i) {
        for (std::size_t j = 0; j < back_file_list.size(); ++j) {
            const std::string mine = name_key(back_file_list[i]);
            const bool one_file = name_key(config_file_list[i]) == name_key(config_file_list[j]);
            if (i != j && !one_file &&
                (mine == name_key(back_file_list[j]) || mine == name_key(copying_name(back_file_list[j])))) {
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

}  // namespace service_functions
