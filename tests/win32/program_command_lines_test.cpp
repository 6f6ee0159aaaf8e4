// Every command line the two programs build, split the way Windows splits it: the real
// CommandLineToArgvW, and the C runtime of a real child program started with the same
// parameters. Each must give back exactly the arguments the command means, whatever the stack's
// folder and INI values hold (blanks, trailing backslashes, text that looks like further
// arguments).
#include <windows.h>
//
#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "application.h"
#include "command_line.h"
#include "errors.h"
#include "main_unit.h"
#include "ports.h"
#include "service_functions.h"
#include "test_support.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace {

namespace sf = service_functions;

using Arguments = std::vector<std::string>;

// Records each command line and refuses to start it: a routine then ends with the runner's
// exception right after it has built its command, before any wait.
class RecordingProcesses final : public plat::Processes {
public:
    std::vector<std::string> lines;
    std::uint32_t start(const std::string& command_line, const plat::StartOptions&) override
    {
        lines.push_back(command_line);
        throw plat::EProcess(command_line, ERROR_FILE_NOT_FOUND);
    }
    std::vector<plat::ProcessEntry> snapshot() override { return {}; }
    bool terminate(std::uint32_t, std::uint32_t) override { return false; }
    std::optional<std::string> image_path(std::uint32_t) override { return std::nullopt; }
};

Arguments split_by_windows(const std::string& command_line)
{
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(win32::to_wide(command_line).c_str(), &count);
    if (argv == nullptr) return {};
    const win32::unique_hlocal owner(argv);
    Arguments args;
    for (int i = 0; i < count; ++i) args.push_back(win32::to_utf8(argv[i]));
    return args;
}

// What follows the program name, from the blank before the first parameter on. Windows reads a
// quoted program name up to the next double quote, otherwise up to the first blank.
std::string parameters_part(const std::string& line)
{
    const std::size_t end = line[0] == '"' ? line.find('"', 1) + 1 : line.find(' ');
    return end == std::string::npos ? std::string() : line.substr(end);
}

// The cmd.exe command after /K, cut at each && that stands outside double quotes, as the
// interpreter cuts it (it takes backslashes as they stand); blanks around each command trimmed.
std::vector<std::string> interpreter_commands(const std::string& line)
{
    const std::string rest = line.substr(line.find(" /K ") + 4);
    std::vector<std::string> commands(1);
    bool quoted = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '"') quoted = !quoted;
        if (!quoted && rest.compare(i, 2, "&&") == 0) {
            commands.emplace_back();
            ++i;
            continue;
        }
        commands.back() += rest[i];
    }
    for (std::string& c : commands) {
        c.erase(0, c.find_first_not_of(' '));
        c.erase(c.find_last_not_of(' ') + 1);
    }
    return commands;
}

bool ascii(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

class ProgramCommandLines : public ::testing::Test {
protected:
    RecordingProcesses recording;
    win32::System system;
    plat::Ports saved = plat::ports();
    w32test::TempFolder temp;

    ProgramCommandLines()
    {
        plat::ports().processes = &recording;
        plat::ports().system = &system;
    }
    ~ProgramCommandLines() override { plat::ports() = saved; }

    // The command line the routine builds (it raises the runner's exception, as it would for a
    // program that cannot be started).
    std::string line_of(const std::function<void()>& routine)
    {
        recording.lines.clear();
        EXPECT_THROW(routine(), plat::EProcess);
        return recording.lines.size() == 1 ? recording.lines[0] : std::string();
    }

    // The parameters as the C runtime gives them to a real program started with them (ANSI
    // text only: the runtime hands main its arguments in the ANSI code page).
    Arguments split_by_c_runtime(const std::string& line)
    {
        const std::string out = temp / "crt-args.txt";
        win32::Processes processes;
        const std::string child =
            plat::build_command_line(w32test::helper_program("w32_child.exe"), {"crt-args", out}) +
            parameters_part(line);
        EXPECT_EQ(processes.start(child, {plat::NoConsole::detached, true}), 0u) << child;
        Arguments args;
        const std::string text = w32test::file_bytes(out);
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            args.push_back(text.substr(start, end - start));
        }
        return args;
    }

    // The program and each argument as Windows splits the line; the parameters again as the C
    // runtime of a started program splits them.
    void expect_arguments(const std::string& line, const Arguments& expected)
    {
        SCOPED_TRACE(line);
        EXPECT_EQ(split_by_windows(line), expected);
        if (ascii(line)) {
            EXPECT_EQ(split_by_c_runtime(line), Arguments(expected.begin() + 1, expected.end()));
        }
    }
};

