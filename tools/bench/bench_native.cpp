// The benchmark's native figures: Larkspire's start-up work on "FileZilla Server.xml" and
// Halvorn's rewrite of a configuration file, each beside its floor (reading the file once and
// writing it once through the same file port), over three sizes.
//
//   bench_native WORK_FOLDER [larkspire|rewrite]    (both when neither is named)
//
// Prints a table; never fails on a figure (exit 1 only when the benchmark itself cannot run).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "main_unit.h"
#include "pairs.h"
#include "ports.h"
#include "posix_files.h"
#include "service_functions.h"

namespace {

using bench::paired;
using bench::PairedResult;

// These ports live at namespace scope because main stores their addresses in plat::ports() for the
// whole run.
bench::PosixFiles files;
bench::NoProcesses no_processes;

// --- Larkspire's start -----------------------------------------------------------------------

// One account of the server's configuration, with three permission folders, much as the FTP
// server writes it (about 2.8 KB), closed by `closing`.
std::string account_element(const std::string& name, const std::string& closing)
{
    // Builds one account block with CRLF line ends. The account name appears in the User element
    // and in each permission path, so the content differs from one account to the next.
    std::string s;
    s += "        <User Name=\"" + name + "\">\r\n";
    s += "            <Option Name=\"Pass\">aeba0023a3f9ee6839216582c441767f</Option>\r\n";
    // Each item carries the rest of its line after Name=", including its own closing quote and end
    // tag. The loop adds only the opening part.
    for (const char* option :
         {"Group\"></Option>", "Bypass server userlimit\">0</Option>", "User Limit\">0</Option>",
          "IP Limit\">0</Option>", "Enabled\">1</Option>", "Comments\"></Option>", "ForceSsl\">0</Option>"}) {
        s += std::string("            <Option Name=\"") + option + "\r\n";
    }
    s += "            <IpFilter>\r\n                <Disallowed />\r\n                <Allowed />\r\n"
         "            </IpFilter>\r\n            <Permissions>\r\n";
    for (const char* dir : {"www", "www\\shared", "www\\logs"}) {
        // Three permission folders, each holding ten options.
        s += "                <Permission Dir=\"C:\\old\\Moorvale\\" + std::string(dir) + "\\" + name + "\">\r\n";
        for (const char* flag : {"FileRead\">1", "FileWrite\">0", "FileDelete\">0", "FileAppend\">0", "DirCreate\">0",
                                 "DirDelete\">0", "DirList\">1", "DirSubdirs\">1", "IsHome\">1", "AutoCreate\">0"}) {
            s += std::string("                    <Option Name=\"") + flag + "</Option>\r\n";
        }
        s += "                </Permission>\r\n";
    }
    // The closing tag is passed in, so the same block can end with either "</User>" or "</User >".
    s += "            </Permissions>\r\n"
         "            <SpeedLimits DlType=\"0\" DlLimit=\"10\" ServerDlLimitBypass=\"0\" UlType=\"0\" "
         "UlLimit=\"10\" ServerUlLimitBypass=\"0\">\r\n"
         "                <Download />\r\n                <Upload />\r\n            </SpeedLimits>\r\n"
         "        " +
         closing + "\r\n";
    return s;
}

// The stack's own account comes last, behind every account added to it.
std::string server_configuration(int accounts, const std::string& closing = "</User>")
{
    // The settings header is fixed and does not depend on the account count.
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<FileZillaServer>\r\n    <Settings>\r\n"
        "        <Item name=\"Admin port\" type=\"numeric\">14147</Item>\r\n"
        "        <Item name=\"Serverports\" type=\"string\">21</Item>\r\n"
        "        <Item name=\"SSL Key file\" type=\"string\">C:\\old\\Moorvale\\fz_server\\fz_portable\\"
        "certificate.crt</Item>\r\n"
        "        <Item name=\"SSL Certificate file\" type=\"string\">C:\\old\\Moorvale\\fz_server\\fz_portable\\"
        "certificate.crt</Item>\r\n"
        "    </Settings>\r\n    <Groups />\r\n    <Users>\r\n";
    // The loop writes accounts - 1 numbered accounts and then zk_user. For example, 10 gives user1
    // to user9 plus zk_user, so the total equals the count whenever it is at least 1.
    for (int i = 1; i < accounts; ++i) s += account_element("user" + std::to_string(i), closing);
    s += account_element("zk_user", closing);
    s += "    </Users>\r\n</FileZillaServer>\r\n";
    return s;
}

void larkspire_start(const std::string& work)
{
    // The stack's root is named as the stack ships it, with a www folder.
    const std::string root = work + "/Moorvale";
    // The folders are created with forward slashes, while the program path below uses backslashes;
    // PosixFiles turns both into the same Linux path.
    const std::string portable = root + "/fz_server/fz_portable";
    std::filesystem::create_directories(portable);
    std::filesystem::create_directories(root + "/www");
    // The ini file names zk_user, the account that server_configuration always places last.
    files.write_file(portable + "/zk_fz.ini", "[FTP]\r\nFTP_port=2121\r\nAccount_Name=zk_user\r\n");
    // The system port reports the program file under root\fz_server, so the logic under test sees
    // this tree as its stack.
    bench::ProgramAt program(root + "\\fz_server\\Larkspire.exe");
    plat::ports().system = &program;
    const std::string xml = portable + "/FileZilla Server.xml";

    std::printf("Larkspire's start on \"FileZilla Server.xml\" (native)\n");
    std::printf("  floor: reading the file once and writing it once; goal: at most 5x, linear in the file size\n");
    std::printf("  %8s %9s %10s %10s   %s\n", "accounts", "file", "floor", "start", "ratio median [min .. max]");
    struct Row {
        int accounts;
        int runs;
        std::size_t bytes = 0;
        PairedResult result;
    };
    // The prepare step rewrites the pristine file (flushed to disk) before every timed piece, so
    // the floor and zk_fz_init each start from the same untouched file. The floor reads and
    // replaces it through the same files port that the work uses.
    const auto measure = [&](Row& row, const std::string& closing) {
        const std::string pristine = server_configuration(row.accounts, closing);
        row.bytes = pristine.size();
        row.result = paired(
            row.runs, [&] { bench::put_file(xml, pristine); }, [&] { files.replace_file(xml, files.read_file(xml)); },
            [] { main_unit::zk_fz_init(); });
        std::printf("  %8d %9s %10s %10s   %s\n", row.accounts, bench::size_text(row.bytes).c_str(),
                    bench::ms_text(row.result.floor_ms.median).c_str(),
                    bench::ms_text(row.result.work_ms.median).c_str(), bench::ratio_text(row.result.ratio).c_str());
    };
    // Larger files get fewer runs. Every count is odd, so spread takes a single middle value as
    // the median, for example the 6th of 11.
    std::vector<Row> rows = {{10, 41, 0, {}}, {1000, 11, 0, {}}, {5000, 7, 0, {}}};
    for (Row& row : rows) measure(row, "</User>");
    // Closing tags with a blank are legal markup; every account is still found by its own end.
    std::printf("  every account closed with \"</User >\":\n");
    // The largest case runs only in the variant with a blank inside the closing tag, with three
    // runs.
    Row blank_closed{20000, 3, 0, {}};
    measure(blank_closed, "</User >");
    // The growth line compares 1000 and 5000 accounts. Linear work shows a start factor close to
    // the file factor.
    const Row& mid = rows[1];
    const Row& big = rows[2];
    std::printf("  growth from %d to %d accounts: file x%.1f, floor x%.1f, start x%.1f\n\n", mid.accounts, big.accounts,
                static_cast<double>(big.bytes) / mid.bytes, big.result.floor_ms.median / mid.result.floor_ms.median,
                big.result.work_ms.median / mid.result.work_ms.median);
}

// --- Halvorn's rewrite -----------------------------------------------------------------------

// A stretch of an Apache configuration as the stack ships it: mostly comments and directives,
// a variable here and there.
const char* const config_block =
    "#\r\n"
    "# This is the main Apache HTTP server configuration file.  It contains the\r\n"
    "# configuration directives that give the server its instructions.\r\n"
    "#\r\n"
    "# Do NOT simply read the instructions in here without understanding\r\n"
    "# what they do.  They're here only as hints or reminders.  If you are unsure\r\n"
    "# consult the online docs. You have been warned.\r\n"
    "#\r\n"
    "Define SRVROOT \"${SRVROOT}\"\r\n"
    "ServerRoot \"${SRVROOT}\"\r\n"
    "\r\n"
    "#\r\n"
    "# Listen: Allows you to bind Apache to specific IP addresses and/or\r\n"
    "# ports, instead of the default. See also the <VirtualHost>\r\n"
    "# directive.\r\n"
    "#\r\n"
    "Listen ${AP_PORT}\r\n"
    "\r\n"
    "LoadModule access_compat_module modules/mod_access_compat.so\r\n"
    "LoadModule actions_module modules/mod_actions.so\r\n"
    "LoadModule alias_module modules/mod_alias.so\r\n"
    "LoadModule allowmethods_module modules/mod_allowmethods.so\r\n"
    "LoadModule asis_module modules/mod_asis.so\r\n"
    "LoadModule auth_basic_module modules/mod_auth_basic.so\r\n"
    "#LoadModule auth_digest_module modules/mod_auth_digest.so\r\n"
    "LoadModule authn_core_module modules/mod_authn_core.so\r\n"
    "LoadModule php_module \"${ZK_ROOTF}/core/${PHP_SELECT}/php8apache2_4.dll\"\r\n"
    "PHPIniDir \"${ZK_ROOTF}/core/${PHP_SELECT}/${PHP_INI_SELECT}\"\r\n"
    "\r\n"
    "<IfModule unixd_module>\r\n"
    "User daemon\r\n"
    "Group daemon\r\n"
    "</IfModule>\r\n"
    "\r\n"
    "ServerAdmin admin@example.com\r\n"
    "ServerName ${ZK_SERVERNAME}:${AP_PORT}\r\n"
    "\r\n"
    "<Directory />\r\n"
    "    AllowOverride none\r\n"
    "    Require all denied\r\n"
    "</Directory>\r\n"
    "\r\n"
    "DocumentRoot \"${ZK_ROOTF_WWW}\"\r\n"
    "<Directory \"${ZK_ROOTF_WWW}\">\r\n"
    "    Options Indexes FollowSymLinks\r\n"
    "    AllowOverride All\r\n"
    "    Require all granted\r\n"
    "</Directory>\r\n"
    "\r\n"
    "SSLCertificateFile \"${ZK_ROOTF_SSL}/server.crt\"\r\n"
    "ErrorLog \"${HOME}\\logs\\error.log\"\r\n"
    "LogLevel warn\r\n"
    "\r\n";

// Whole blocks are appended until the target is reached, so the result is at least `bytes` long
// and overshoots by less than one block. The extra reservation leaves room for that last block.
std::string configuration_file(std::size_t bytes)
{
    std::string s;
    s.reserve(bytes + 4096);
    while (s.size() < bytes) s += config_block;
    return s;
}

void halvorn_rewrite(const std::string& work)
{
    namespace sf = service_functions;
    std::filesystem::create_directories(work + "/conf");
    const std::string path = work + "/conf/httpd.conf";
    // These globals provide the file list and the variable values that zk_replace_config_variables
    // substitutes. They are set once, before any run.
    sf::config_file_list = {path};
    sf::zk_rootf = "C:/Moorvale";
    sf::root_folder = "C:\\Moorvale";
    sf::apache_folder = "C:\\Moorvale\\core\\apache2";
    sf::ap_port = "80";
    sf::ap_ssl_port = "443";
    sf::php_select = "php82";
    sf::php_ini_select = "php_production.ini";
    sf::zk_servername = "localhost";
    sf::zk_rootf_www = "C:/Moorvale/www";
    sf::zk_rootf_ssl = "C:/Moorvale/ssl";

    std::printf("Halvorn's rewrite of a configuration file, ten variables (native)\n");
    std::printf("  floor: reading the file once and writing it once; goal: at most 1.5x at 20 KB, 2x at 20 MB\n");
    std::printf("  %8s %10s %10s   %s\n", "file", "floor", "rewrite", "ratio median [min .. max]");
    struct Row {
        std::size_t bytes;
        int runs;
        PairedResult result;
    };
    // Targets of 20 KB, 1 MB and 20 MB, again with odd run counts.
    std::vector<Row> rows = {{20'000, 41, {}}, {1'000'000, 15, {}}, {20'000'000, 7, {}}};
    for (Row& row : rows) {
        const std::string pristine = configuration_file(row.bytes);
        // This follows the same pattern as Larkspire: restore the pristine file, then time either
        // a read-and-replace or the rewrite.
        row.result = paired(
            row.runs, [&] { bench::put_file(path, pristine); },
            [&] { files.replace_file(path, files.read_file(path)); }, [] { sf::zk_replace_config_variables(); });
        std::printf("  %8s %10s %10s   %s\n", bench::size_text(row.bytes).c_str(),
                    bench::ms_text(row.result.floor_ms.median).c_str(),
                    bench::ms_text(row.result.work_ms.median).c_str(), bench::ratio_text(row.result.ratio).c_str());
    }
    // "x20" is printed as a fixed figure because the targets of rows 1 and 2 are 1'000'000 and
    // 20'000'000 bytes.
    std::printf("  growth from 1 MB to 20 MB: file x20, floor x%.1f, rewrite x%.1f\n\n",
                rows[2].result.floor_ms.median / rows[1].result.floor_ms.median,
                rows[2].result.work_ms.median / rows[1].result.work_ms.median);
}

}  // namespace

int main(int argc, char** argv)
{
    // `only` stays empty when no choice is named, and then both benchmarks run.
    const std::string only = argc == 3 ? argv[2] : "";
    // Usage errors exit with 2, which keeps them apart from exit 1, the failure of the benchmark
    // itself.
    if (argc < 2 || argc > 3 || (argc == 3 && only != "larkspire" && only != "rewrite")) {
        std::fprintf(stderr, "usage: %s WORK_FOLDER [larkspire|rewrite]\n", argv[0]);
        return 2;
    }
    try {
        // The work folder is made absolute so that every path built from it stays valid regardless
        // of the current folder.
        const std::string work = std::filesystem::absolute(argv[1]).string();
        std::filesystem::create_directories(work);
        // Both ports must be installed before either benchmark, since the code under test reaches
        // files and processes only through plat::ports().
        plat::ports().files = &files;
        plat::ports().processes = &no_processes;
        if (only != "rewrite") larkspire_start(work);
        if (only != "larkspire") halvorn_rewrite(work);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_native: %s\n", e.what());
        return 1;
    }
    return 0;
}
