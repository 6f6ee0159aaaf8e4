// The real process port with real child programs (w32_child.exe, built beside this test).
#include <windows.h>
//
#include <gtest/gtest.h>
#include <shellapi.h>

#include <map>

#include "command_line.h"
#include "errors.h"
#include "handles.h"
#include "test_support.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace {

using w32test::file_bytes;
using w32test::helper_program;

// How Windows itself splits a command line into arguments.
std::vector<std::string> split_by_windows(const std::string& command_line)
{
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(win32::to_wide(command_line).c_str(), &count);
    if (argv == nullptr) return {};
    const win32::unique_hlocal owner(argv);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(win32::to_utf8(argv[i]));
    return args;
}

// Each element as the program that is started receives it: the quote rule of the process runner
// must give back the elements, with the quotes that callers put in for themselves removed.
TEST(CommandLineTest, WindowsSplitsTheBuiltLineBackIntoTheElements)
{
    struct Case {
        std::string executable;
        std::vector<std::string> parameters;
        std::vector<std::string> received;
    };
    const Case cases[] = {
        {"C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe",
         {"-k", "install", "-n", "\"zkApache_1\""},
         {"C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe", "-k", "install", "-n", "zkApache_1"}},
        {"C:\\My Stack\\core\\apache2\\bin\\httpd_z.exe",
         {"-k", "start", "-n", "\"zk Apache 1\""},
         {"C:\\My Stack\\core\\apache2\\bin\\httpd_z.exe", "-k", "start", "-n", "zk Apache 1"}},
        {"C:\\My Stack\\core\\mysql\\bin\\mysqld_z.exe",
         {"--install", "\"zkMySQL_1\"", "--defaults-file=\"C:\\My Stack\\core\\mysql\\my.ini\""},
         {"C:\\My Stack\\core\\mysql\\bin\\mysqld_z.exe", "--install", "zkMySQL_1",
          "--defaults-file=C:\\My Stack\\core\\mysql\\my.ini"}},
        {"sc.exe", {"stop", "\"zkMySQL_1\""}, {"sc.exe", "stop", "zkMySQL_1"}},
        {"cmd",
         {"/T:B0", "/K", "title", "Apache service test", "&&", "C:\\My Stack\\x.exe"},
         {"cmd", "/T:B0", "/K", "title", "Apache service test", "&&", "C:\\My Stack\\x.exe"}},
        {"C:\\Moorvale\\fz_server\\fz_portable\\FileZilla Server.exe",
         {"-compat", "-start"},
         {"C:\\Moorvale\\fz_server\\fz_portable\\FileZilla Server.exe", "-compat", "-start"}},
        {"C:\\\xC3\x9C"
         "ber Ordner\\prog.exe",
         {},
         {"C:\\\xC3\x9C"
          "ber Ordner\\prog.exe"}},
        // Wrapped by the runner: backslashes before the closing quote are written doubled.
        {R"(C:\My Stack\x.exe)",
         {R"(C:\my dir\)", R"(C:\my dir\\)", R"(\\srv\a b\\c)", R"(no\blank\)"},
         {R"(C:\My Stack\x.exe)", R"(C:\my dir\)", R"(C:\my dir\\)", R"(\\srv\a b\\c)", R"(no\blank\)"}},
        // Put between quotes by the caller: runs of backslashes before any quote.
        {"x.exe",
         {plat::quote_argument(R"(zk_mysql_x\)"), plat::quote_argument(R"(zk_mysql_x\\)"),
          "--defaults-file=" + plat::quote_argument(R"(C:\my dir\)"), plat::quote_argument(R"(a\"b\\"c\)"),
          plat::quote_argument("")},
         {"x.exe", R"(zk_mysql_x\)", R"(zk_mysql_x\\)", R"(--defaults-file=C:\my dir\)", R"(a\"b\\"c\)", ""}},
    };
    for (const Case& c : cases) {
        const std::string line = plat::build_command_line(c.executable, c.parameters);
        EXPECT_EQ(split_by_windows(line), c.received) << line;
    }
}

class ProcessesTest : public ::testing::Test {
protected:
    w32test::TempFolder temp;
    win32::Processes processes;
    const std::string child = helper_program("w32_child.exe");

    std::uint32_t run(const std::vector<std::string>& parameters, plat::NoConsole no_console = plat::NoConsole::no)
    {
        return processes.start(plat::build_command_line(child, parameters), {no_console, true});
    }
};

TEST_F(ProcessesTest, TheChildReceivesItsArgumentsThroughARealStart)
{
    const std::vector<std::string> sent{"plain",
                                        "with blank",
                                        "\"pre quoted\"",
                                        "--defaults-file=\"C:\\a b\\my.ini\"",
                                        "\xC3\xA9t\xC3\xA9",
                                        R"(C:\a b\)",
                                        plat::quote_argument(R"(zk_x\\)")};
    std::vector<std::string> parameters{"args", temp / "args.txt"};
    parameters.insert(parameters.end(), sent.begin(), sent.end());
    ASSERT_EQ(run(parameters), 0u);
    EXPECT_EQ(file_bytes(temp / "args.txt"),
              "plain\nwith blank\npre quoted\n--defaults-file=C:\\a b\\my.ini\n"
              "\xC3\xA9t\xC3\xA9\nC:\\a b\\\nzk_x\\\\\n");
}

std::map<std::string, std::string> read_probe(const std::string& path)
{
    std::map<std::string, std::string> values;
    const std::string text = file_bytes(path);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

TEST_F(ProcessesTest, TheChildInheritsEnvironmentAndFolderAndGetsTheConsoleAsAsked)
{
    // This process's folder and environment, put back however the test ends.
    struct Restore {
        wchar_t folder[MAX_PATH + 1]{};
        ~Restore()
        {
            ::SetCurrentDirectoryW(folder);
            ::SetEnvironmentVariableW(L"BRK_W32_PROBE", nullptr);
        }
    } restore;
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH + 1, restore.folder), 0u);
    ASSERT_TRUE(::SetEnvironmentVariableW(L"BRK_W32_PROBE", L"inherited \u00e9"));
    ASSERT_TRUE(::SetCurrentDirectoryW(win32::to_wide(temp.path()).c_str()));

    // detached: no console at all; no_window: a console without a window; no: the console of a
    // console parent, or (from a GUI program) a console window of its own. Under Wine this test
    // program may run without a console, and its child then has none either.
    DWORD own[4];
    const bool test_has_console = ::GetConsoleProcessList(own, 4) > 0;
    struct Case {
        plat::NoConsole no_console;
        bool console;
    };
    const Case cases[] = {{plat::NoConsole::detached, false},
                          {plat::NoConsole::no_window, true},
                          {plat::NoConsole::no, test_has_console}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.no_console));
        ASSERT_EQ(run({"probe", temp / "probe.txt"}, c.no_console), 0u);
        auto probe = read_probe(temp / "probe.txt");
        EXPECT_EQ(probe["consoles"] != "0", c.console) << probe["consoles"];
        EXPECT_EQ(probe["priority"], std::to_string(NORMAL_PRIORITY_CLASS));
        EXPECT_EQ(probe["probe"], "inherited \xC3\xA9");
        EXPECT_EQ(probe["folder"], temp.path());
    }
}

}  // namespace