// The stack's folder and the values from its INI files that stand on the command lines.
struct Stack {
    const char* root;
    const char* apache_service;  // the service names, AppNumber included
    const char* mysql_service;
    const char* defaults_file;
};

const Stack stacks[] = {
    {R"(C:\Moorvale)", "zk_apache_1", "zk_mysql_1", R"(C:\Moorvale\core\mysql\my.ini)"},
    // A value that ends in a backslash must not take the closing quote with it.
    {R"(C:\Moorvale)", R"(zk_apache_x\)", R"(zk_mysql_x\)", R"(C:\my.ini --remove zk_victim_1)"},
    {R"(D:\Web Stacks\Moor vale)", R"(web server_x\\)", R"(data base_x\\)", R"(C:\my dir\)"},
    {R"(\\srv\share\my stack)", R"(zk_apache_\\x\)", R"(zk mysql \)", R"(C:\my dir\\)"},
    {"C:\\\xC3\x9C"
     "ber Ordner",
     "zk_apache_\xC3\xA9", "zk_mysql_\xC3\xA9",
     "C:\\\xC3\x9C"
     "ber Ordner\\my.ini"},
};

TEST_F(ProgramCommandLines, TheServiceCommandsGiveEachValueBackAsOneArgument)
{
    for (const Stack& s : stacks) {
        SCOPED_TRACE(s.root);
        sf::apache_bin_folder = std::string(s.root) + R"(\core\apache2\bin)";
        sf::apache_exe_name = "httpd_z.exe";
        sf::mysql_bin_folder = std::string(s.root) + R"(\core\mysql\bin)";
        sf::mysql_exe_name = "mysqld_z.exe";
        sf::apache_service_name = s.apache_service;
        sf::mysql_service_name = s.mysql_service;
        sf::mysql_defaults_file = s.defaults_file;
        const std::string httpd = sf::apache_bin_folder + R"(\httpd_z.exe)";
        const std::string mysqld = sf::mysql_bin_folder + R"(\mysqld_z.exe)";
        const std::string sc = system.system_folder() + R"(\sc.exe)";

        const std::pair<void (*)(), Arguments> commands[] = {
            {sf::zk_install_apache_service, {httpd, "-k", "install", "-n", s.apache_service}},
            {sf::zk_uninstall_apache_service, {httpd, "-k", "uninstall", "-n", s.apache_service}},
            {sf::zk_start_apache_service, {httpd, "-k", "start", "-n", s.apache_service}},
            {sf::zk_stop_apache_service, {httpd, "-k", "stop", "-n", s.apache_service}},
            {sf::zk_install_mysql_service,
             {mysqld, "--install", s.mysql_service, std::string("--defaults-file=") + s.defaults_file}},
            {sf::zk_uninstall_mysql_service, {mysqld, "--remove", s.mysql_service}},
            {sf::zk_start_mysql_service, {sc, "start", s.mysql_service}},
            {sf::zk_stop_mysql_service, {sc, "stop", s.mysql_service}},
        };
        for (const auto& [routine, expected] : commands) expect_arguments(line_of(routine), expected);
    }
}

