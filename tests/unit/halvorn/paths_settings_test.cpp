// Paths derived from the program's own folder, the three INI files, the PHP check, the server
// program search and the two file lists.
#include "halvorn_fixture.h"
#include "unicode.h"

namespace halvorn_test {
namespace {

using PathsTest = HalvornTest;

// Each case sets only the program path and re-runs zk_init_globals, so every folder below is
// recomputed from it and nothing carries over from the previous case. The root is the program's
// folder, and rootf is the same path with forward slashes. The drive-root case shows the root
// losing its separator: "C:\\Halvorn.exe" gives "C:", so the Apache folder is
// "C:\\core\\apache2\\bin" with no doubled backslash. The third case shows that spaces pass
// through unchanged.
TEST_F(PathsTest, FoldersComeFromTheProgramFolder)
{
    struct Case {
        const char* program;
        const char* root;
        const char* rootf;
        const char* apache_bin;
        const char* config_ini;
    };
    const Case cases[] = {
        {"C:\\Moorvale\\Halvorn.exe", "C:\\Moorvale", "C:/Moorvale", "C:\\Moorvale\\core\\apache2\\bin",
         "C:\\Moorvale\\home\\zk_config\\zk_config.ini"},
        {"C:\\Halvorn.exe", "C:", "C:", "C:\\core\\apache2\\bin", "C:\\home\\zk_config\\zk_config.ini"},
        {"D:\\My Stack\\Moorvale\\Halvorn.exe", "D:\\My Stack\\Moorvale", "D:/My Stack/Moorvale",
         "D:\\My Stack\\Moorvale\\core\\apache2\\bin", "D:\\My Stack\\Moorvale\\home\\zk_config\\zk_config.ini"},
    };
    for (const Case& c : cases) {
        ports.system.program_path = c.program;
        sf::zk_init_globals();
        EXPECT_EQ(sf::root_folder, c.root);
        EXPECT_EQ(sf::zk_rootf, c.rootf);
        EXPECT_EQ(sf::apache_bin_folder, c.apache_bin);
        EXPECT_EQ(sf::zk_config_ini, c.config_ini);
        // These four paths are checked as plain joins onto root or rootf. No zk_user.ini exists
        // here, so www and ssl keep their default places under rootf.
        EXPECT_EQ(sf::service_back_folder, std::string(c.root) + "\\core\\service_back");
        EXPECT_EQ(sf::zk_opt_ini, std::string(c.root) + "\\core\\mysql\\zk_opt.ini");
        EXPECT_EQ(sf::zk_rootf_www, std::string(c.rootf) + "/www");
        EXPECT_EQ(sf::zk_rootf_ssl, std::string(c.rootf) + "/ssl");
    }
}

// With nothing written, every value comes from its default. The expected paths show that the
// fixture's program folder is C:\\Moorvale.
TEST_F(PathsTest, WithoutAnyIniFileEveryValueIsItsDefault)
{
    sf::zk_init_globals();
    EXPECT_EQ(sf::mysql_service_name, "zk_mysql_1");
    EXPECT_EQ(sf::apache_service_name, "zk_apache_1");
    EXPECT_EQ(sf::mysql_defaults_file, "C:\\Moorvale\\core\\mysql\\my.ini");
    EXPECT_EQ(sf::php_select, "None");  // no core\php82 folder
    EXPECT_EQ(sf::php_ini_select, "php_production.ini");
    EXPECT_EQ(sf::ap_port, "80");
    EXPECT_EQ(sf::ap_ssl_port, "443");
    EXPECT_EQ(sf::zk_servername, "localhost");
    EXPECT_EQ(sf::zk_rootf_www, "C:/Moorvale/www");
    EXPECT_EQ(sf::zk_rootf_ssl, "C:/Moorvale/ssl");
    EXPECT_EQ(sf::db_server_text, "MySQL");
    EXPECT_EQ(sf::apache_exe_name, "httpd_z.exe");
    EXPECT_EQ(sf::mysql_exe_name, "mysqld_z.exe");
    // Nine entries are the nine Apache configuration files. Selecting a PHP folder adds three
    // more, as the next lines show.
    EXPECT_EQ(sf::config_file_list.size(), 9u);

    // Creating the folder alone is enough for the default selection to be accepted, with no INI
    // file present. It turns php_select from None into php82 and grows the list from 9 to 12.
    ports.files.add_dir(at("core\\php82"));
    sf::zk_init_globals();
    EXPECT_EQ(sf::php_select, "php82");
    EXPECT_EQ(sf::config_file_list.size(), 12u);
}

// Service names are a prefix, an underscore and AppNumber.
TEST_F(PathsTest, ServiceNamesFromZkConfigIni)
{
    struct Case {
        const char* ini;
        const char* mysql;
        const char* apache;
    };
    // AppNumber=3 gives "zk_mysql_3", and an empty AppNumber gives "zk_mysql_". A matched pair of
    // double or single quotes is stripped, while a lone quote stays as it is. Section and key
    // names match regardless of case, with spaces and CRLF trimmed. Keys before any section, and
    // keys commented out with ';', are ignored. Of two equal keys the first wins. Keys in a second
    // section of the same name are not seen.
    const Case cases[] = {
        {"[APP]\nAppNumber=3\n", "zk_mysql_3", "zk_apache_3"},
        {"[APP]\nAppNumber=\n", "zk_mysql_", "zk_apache_"},
        {"[SERVICE]\nMySQLServiceName=\"my db\"\nApacheServiceName='web'\n", "my db_1", "web_1"},
        {"[SERVICE]\nMySQLServiceName=\"\nApacheServiceName='\n", "\"_1", "'_1"},
        {"[service]\r\n  mysqlservicename = lower \r\n[app]\r\nappnumber=7\r\n", "lower_7", "zk_apache_7"},
        {"; comment\nApacheServiceName=before_sections\n[SERVICE]\n;ApacheServiceName=commented\n", "zk_mysql_1",
         "zk_apache_1"},
        {"[SERVICE]\nApacheServiceName=first\nApacheServiceName=second\n", "zk_mysql_1", "first_1"},
        {"[SERVICE]\nMySQLServiceName=m\n[SERVICE]\nApacheServiceName=only_in_second\n", "m_1", "zk_apache_1"},
    };
    for (const Case& c : cases) {
        // The same file is overwritten for each case, so only that case's text is read.
        write_ini("home\\zk_config\\zk_config.ini", c.ini);
        sf::zk_init_globals();
        EXPECT_EQ(sf::mysql_service_name, c.mysql) << c.ini;
        EXPECT_EQ(sf::apache_service_name, c.apache) << c.ini;
    }
    // Saved as UTF-16 with its mark (Notepad can): read as Windows reads it, never taken for an
    // empty file whose defaults could name another stack's service.
    for (const bool big_endian : {false, true}) {
        // The byte order mark is prepended to the UTF-16 body, with FE FF for big-endian and FF FE
        // for little-endian. Both forms must yield the same decoded settings as the plain text
        // would.
        write_ini(
            "home\\zk_config\\zk_config.ini",
            (big_endian ? "\xFE\xFF" : "\xFF\xFE") +
                plat::utf8_to_utf16("[SERVICE]\r\nApacheServiceName=web\r\n[APP]\r\nAppNumber=2\r\n", big_endian));
        sf::zk_init_globals();
        EXPECT_EQ(sf::apache_service_name, "web_2") << big_endian;
        EXPECT_EQ(sf::mysql_service_name, "zk_mysql_2") << big_endian;
    }
}

// The three files each feed their own values. zk_config.ini [MYSQL] gives defaults-file,
// zk_user.ini [USER] gives the user choices, and zk_opt.ini [USER] gives the database label.
TEST_F(PathsTest, UserAndOptionSettings)
{
    // PHP_SELECT=php74 below is accepted only because this folder exists.
    ports.files.add_dir(at("core\\php74"));
    write_ini("home\\zk_config\\zk_config.ini", "[MYSQL]\ndefaults-file=D:\\db\\my.cnf\n");
    write_ini("home\\zk_config\\zk_user.ini",
              "[USER]\nPHP_SELECT=php74\nPHP_INI_SELECT=php_development.ini\nAP_PORT=8080\nAP_SSL_PORT=8443\n"
              "ZK_SERVERNAME=moorvale.test\nZK_ROOTF_WWW=./www\nZK_ROOTF_SSL=D:\\certs\n");
    write_ini("core\\mysql\\zk_opt.ini", "[USER]\ntext=MariaDB\n");
    sf::zk_init_globals();
    EXPECT_EQ(sf::mysql_defaults_file, "D:\\db\\my.cnf");
    EXPECT_EQ(sf::php_select, "php74");
    EXPECT_EQ(sf::php_ini_select, "php_development.ini");
    EXPECT_EQ(sf::ap_port, "8080");
    EXPECT_EQ(sf::ap_ssl_port, "8443");
    EXPECT_EQ(sf::zk_servername, "moorvale.test");
    // "./www" is joined to the forward-slash root. "D:\\certs" is already absolute, so it only has
    // its backslashes turned into forward slashes.
    EXPECT_EQ(sf::zk_rootf_www, "C:/Moorvale/www");
    EXPECT_EQ(sf::zk_rootf_ssl, "D:/certs");
    EXPECT_EQ(sf::db_server_text, "MariaDB");
}

// A PHP_SELECT value is kept only when a folder of exactly that name exists under core. "php74"
// with only php80 present is refused. "PHP82" is refused even though core\\php82 exists. "php7"
// does not match php70 by prefix. "None" stays None even when a PHP folder exists.
TEST_F(PathsTest, PhpCheckAndTheTwoFileLists)
{
    struct Case {
        const char* php_select;
        const char* folder;  // PHP folder present, or ""
        const char* result;
    };
    const Case cases[] = {
        {"php74", "core\\php74", "php74"}, {"php74", "core\\php80", "None"}, {"PHP82", "core\\php82", "None"},
        {"php7", "core\\php70", "None"},   {"None", "core\\php82", "None"},  {"php70", "core\\php70", "php70"},
    };
    for (const Case& c : cases) {
        // Removing the whole core tree clears the previous case's folder, so only this case's
        // folder exists.
        ports.files.remove(at("core"));
        if (*c.folder) ports.files.add_dir(at(c.folder));
        write_ini("home\\zk_config\\zk_user.ini",
                  std::string("[USER]\nPHP_SELECT=") + c.php_select + "\nPHP_INI_SELECT=php_development.ini\n");
        sf::zk_init_globals();
        EXPECT_EQ(sf::php_select, c.result) << c.php_select << " with " << c.folder;
        // The size of both lists follows the outcome: 9 Apache files, or 12 with the three
        // PHP-related entries.
        const std::size_t count = sf::php_select == "None" ? 9 : 12;
        ASSERT_EQ(sf::config_file_list.size(), count);
        ASSERT_EQ(sf::back_file_list.size(), count);
    }

    ports.files.remove(at("core"));
    ports.files.add_dir(at("core\\php74"));
    write_ini("home\\zk_config\\zk_user.ini", "[USER]\nPHP_SELECT=php74\nPHP_INI_SELECT=php_development.ini\n");
    sf::zk_init_globals();
    // The order is the nine Apache files, then the PHP_INI_SELECT file, then php-cli.ini from the
    // selected PHP folder, then the extra_zk conf named after php_select.
    const std::vector<std::string> configs = {
        "C:\\Moorvale\\core\\apache2\\conf\\httpd.conf",
        "C:\\Moorvale\\core\\apache2\\conf\\extra\\httpd-autoindex.conf",
        "C:\\Moorvale\\core\\apache2\\conf\\extra\\httpd-dav.conf",
        "C:\\Moorvale\\core\\apache2\\conf\\extra\\httpd-manual.conf",
        "C:\\Moorvale\\core\\apache2\\conf\\extra\\httpd-multilang-errordoc.conf",
        "C:\\Moorvale\\core\\apache2\\conf\\extra\\httpd-sni.conf",
        "C:\\Moorvale\\core\\apache2\\conf\\extra\\httpd-ssl.conf",
        "C:\\Moorvale\\core\\apache2\\conf\\extra\\httpd-userdir.conf",
        "C:\\Moorvale\\core\\apache2\\conf\\extra\\httpd-vhosts.conf",
        "C:\\Moorvale\\core\\php74\\php_development.ini",
        "C:\\Moorvale\\core\\php74\\php-cli.ini",
        "C:\\Moorvale\\core\\apache2\\conf\\extra_zk\\php74.conf",
    };
    EXPECT_EQ(sf::config_file_list, configs);
    // The back-up list runs in the same order, with each file's base name placed in service_back.
    // Entry i of one list pairs with entry i of the other, so two files with the same base name
    // would share a copy.
    const std::string b = "C:\\Moorvale\\core\\service_back\\";
    const std::vector<std::string> backs = {
        b + "httpd.conf",
        b + "httpd-autoindex.conf",
        b + "httpd-dav.conf",
        b + "httpd-manual.conf",
        b + "httpd-multilang-errordoc.conf",
        b + "httpd-sni.conf",
        b + "httpd-ssl.conf",
        b + "httpd-userdir.conf",
        b + "httpd-vhosts.conf",
        b + "php_development.ini",
        b + "php-cli.ini",
        b + "php74.conf",
    };
    EXPECT_EQ(sf::back_file_list, backs);
}

// Start-up refuses three kinds of PHP_INI_SELECT value. The first kind is anything that is not a
// plain name in the PHP folder: a separator, a drive, "..", a ':' stream, an empty value, or a NUL
// shown as '?'. The second is a name matching another list entry's back-up copy, regardless of
// case and with a trailing space trimmed. The third is a name of the program's own temporary or
// record files. A shared-copy message lists both paths in list order: httpd.conf (entry 0) comes
// first, and php82.conf (entry 11) comes after the ini path.
TEST_F(PathsTest, APhpIniSelectionThatIsNoFileOfThePhpFolderIsRefusedAtStartUp)
{
    lay_out_stack();
    const std::string not_a_file =
        "PHP_INI_SELECT in C:\\Moorvale\\home\\zk_config\\zk_user.ini must name a file in "
        "the PHP folder, not:\r\n\r\n";
    const std::string own_file =
        "PHP_INI_SELECT in C:\\Moorvale\\home\\zk_config\\zk_user.ini names a file that Halvorn would take for "
        "one of its own temporary files or for its back-up record:\r\n\r\n";
    const std::string shared =
        "These configuration files would share one back-up copy in C:\\Moorvale\\core\\service_back:\r\n\r\n";
    const std::string end = "\r\n\r\nApplication will now terminate.";
    struct Case {
        std::string php_select;  // PHP_SELECT in zk_user.ini
        std::string value;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {"php82", "..\\x.ini", not_a_file + "..\\x.ini" + end},
        {"php82", "C:\\x.ini", not_a_file + "C:\\x.ini" + end},
        {"php82", "sub\\x.ini", not_a_file + "sub\\x.ini" + end},
        {"php82", "sub/x.ini", not_a_file + "sub/x.ini" + end},
        {"php82", "x.ini:hidden", not_a_file + "x.ini:hidden" + end},
        {"php82", "..", not_a_file + ".." + end},
        {"php82", "", not_a_file + end},
        {"php82", std::string("x\0.ini", 6), not_a_file + "x?.ini" + end},
        {"php82", "httpd.conf", shared + config(0) + "\r\n" + at("core\\php82\\httpd.conf") + end},
        {"php82", "HTTPD-SSL.CONF. ", shared + config(6) + "\r\n" + at("core\\php82\\HTTPD-SSL.CONF.") + end},
        {"php82", "php82.conf", shared + at("core\\php82\\php82.conf") + "\r\n" + config(11) + end},
        // Names of the temporary files made beside a file, and of the back-up record.
        {"php82", "php-cli.ini.new4000000000-0.tmp", own_file + "php-cli.ini.new4000000000-0.tmp" + end},
        {"php82", "x.OLD12-3.TMP", own_file + "x.OLD12-3.TMP" + end},
        {"php82", "httpd.conf.copying", own_file + "httpd.conf.copying" + end},
        {"php82", "Halvorn-Record.txt.", own_file + "Halvorn-Record.txt." + end},
        {"php82", "php_development.ini", ""},
        {"php82", "php..ini", ""},
        {"php82", "x.new-1.tmp", ""},
        {"php82", "x.new1.tmp", ""},
        // The same file as entry 10: one file, not two sharing a copy.
        {"php82", "php-cli.ini", ""},
        {"php82", "PHP-CLI.INI", ""},
        // Without a PHP folder selected the setting is never used.
        {"php80", "..\\x.ini", ""},
        {"None", "httpd.conf.copying", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.php_select + " " + c.value);
        // Events are cleared and the quit flag reset so that each case sees only the dialogs and
        // the quit of its own start.
        ui.events.clear();
        ui.quit_called = false;
        write_ini("home\\zk_config\\zk_user.ini",
                  "[USER]\nPHP_SELECT=" + c.php_select + "\nPHP_INI_SELECT=" + c.value + "\n");
        start();
        if (c.message.empty()) {
            EXPECT_TRUE(boxes().empty());
            EXPECT_FALSE(ui.quit_called);
            // An accepted value leaves the full list in place. Even "php-cli.ini", which names the
            // same file as entry 10, still gives 12 entries.
            EXPECT_EQ(sf::config_file_list.size(), c.php_select == "php82" ? 12u : 9u);
            continue;
        }
        // A refusal shows exactly one box, quits, and leaves both file lists empty, so nothing can
        // act on a half-checked list.
        EXPECT_EQ(boxes(), std::vector<std::string>{c.message});
        EXPECT_TRUE(ui.quit_called) << "the program ends before its window is shown";
        EXPECT_TRUE(sf::config_file_list.empty());
        EXPECT_TRUE(sf::back_file_list.empty());
    }
}

// The Apache program is the first entry, in listing order, named "httpd_<something>.exe". When
// none matches, the result falls back to "httpd_z.exe".
TEST_F(PathsTest, ServerProgramSearch)
{
    struct Case {
        std::vector<std::string> files;  // in the order the listing gives them
        const char* apache;
    };
    // Names refused here are "HTTPD_Z.EXE" (wrong case in the fixed parts), an empty middle, '-'
    // in place of '_', a dot in the middle, a leading prefix and an extra extension. Underscores
    // and capitals inside the middle are accepted, as "httpd_2_4.exe" and "httpd_Z64.exe" show.
    const Case cases[] = {
        {{}, "httpd_z.exe"},
        {{"httpd.exe"}, "httpd_z.exe"},
        {{"httpd_z.exe"}, "httpd_z.exe"},
        {{"HTTPD_Z.EXE", "httpd_.exe", "httpd-z.exe", "httpd_2.4.exe", "xhttpd_a.exe", "httpd_a.exe.bak"},
         "httpd_z.exe"},
        {{"httpd.exe", "httpd_2_4.exe"}, "httpd_2_4.exe"},
        {{"httpd_Z64.exe"}, "httpd_Z64.exe"},
        {{"httpd_b.exe", "httpd_a.exe"}, "httpd_b.exe"},  // the first match in listing order wins
    };
    for (const Case& c : cases) {
        ports.files.remove(at("core"));
        for (const std::string& name : c.files) ports.files.add_file(at("core\\apache2\\bin\\" + name), "MZ");
        sf::zk_init_globals();
        EXPECT_EQ(sf::apache_exe_name, c.apache) << ::testing::PrintToString(c.files);
    }

    ports.files.remove(at("core"));
    // A folder with a matching name is skipped, and "mysqld.exe" lacks the underscore. That leaves
    // "mysqld_mariadb11.exe". With no Apache program present, Apache keeps its default.
    ports.files.add_dir(at("core\\mysql\\bin\\mysqld_dir.exe"));  // a folder is not a program
    ports.files.add_file(at("core\\mysql\\bin\\mysqld.exe"), "MZ");
    ports.files.add_file(at("core\\mysql\\bin\\mysqld_mariadb11.exe"), "MZ");
    sf::zk_init_globals();
    EXPECT_EQ(sf::mysql_exe_name, "mysqld_mariadb11.exe");
    EXPECT_EQ(sf::apache_exe_name, "httpd_z.exe");
}

}  // namespace
}  // namespace halvorn_test