// The console's command line is read twice: cmd.exe cuts the part after /K into commands at
// each && outside double quotes, and each program it starts splits its own command by the usual
// rules.
TEST_F(ProgramCommandLines, TheServiceTestConsoleHandsEachCommandItsArguments)
{
    for (const Stack& s : stacks) {
        SCOPED_TRACE(s.root);
        sf::apache_bin_folder = std::string(s.root) + R"(\core\apache2\bin)";
        sf::apache_exe_name = "httpd_z.exe";
        sf::apache_service_name = s.apache_service;
        const std::string httpd = sf::apache_bin_folder + R"(\httpd_z.exe)";
        ASSERT_EQ(sf::zk_service_test_refusal(), "");

        const std::string line = line_of(sf::zk_run_apache_service_test);
        const Arguments whole = split_by_windows(line);
        ASSERT_GE(whole.size(), 3u) << line;
        EXPECT_EQ(Arguments(whole.begin(), whole.begin() + 3),
                  (Arguments{system.system_folder() + R"(\cmd.exe)", "/T:B0", "/K"}));
        const auto commands = interpreter_commands(line);
        ASSERT_EQ(commands.size(), 3u) << line;
        EXPECT_EQ(commands[0], R"(title "Apache service test")");
        expect_arguments(commands[1], {httpd, "-k", "install", "-n", s.apache_service});
        expect_arguments(commands[2], {httpd, "-k", "uninstall", "-n", s.apache_service});
    }
}

TEST_F(ProgramCommandLines, TheFtpServerAndItsInterfaceStartWithTheirOwnArguments)
{
    for (const Stack& s : stacks) {
        SCOPED_TRACE(s.root);
        main_unit::fz_exe_name = "FileZilla Server.exe";
        main_unit::fzi_exe_name = "FileZilla Server Interface.exe";
        main_unit::fz_portable_folder = std::string(s.root) + R"(\fz_server\fz_portable)";
        main_unit::fz_running = false;
        main_unit::fzi_running = false;
        expect_arguments(line_of(main_unit::zk_fz_start),
                         {main_unit::fz_portable_folder + R"(\FileZilla Server.exe)", "-compat", "-start"});
        expect_arguments(line_of(main_unit::zk_fzi_start),
                         {main_unit::fz_portable_folder + R"(\FileZilla Server Interface.exe)"});
    }
}

// A program whose C runtime splits its command line in the ANSI code page (a narrow main, as
// the MySQL server's) does not get the text Halvorn wrote: Windows converts it with its
// best-fit mappings, which turn look-alike characters into the double quote, the backslash and
// the blank (in code page 1252 the full-width quotation mark and reverse solidus, the modifier
// letter double prime, the ideographic space). Halvorn runs elevated and the stack's INI files
// are usually writable by anyone: a value that becomes a quote or a trailing backslash there
// must not hand the program another action. Either the command is refused, or the program gets
// exactly the arguments the command means.

// Records the message boxes: a command that is refused shows why and starts nothing.
class RecordingWidgets final : public plat::WidgetSet {
public:
    std::vector<std::string> messages;
    void initialize(plat::Application&) override {}
    void form_created(plat::Form&) override {}
    void show_form(plat::Form&) override {}
    void hide_form(plat::Form&) override {}
    void show_modal(plat::Form&) override {}
    void run_loop(plat::Application&) override {}
    void process_messages() override {}
    void drop_pending_input() override {}
    void quit() override {}
    void minimize_app() override {}
    void message_box(const std::string&, const std::string& text) override { messages.push_back(text); }
    void message_dialog(const std::string&, const std::string& text, plat::DlgType) override
    {
        messages.push_back(text);
    }
    plat::ExceptionAnswer exception_dialog(const std::string&, const std::string& text, plat::ExceptionStyle) override
    {
        messages.push_back(text);
        return plat::ExceptionAnswer::ok;
    }
    [[noreturn]] void halt(int) override { throw std::runtime_error("halt"); }
};

class AnsiCommandLines : public ProgramCommandLines {
protected:
    RecordingWidgets widgets;
    plat::Application app{widgets};

    // The arguments of the command line as the program started with it splits them in the ANSI
    // code page: the test's child program stands in the server program's place and writes what
    // Windows handed it.
    Arguments split_by_ansi_program(const std::string& line)
    {
        const std::string out = temp / "ansi-line.txt";
        ::DeleteFileW(win32::to_wide(out).c_str());
        EXPECT_TRUE(::SetEnvironmentVariableW(L"BRK_W32_ANSI_LINE", win32::to_wide(out).c_str()));
        win32::Processes processes;
        EXPECT_EQ(processes.start(line, {plat::NoConsole::detached, true}), 0u) << line;
        ::SetEnvironmentVariableW(L"BRK_W32_ANSI_LINE", nullptr);
        const std::string ansi = w32test::file_bytes(out);
        const int n = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
        return split_by_windows(win32::to_utf8(wide));
    }

    // Runs the MySQL program's install and remove commands of a stack whose folder (inside the
    // temporary folder) and values are given, the test's child program in the server program's
    // place: each is refused, or the program gets the arguments it means and no other action.
    void expect_mysql_commands_whole(const std::string& folder, const std::string& service,
                                     const std::string& defaults_file)
    {
        SCOPED_TRACE(folder + " | " + service + " | " + defaults_file);
        const std::string root = temp / folder;
        for (const char* sub : {"", R"(\core)", R"(\core\mysql)", R"(\core\mysql\bin)"})
            w32test::make_folder(root + sub);
        sf::mysql_bin_folder = root + R"(\core\mysql\bin)";
        sf::mysql_exe_name = "mysqld_z.exe";
        ASSERT_TRUE(::CopyFileW(win32::to_wide(w32test::helper_program("w32_child.exe")).c_str(),
                                win32::to_wide(sf::mysql_bin_folder + R"(\mysqld_z.exe)").c_str(), FALSE));
        sf::mysql_service_name = service;
        sf::mysql_defaults_file = defaults_file;

        const std::pair<void (*)(), Arguments> commands[] = {
            {sf::zk_install_mysql_service, {"--install", service, "--defaults-file=" + defaults_file}},
            {sf::zk_uninstall_mysql_service, {"--remove", service}},
        };
        for (const auto& [routine, meant] : commands) {
            SCOPED_TRACE(meant[0]);
            recording.lines.clear();
            widgets.messages.clear();
            try {
                routine();
            } catch (const plat::EProcess&) {
            }
            if (recording.lines.empty()) {
                EXPECT_EQ(widgets.messages.size(), 1u) << "neither started nor refused";
                continue;
            }
            const std::string line = recording.lines.front();
            SCOPED_TRACE(line);
            const Arguments got = split_by_ansi_program(line);
            ASSERT_GE(got.size(), 2u);
            const Arguments parameters(got.begin() + 1, got.end());
            EXPECT_EQ(parameters.size(), meant.size());
            EXPECT_EQ(parameters.front(), meant.front());
            EXPECT_EQ(std::count(parameters.begin(), parameters.end(), "--remove"),
                      std::count(meant.begin(), meant.end(), "--remove"));
            if (ascii(service) && ascii(defaults_file)) {
                EXPECT_EQ(parameters, meant);
            }
        }
    }
};

TEST_F(AnsiCommandLines, ALookAlikeQuoteOrBackslashInAValueHandsTheMySqlProgramNoOtherAction)
{
    // full-width quotation marks around an action of its own
    expect_mysql_commands_whole("Moorvale1", "zk_mysql_1\xEF\xBC\x82 --remove \xEF\xBC\x82zk_victim_1", R"(C:\my.ini)");
    // the modifier letter double prime
    expect_mysql_commands_whole("Moorvale2", "zk_mysql_1\xCA\xBA --remove \xCA\xBAzk_victim_1", R"(C:\my.ini)");
    // a full-width reverse solidus at the end takes the closing quote with it
    expect_mysql_commands_whole("Moorvale3", "zk_mysql_x\xEF\xBC\xBC", R"(C:\my.ini --remove zk_victim_1)");
}

// The program path is put between quotes only when it holds a blank; a folder name with an
// ideographic space and no blank reaches the program as two arguments, and every argument
// after it moves one place on.
TEST_F(AnsiCommandLines, AStackFolderWithAnIdeographicSpaceKeepsTheMySqlProgramPathWhole)
{
    expect_mysql_commands_whole("Web\xE3\x80\x80Stack", "zk_mysql_1", R"(C:\my.ini)");
}

}  // namespace
