// Halvorn end to end: the real program in a stack tree laid out by the test, with the stand-in
// Apache-like and MySQL-like programs, real INI and configuration files and real services of
// the Wine session, driven through its window as a person would.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "handles.h"
#include "small_disk.h"
#include "test_support.h"
#include "ui_driver.h"
#include "wide_string.h"

namespace {

namespace fs = std::filesystem;

// Control ids of the main window and of the About box.
constexpr int gb_apache = 1001, gb_mysql = 1006, btn_info = 1013, btn_about = 1014, btn_service_test = 1015;
constexpr int about_label1 = 1102, about_label2 = 1103;
// Within a service group, after the group box's id.
constexpr int install_button = 1, install_indicator = 2, start_button = 3, start_indicator = 4;

constexpr COLORREF lime = 0x00FF00, red = 0x0000FF, gray = 0x808080;
constexpr int action_ms = 30000;  // one service action with its confirmation

// --- files ---

std::optional<std::string> file_bytes(const std::string& windows_path)
{
    std::ifstream in(fs::path(win32::to_wide(windows_path)), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool folder_exists(const std::string& windows_path)
{
    const DWORD attributes = ::GetFileAttributesW(win32::to_wide(windows_path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Every file below a folder, by its path relative to that folder.
std::map<std::string, std::string> tree_bytes(const std::string& windows_folder)
{
    std::map<std::string, std::string> files;
    const fs::path base(win32::to_wide(windows_folder));
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[win32::to_utf8(fs::relative(entry.path(), base).wstring())] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// --- services ---

struct ServiceState {
    bool exists = false;
    bool running = false;
};

ServiceState service_state(const std::string& name)
{
    const win32::unique_schandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return {};
    const win32::unique_schandle service(
        ::OpenServiceW(manager.get(), win32::to_wide(name).c_str(), SERVICE_QUERY_STATUS));
    if (!service) return {};
    SERVICE_STATUS status{};
    if (!::QueryServiceStatus(service.get(), &status)) return {true, false};
    return {true, status.dwCurrentState == SERVICE_RUNNING};
}

std::string system_folder()
{
    wchar_t buffer[MAX_PATH + 1];
    const UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetSystemDirectoryW failed");
    return win32::to_utf8(std::wstring_view(buffer, n));
}

// Runs the system's sc.exe to its end and answers its exit code.
DWORD sc(const std::string& arguments)
{
    std::wstring line = win32::to_wide("\"" + system_folder() + "\\sc.exe\" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                          &info)) {
        throw std::runtime_error("cannot run sc.exe " + arguments + " (error " + std::to_string(::GetLastError()) +
                                 ")");
    }
    const win32::unique_handle process(info.hProcess), thread(info.hThread);
    if (::WaitForSingleObject(process.get(), action_ms) != WAIT_OBJECT_0) {
        throw std::runtime_error("sc.exe " + arguments + " did not end");
    }
    DWORD code = 0;
    if (!::GetExitCodeProcess(process.get(), &code)) throw std::runtime_error("GetExitCodeProcess failed");
    return code;
}

// --- processes and the console ---

// The first process of that program file name started by the parent.
DWORD child_process(DWORD parent, const std::wstring& exe_name)
{
    const win32::unique_snapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ParentProcessID == parent && ::lstrcmpiW(entry.szExeFile, exe_name.c_str()) == 0) {
            return entry.th32ProcessID;
        }
    }
    return 0;
}

// A visible console window on the screen.
HWND find_console()
{
    HWND found = nullptr;
    ::EnumWindows(
        [](HWND hwnd, LPARAM out) -> BOOL {
            const std::string cls = uidrv::class_name(hwnd);
            if (::IsWindowVisible(hwnd) && (cls == "WineConsoleClass" || cls == "ConsoleWindowClass")) {
                *reinterpret_cast<HWND*>(out) = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// What a console shows, read by attaching to the console of one of its processes.
std::string console_text(DWORD pid)
{
    ::FreeConsole();
    if (!::AttachConsole(pid)) return {};
    std::wstring text;
    {
        const win32::unique_file screen(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                      nullptr));
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (screen && ::GetConsoleScreenBufferInfo(screen.get(), &info)) {
            const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwCursorPosition.Y + 1);
            text.resize(cells);
            DWORD read = 0;
            if (::ReadConsoleOutputCharacterW(screen.get(), text.data(), cells, COORD{0, 0}, &read)) {
                text.resize(read);
            } else {
                text.clear();
            }
        }
    }
    ::FreeConsole();
    return win32::to_utf8(text);
}

// --- the stack ---

// The configuration files of a stack with PHP 8.2, in their stack form: line breaks of every
// kind, a UTF-8 and a UTF-16 file with their marks, a last line without a break.
const std::vector<std::pair<std::string, std::string>>& stack_configuration()
{
    static const std::vector<std::pair<std::string, std::string>> files = {
        {"core\\apache2\\conf\\httpd.conf",
         "# The stack's Apache\nDefine ZKROOT \"${ZK_ROOTF}\"\nServerRoot \"${SRVROOT}\"\nListen ${AP_PORT}\n"
         "ServerName ${ZK_SERVERNAME}:${AP_PORT}\nDocumentRoot \"${ZK_ROOTF_WWW}\"\n"},
        {"core\\apache2\\conf\\extra\\httpd-autoindex.conf", "Alias /icons/ \"${SRVROOT}/icons/\"\r\n"},
        {"core\\apache2\\conf\\extra\\httpd-dav.conf", "DavLockDB \"${SRVROOT}/var/DavLock\"\r\n\r\n"},
        {"core\\apache2\\conf\\extra\\httpd-manual.conf", "AliasMatch ^/manual \"${SRVROOT}/manual\""},
        {"core\\apache2\\conf\\extra\\httpd-multilang-errordoc.conf", "Alias /error/ \"${SRVROOT}/error/\"\r"},
        {"core\\apache2\\conf\\extra\\httpd-sni.conf", "<VirtualHost *:${AP_SSL_PORT}>\n</VirtualHost>\n"},
        {"core\\apache2\\conf\\extra\\httpd-ssl.conf",
         "\xEF\xBB\xBFListen ${AP_SSL_PORT}\nSSLCertificateFile \"${ZK_ROOTF_SSL}/server.crt\"\n"},
        {"core\\apache2\\conf\\extra\\httpd-userdir.conf", "UserDir \"${HOME}\\home\"\n"},
        {"core\\apache2\\conf\\extra\\httpd-vhosts.conf", "# no variable here\r\n"},
        {"core\\php82\\php_production.ini", "extension_dir = \"${ZK_ROOTF}/core/${PHP_SELECT}/ext\"\n"},
        {"core\\php82\\php-cli.ini", std::string("\xFF\xFE$\0{\0H\0O\0M\0E\0}\0\n\0", 18)},
        {"core\\apache2\\conf\\extra_zk\\php82.conf",
         "PHPIniDir \"${ZK_ROOTF}/core/${PHP_SELECT}\"\nLoad ${PHP_INI_SELECT}\n"},
    };
    return files;
}

struct GroupLook {
    std::string caption;
    bool install_enabled = false;
    std::string install_caption;
    COLORREF install_color = 0;
    bool start_enabled = false;
    std::string start_caption;
    COLORREF start_color = 0;
    bool operator==(const GroupLook&) const = default;
};

void PrintTo(const GroupLook& g, std::ostream* os)
{
    *os << "{\"" << g.caption << "\", install " << g.install_enabled << " \"" << g.install_caption << "\" " << std::hex
        << g.install_color << ", start " << g.start_enabled << " \"" << g.start_caption << "\" " << g.start_color
        << std::dec << "}";
}

class HalvornE2E : public ::testing::Test {
protected:
    uidrv::StackTree stack;
    // The service names the driver's INI gives: of this test process alone.
    const std::string app_number = "e2e" + std::to_string(::GetCurrentProcessId());
    const std::string apache_service = "zk_apache_" + app_number;
    const std::string mysql_service = "zk_mysql_" + app_number;
    std::optional<uidrv::Program> app;
    HWND main = nullptr;

    HalvornE2E()
    {
        stack.add_halvorn();
        stack.write("home\\zk_config\\zk_user.ini", "[USER]\r\nAP_PORT=8088\r\nZK_ROOTF_WWW=./www\r\n");
    }

    ~HalvornE2E() override
    {
        if (app) app->terminate();
        for (const std::string& name : {apache_service, mysql_service}) {
            if (!service_state(name).exists) continue;
            static_cast<void>(sc("stop " + name));
            uidrv::wait_until([&] { return !service_state(name).running; }, 10000);
            static_cast<void>(sc("delete " + name));
        }
    }

    void add_apache() const
    {
        stack.copy_in(uidrv::windows_path(BRK_HTTPD_Z_EXE), "core\\apache2\\bin\\httpd_z.exe");
        for (const auto& [relative, text] : stack_configuration()) stack.write(relative, text);
    }

    void add_mysql() const
    {
        stack.copy_in(uidrv::windows_path(BRK_MYSQLD_Z_EXE), "core\\mysql\\bin\\mysqld_z.exe");
        stack.write("core\\mysql\\my.ini", "[mysqld]\r\nport=33061\r\n");
    }

    // A service of the Apache-like stand-in, made with the system's sc.exe, and started if asked.
    void create_service(const std::string& name, bool start) const
    {
        ASSERT_EQ(
            sc("create " + name + " binPath= \"" + stack.path("core\\apache2\\bin\\httpd_z.exe") + " -k runservice\""),
            0u);
        if (start) {
            static_cast<void>(sc("start " + name));
            ASSERT_TRUE(uidrv::wait_until([&] { return service_state(name).running; }, action_ms)) << name;
        }
    }

    // Started as from the desktop, without this test's console and standard handles: a console
    // program that Halvorn starts would otherwise use them in place of a console window of its own.
    void launch()
    {
        ::FreeConsole();
        const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        HANDLE saved[3];
        for (int i = 0; i < 3; ++i) {
            saved[i] = ::GetStdHandle(kinds[i]);
            ::SetStdHandle(kinds[i], nullptr);
        }
        std::optional<std::runtime_error> failure;
        try {
            app.emplace(uidrv::Program::launch(stack.halvorn_exe()));
        } catch (const std::runtime_error& e) {
            failure = e;
        }
        for (int i = 0; i < 3; ++i) ::SetStdHandle(kinds[i], saved[i]);
        if (failure) throw *failure;
        main = app->wait_window("Brackwell Service");
    }

    std::optional<uidrv::ControlInfo> control(int id) const { return uidrv::control(main, id); }
    HWND hwnd(int id) const { return control(id).value().hwnd; }
    std::string text(int id) const { return control(id).value().text; }
    bool enabled(int id) const { return control(id).value().enabled; }

    // The colour on the screen, once the window has painted it.
    COLORREF color(int id, COLORREF expected) const
    {
        COLORREF seen = 0;
        uidrv::wait_until([&] { return (seen = uidrv::screen_color(hwnd(id))) == expected; }, 3000);
        return seen;
    }

    GroupLook look(int group, const GroupLook& expected) const
    {
        return {text(group),
                enabled(group + install_button),
                text(group + install_button),
                color(group + install_indicator, expected.install_color),
                enabled(group + start_button),
                text(group + start_button),
                color(group + start_indicator, expected.start_color)};
    }

    void click(int id) const { uidrv::click(hwnd(id)); }

    // Waits for the handler's closing refresh to write that caption.
    bool wait_caption(int id, const std::string& caption) const
    {
        return uidrv::wait_until([&] { return text(id) == caption; }, action_ms);
    }

    // The next message box: its text; OK pressed, and gone.
    std::string answer_box(std::string* caption = nullptr) const
    {
        const HWND box = app->wait_dialog(action_ms);
        const std::string message = uidrv::dialog_text(box);
        if (caption) *caption = uidrv::window_text(box);
        EXPECT_TRUE(uidrv::press(box, "OK")) << message;
        EXPECT_TRUE(uidrv::wait_until([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 5000));
        return message;
    }

    void screenshot(const std::string& name, HWND window = nullptr) const
    {
        const std::string file = uidrv::screenshot_folder() + "\\" + name;
        EXPECT_NO_THROW(uidrv::save_screenshot(file, window ? window : main)) << file;
    }

    // Closes the window and waits for the program to end.
    void close()
    {
        uidrv::close_window(main);
        ASSERT_TRUE(app->wait_exit().has_value()) << "Halvorn still runs";
        app.reset();
    }

    void install_or_uninstall(const std::string& then) const
    {
        click(gb_apache + install_button);
        ASSERT_TRUE(wait_caption(gb_apache + install_button, then));
    }

    // The stack's files below core but the server program, whose bytes would flood a report.
    std::map<std::string, std::string> core_files() const
    {
        auto tree = tree_bytes(stack.path("core"));
        std::erase_if(tree, [](const auto& file) { return file.first.rfind("apache2\\bin\\", 0) == 0; });
        return tree;
    }

    std::string zk_rootf() const
    {
        std::string rootf = stack.root();
        for (char& c : rootf) {
            if (c == '\\') c = '/';
        }
        return rootf;
    }
};

// --- the window's states ---

enum class State { folders_missing, not_installed, installed_stopped, running };

class WindowStates : public HalvornE2E, public ::testing::WithParamInterface<State> {};

TEST_P(WindowStates, CaptionsEnabledStatesAndIndicators)
{
    const State state = GetParam();
    if (state != State::folders_missing) {
        add_apache();
        add_mysql();
    }
    if (state == State::installed_stopped || state == State::running) {
        create_service(apache_service, state == State::running);
        create_service(mysql_service, state == State::running);
    }
    launch();

    const std::string apache_name = "Apache Service name:  " + apache_service;
    const std::string mysql_name = "MySQL Service name:  " + mysql_service;
    GroupLook apache, mysql;
    const char* shot = "";
    switch (state) {
        case State::folders_missing:
            apache = {"Apache server NOT installed", false, "Install service", gray, false, "Run service", gray};
            mysql = {
                "MySQL or MariaDB server NOT installed", false, "Install service", gray, false, "Run service", gray};
            shot = "halvorn-state-a-folders-missing.png";
            break;
        case State::not_installed:
            apache = {apache_name, true, "Install service", red, false, "Run service", red};
            mysql = {mysql_name, true, "Install service", red, false, "Run service", red};
            shot = "halvorn-state-b-not-installed.png";
            break;
        case State::installed_stopped:
            apache = {apache_name, true, "Uninstall service", lime, true, "Run service", red};
            mysql = {mysql_name, true, "Uninstall service", lime, true, "Run service", red};
            shot = "halvorn-state-c-installed-stopped.png";
            break;
        case State::running:
            apache = {apache_name, false, "Uninstall service", lime, true, "Stop service", lime};
            mysql = {mysql_name, false, "Uninstall service", lime, true, "Stop service", lime};
            shot = "halvorn-state-d-running.png";
            break;
    }
    EXPECT_EQ(look(gb_apache, apache), apache);
    EXPECT_EQ(look(gb_mysql, mysql), mysql);
    EXPECT_TRUE(enabled(btn_service_test));  // no back-up folder
    screenshot(shot);
}

std::string state_name(const ::testing::TestParamInfo<State>& info)
{
    const char* const names[] = {"a_folders_missing", "b_not_installed", "c_installed_stopped", "d_running"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Halvorn, WindowStates,
                         ::testing::Values(State::folders_missing, State::not_installed, State::installed_stopped,
                                           State::running),
                         state_name);

// --- service rounds ---

TEST_F(HalvornE2E, ApacheRoundRewritesAndRestoresTheConfiguration)
{
    add_apache();
    add_mysql();
    const auto before = tree_bytes(stack.path("core"));
    launch();

    click(gb_apache + install_button);
    ASSERT_TRUE(wait_caption(gb_apache + install_button, "Uninstall service"));
    EXPECT_TRUE(service_state(apache_service).exists);
    EXPECT_FALSE(enabled(btn_service_test));
    // Rewritten with the stack's values: exactly, for the main file.
    const std::string root = stack.root(), rootf = zk_rootf();
    EXPECT_EQ(file_bytes(stack.path("core\\apache2\\conf\\httpd.conf")),
              "# The stack's Apache\r\nDefine ZKROOT \"" + rootf + "\"\r\nServerRoot \"" + root +
                  "\\core\\apache2\"\r\nListen 8088\r\nServerName localhost:8088\r\nDocumentRoot \"" + rootf +
                  "/www\"\r\n");
    EXPECT_EQ(file_bytes(stack.path("core\\apache2\\conf\\extra\\httpd-ssl.conf")),
              "\xEF\xBB\xBFListen 443\r\nSSLCertificateFile \"" + rootf + "/ssl/server.crt\"\r\n");
    for (const auto& [relative, text] : stack_configuration()) {
        const std::string now = file_bytes(stack.path(relative)).value_or("");
        EXPECT_EQ(now.find("${"), std::string::npos) << relative;
        EXPECT_EQ(now.find(std::string("$\0{\0", 4)), std::string::npos) << relative;
        // The copy of the stack form.
        const std::string name = fs::path(relative).filename().string();
        EXPECT_EQ(file_bytes(stack.path("core\\service_back\\" + name)), text) << name;
    }
    EXPECT_EQ(color(gb_apache + install_indicator, lime), lime);
    screenshot("halvorn-apache-installed.png");

    click(gb_apache + start_button);
    ASSERT_TRUE(wait_caption(gb_apache + start_button, "Stop service"));
    EXPECT_TRUE(service_state(apache_service).running);
    EXPECT_FALSE(enabled(gb_apache + install_button));
    EXPECT_EQ(color(gb_apache + start_indicator, lime), lime);
    screenshot("halvorn-apache-running.png");

    click(gb_apache + start_button);
    ASSERT_TRUE(wait_caption(gb_apache + start_button, "Run service"));
    EXPECT_FALSE(service_state(apache_service).running);
    EXPECT_TRUE(enabled(gb_apache + install_button));

    click(gb_apache + install_button);
    ASSERT_TRUE(wait_caption(gb_apache + install_button, "Install service"));
    EXPECT_FALSE(service_state(apache_service).exists);
    EXPECT_FALSE(folder_exists(stack.path("core\\service_back")));
    EXPECT_EQ(tree_bytes(stack.path("core")), before);  // byte for byte
    EXPECT_TRUE(enabled(btn_service_test));
    EXPECT_EQ(color(gb_apache + install_indicator, red), red);
    EXPECT_FALSE(uidrv::find_dialog(app->pid())) << "no failure text was expected";
}

TEST_F(HalvornE2E, MySqlRoundThroughScExe)
{
    add_apache();
    add_mysql();
    // A program of that name in Halvorn's own folder, which Windows' search for a program named
    // without a folder would find first: it would start no service, so the round would fail.
    stack.copy_in(uidrv::windows_path(BRK_MYSQLD_Z_EXE), "sc.exe");
    const auto before = tree_bytes(stack.root());
    launch();

    click(gb_mysql + install_button);
    ASSERT_TRUE(wait_caption(gb_mysql + install_button, "Uninstall service"));
    EXPECT_TRUE(service_state(mysql_service).exists);

    click(gb_mysql + start_button);
    ASSERT_TRUE(wait_caption(gb_mysql + start_button, "Stop service"));
    EXPECT_TRUE(service_state(mysql_service).running);
    EXPECT_EQ(color(gb_mysql + start_indicator, lime), lime);
    screenshot("halvorn-mysql-running.png");

    click(gb_mysql + start_button);
    ASSERT_TRUE(wait_caption(gb_mysql + start_button, "Run service"));
    EXPECT_FALSE(service_state(mysql_service).running);

    click(gb_mysql + install_button);
    ASSERT_TRUE(wait_caption(gb_mysql + install_button, "Install service"));
    EXPECT_FALSE(service_state(mysql_service).exists);
    EXPECT_EQ(tree_bytes(stack.root()), before);  // MySQL actions touch no file
    EXPECT_FALSE(uidrv::find_dialog(app->pid()));
}

TEST_F(HalvornE2E, AMissingConfigurationFileEndsTheProgramAfterTwoMessages)
{
    add_apache();
    ASSERT_TRUE(fs::remove(fs::path(win32::to_wide(stack.path("core\\apache2\\conf\\extra\\httpd-sni.conf")))));
    const auto before = tree_bytes(stack.root());
    launch();

    click(gb_apache + install_button);
    EXPECT_EQ(answer_box(), "The following configuration files were not found:\r\n\r\n" +
                                stack.path("core\\apache2\\conf\\extra\\httpd-sni.conf") +
                                "\r\n\r\nPlease resolve this issue and try again.\r\n");
    EXPECT_EQ(answer_box(), "Config file/s not found. Application will now terminate.");
    const auto code = app->wait_exit();
    ASSERT_TRUE(code.has_value()) << "Halvorn still runs";
    EXPECT_FALSE(service_state(apache_service).exists);
    EXPECT_EQ(tree_bytes(stack.root()), before);
}

// --- a full disk ---

// The stack's core folder on a small disk of its own. The first run's back-up meets the full
// disk; space is freed, Halvorn is started again, the service installed and removed: every
// configuration file ends as it was.
TEST_F(HalvornE2E, AFullDiskDuringTheBackUpLosesNoConfigurationFileAcrossTwoRuns)
{
    std::string why_not;
    const auto disk = w32test::SmallDisk::mount(16u << 20, why_not);
    if (!disk) GTEST_SKIP() << why_not;
    ASSERT_TRUE(disk->link(stack.path("core")));
    add_apache();
    // Larger than the room that will be left, so that its copy stops part way.
    const std::string autoindex = "core\\apache2\\conf\\extra\\httpd-autoindex.conf";
    stack.write(autoindex, "#" + std::string(20000, '-') + "\r\nAlias /icons/ \"${SRVROOT}/icons/\"\r\n");
    const auto files = [&] { return core_files(); };
    const auto before = files();
    ASSERT_TRUE(disk->fill(12000));

    launch();
    click(gb_apache + install_button);
    const std::string missing = answer_box();
    EXPECT_EQ(missing.rfind("The following back-up files were not found:\r\n\r\n", 0), 0u) << missing;
    EXPECT_NE(missing.find(stack.path("core\\service_back\\httpd-autoindex.conf") + "\r\n"), std::string::npos)
        << missing;
    EXPECT_EQ(answer_box(), "Unable to back-up files. Application will now terminate.");
    ASSERT_TRUE(app->wait_exit().has_value()) << "Halvorn still runs";
    // Nothing was rewritten, and the back-up folder holds whole copies only.
    auto after_first = files();
    for (auto it = after_first.begin(); it != after_first.end();) {
        if (it->first.rfind("service_back\\", 0) != 0) {
            ++it;
            continue;
        }
        const std::string name = it->first.substr(std::string("service_back\\").size());
        if (name == "halvorn-record.txt") {
            // The record of the copies, none of them trusted: no file was rewritten.
            std::istringstream lines(it->second);
            std::string line;
            std::getline(lines, line);
            EXPECT_EQ(line, "Halvorn back-up record\r");
            while (std::getline(lines, line)) EXPECT_EQ(line.rfind("-\t", 0), 0u) << line;
            it = after_first.erase(it);
            continue;
        }
        const auto source = std::find_if(before.begin(), before.end(), [&](const auto& file) {
            return fs::path(win32::to_wide(file.first)).filename() == fs::path(win32::to_wide(name));
        });
        EXPECT_TRUE(source != before.end() && source->second == it->second) << name << " is no whole copy";
        it = after_first.erase(it);
    }
    EXPECT_EQ(after_first, before);
    EXPECT_FALSE(service_state(apache_service).exists);

    disk->free();
    launch();
    click(gb_apache + install_button);
    ASSERT_TRUE(wait_caption(gb_apache + install_button, "Uninstall service"));
    EXPECT_TRUE(service_state(apache_service).exists);
    click(gb_apache + install_button);
    ASSERT_TRUE(wait_caption(gb_apache + install_button, "Install service"));
    EXPECT_FALSE(service_state(apache_service).exists);
    EXPECT_FALSE(folder_exists(stack.path("core\\service_back")));
    EXPECT_EQ(files(), before);  // byte for byte, and nothing more
    EXPECT_FALSE(uidrv::find_dialog(app->pid())) << "no message was expected";
}

// --- input made while an action blocks the window ---

// The program's lines in the record the stand-in server programs keep: its arguments, one line
// per start, separated by tabs.
std::vector<std::vector<std::string>> recorded_starts(const std::string& record)
{
    std::vector<std::vector<std::string>> starts;
    std::istringstream lines(file_bytes(record).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        starts.push_back(fields);
    }
    return starts;
}

// A double-click: the second click comes while the first one's action waits for the service
// and stays in the queue until the action has ended. It must not reach the button that the
// action's refresh has just given the opposite caption.
class DoubleClick : public HalvornE2E {
protected:
    const std::string record = stack.path("recorded-starts.txt");

    // Halvorn started with the stand-in server programs recording their starts: it hands its
    // environment on to the programs it starts.
    void launch_recording()
    {
        struct RecordFor {
            explicit RecordFor(const std::string& file)
            {
                ::SetEnvironmentVariableW(L"BRK_STAND_IN_RECORD", win32::to_wide(file).c_str());
            }
            ~RecordFor() { ::SetEnvironmentVariableW(L"BRK_STAND_IN_RECORD", nullptr); }
        } recording(record);
        launch();
    }

    // Two posted clicks, `gap_ms` apart (the person's pace, not a wait for the program); returns
    // once everything queued behind them, a replayed click's action included, has been handled:
    // then the information box, clicked next, has come and gone.
    void double_click(int id, int gap_ms) const
    {
        const HWND button = hwnd(id);
        uidrv::mouse_click(button);
        ::Sleep(gap_ms);
        uidrv::mouse_click(button);
        click(btn_info);
        EXPECT_EQ(answer_box().rfind("Errors in Apache configuration files", 0), 0u);
    }
};

TEST_F(DoubleClick, OnInstallServiceInstallsOnceAndRemovesNothing)
{
    add_apache();
    add_mysql();
    launch_recording();
    double_click(gb_mysql + install_button, 150);
    EXPECT_EQ(recorded_starts(record),
              (std::vector<std::vector<std::string>>{
                  {"mysqld_z", "--install", mysql_service, "--defaults-file=" + stack.path("core\\mysql\\my.ini")}}));
    EXPECT_TRUE(service_state(mysql_service).exists);
    EXPECT_EQ(text(gb_mysql + install_button), "Uninstall service");
    EXPECT_FALSE(uidrv::find_dialog(app->pid()));
}

TEST_F(DoubleClick, OnRunServiceLeavesItRunning)
{
    add_apache();
    add_mysql();
    create_service(mysql_service, false);
    launch();
    double_click(gb_mysql + start_button, 500);
    EXPECT_TRUE(service_state(mysql_service).running);
    EXPECT_EQ(text(gb_mysql + start_button), "Stop service");
    EXPECT_FALSE(uidrv::find_dialog(app->pid()));
}

// A key pressed on the keyboard (down and up), as a person presses it: Windows puts it in the
// queue of the foreground window's thread, and it goes to whatever control has the focus when
// that thread takes it out.
void press_on_keyboard(WORD virtual_key)
{
    INPUT keys[2]{};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = virtual_key;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(::SendInput(2, keys, sizeof(INPUT)), 2u);
}

// The person presses Enter again while "Install service" waits for a service that never comes
// (the server program installs nothing). The key was meant for the blocked window; the failure
// text that ends the wait must stay until the person closes it, or nothing tells them the
// action failed.
TEST_F(HalvornE2E, AKeyPressedDuringTheWaitLeavesTheFailureTextOpen)
{
    add_apache();
    stack.copy_in(uidrv::windows_path(BRK_HTTPD_Z_EXE), "core\\mysql\\bin\\mysqld_z.exe");  // installs nothing
    stack.write("core\\mysql\\my.ini", "[mysqld]\r\n");
    launch();
    ASSERT_EQ(::GetForegroundWindow(), main) << "keys would go to another window";

    const HWND install = hwnd(gb_mysql + install_button);
    click(gb_mysql + install_button);
    ASSERT_TRUE(uidrv::wait_until([&] { return !::IsWindowEnabled(install); }, action_ms));
    press_on_keyboard(VK_RETURN);

    // The failure text comes after 61 checks a second apart; the refresh enables the button once
    // the text has been closed.
    constexpr int failure_ms = 61000 + action_ms;
    HWND box = nullptr;
    ASSERT_TRUE(uidrv::wait_until(
        [&] {
            box = uidrv::find_dialog(app->pid());
            return box != nullptr || ::IsWindowEnabled(install);
        },
        failure_ms));
    // Seen a moment later still: a box that the queued key closes goes at once.
    ::Sleep(500);
    box = uidrv::find_dialog(app->pid());
    ASSERT_NE(box, nullptr) << "the failure text was closed by the key pressed during the wait";
    EXPECT_EQ(uidrv::dialog_text(box), " Failed to Install MYSQL as a service");
    EXPECT_FALSE(::IsWindowEnabled(install));
    EXPECT_TRUE(uidrv::press(box, "OK"));
    EXPECT_TRUE(wait_caption(gb_mysql + install_button, "Install service"));
}

// --- the back-up across runs ---

// The service is installed with PHP 8.2, PHP_SELECT is changed to php74, Halvorn is started again
// and removes the service: the files of PHP 8.2 are put back, those of PHP 7.4 were never touched.
TEST_F(HalvornE2E, APhpSelectionChangedWhileInstalledChangesNothingOfWhatTheRemovalPutsBack)
{
    add_apache();
    stack.write("core\\php74\\php_production.ini", "extension_dir = \"${ZK_ROOTF}/core/php74/ext\"\r\n");
    stack.write("core\\php74\\php-cli.ini", "; PHP 7.4 on the command line ${HOME}\r\n");
    stack.write("core\\apache2\\conf\\extra_zk\\php74.conf", "PHPIniDir \"${ZK_ROOTF}/core/php74\"\r\n");
    const auto before = core_files();
    launch();
    install_or_uninstall("Uninstall service");
    EXPECT_EQ(file_bytes(stack.path("core\\php82\\php_production.ini")).value_or("").find("${"), std::string::npos);
    close();

    stack.write("home\\zk_config\\zk_user.ini", "[USER]\r\nAP_PORT=8088\r\nZK_ROOTF_WWW=./www\r\nPHP_SELECT=php74\r\n");
    launch();
    install_or_uninstall("Install service");
    EXPECT_FALSE(service_state(apache_service).exists);
    EXPECT_EQ(core_files(), before);  // byte for byte, and no back-up folder
    EXPECT_FALSE(uidrv::find_dialog(app->pid())) << "no message was expected";
}

// Another program holds a copy open while the service is removed, so the copy cannot be deleted.
// The file is edited later, and the service installed and removed again: the edit stays.
TEST_F(HalvornE2E, ACopyThatCouldNotBeDeletedIsNotTakenForALaterBackUp)
{
    add_apache();
    auto expected = core_files();
    launch();
    install_or_uninstall("Uninstall service");
    {
        const w32test::HeldFile held(stack.path("core\\service_back\\httpd-manual.conf"), GENERIC_READ,
                                     FILE_SHARE_READ);
        install_or_uninstall("Install service");
        EXPECT_TRUE(folder_exists(stack.path("core\\service_back")));
        EXPECT_EQ(file_bytes(stack.path("core\\apache2\\conf\\extra\\httpd-manual.conf")),
                  expected["apache2\\conf\\extra\\httpd-manual.conf"]);
    }
    const std::string edited = "# edited after the removal\r\nAliasMatch ^/manual \"${SRVROOT}/manual\"\r\n";
    stack.write("core\\apache2\\conf\\extra\\httpd-manual.conf", edited);
    expected["apache2\\conf\\extra\\httpd-manual.conf"] = edited;
    install_or_uninstall("Uninstall service");
    EXPECT_EQ(file_bytes(stack.path("core\\service_back\\httpd-manual.conf")), edited);
    install_or_uninstall("Install service");
    EXPECT_EQ(core_files(), expected);
    EXPECT_FALSE(uidrv::find_dialog(app->pid())) << "no message was expected";
}

// The back-up folder is a link (under Wine: a link of the host, which Wine shows as a junction)
// to a folder outside the stack: Install is refused with its name and changes nothing, and once
// the link is gone the service goes in and out with every file as it was.
TEST_F(HalvornE2E, ALinkedBackUpFolderIsRefusedAndNothingOutsideTheStackChanges)
{
    add_apache();
    const auto before = core_files();
    const w32test::TempFolder outside;
    w32test::make_file(outside / "keep.txt", "not the stack's");
    const std::string back_folder = stack.path("core\\service_back");
    if (!w32test::make_link(back_folder, outside.path(), true)) GTEST_SKIP() << "no link can be made here";
    struct Unlink {
        std::string path;
        ~Unlink() { w32test::remove_link(path, true); }
    } unlink{back_folder};
    launch();
    click(gb_apache + install_button);
    const std::string refusal = answer_box();
    EXPECT_EQ(refusal.rfind("The back-up folder\r\n\r\n" + back_folder + "\r\n\r\nis a link to another place", 0), 0u)
        << refusal;
    ASSERT_TRUE(wait_caption(gb_apache + install_button, "Install service"));
    EXPECT_FALSE(service_state(apache_service).exists);
    EXPECT_EQ(tree_bytes(outside.path()), (std::map<std::string, std::string>{{"keep.txt", "not the stack's"}}));
    for (const auto& [relative, text] : stack_configuration()) {
        EXPECT_EQ(file_bytes(stack.path(relative)), text) << relative;
    }
    close();

    ASSERT_TRUE(w32test::remove_link(back_folder, true));
    launch();
    install_or_uninstall("Uninstall service");
    install_or_uninstall("Install service");
    EXPECT_EQ(core_files(), before);
    EXPECT_EQ(tree_bytes(outside.path()), (std::map<std::string, std::string>{{"keep.txt", "not the stack's"}}));
    EXPECT_FALSE(uidrv::find_dialog(app->pid())) << "no message was expected";
}

// --- the Apache service test ---

TEST_F(HalvornE2E, ServiceTestConsoleInstallsAndRemovesTheServiceAndRestoresTheFiles)
{
    add_apache();
    const auto before = tree_bytes(stack.path("core"));
    launch();

    click(btn_service_test);
    EXPECT_EQ(answer_box(), "All required configuration files exist.");
    EXPECT_EQ(answer_box(), "All required backed-up configuration files exist.");
    EXPECT_EQ(answer_box(), "Original configuration updated.\r\nVariables replaced with absolute paths.");

    HWND console = nullptr;
    ASSERT_TRUE(uidrv::wait_until([&] { return (console = find_console()) != nullptr; }, 10000));
    const DWORD cmd = child_process(app->pid(), L"cmd.exe");
    ASSERT_NE(cmd, 0u);
    // The stand-in installed the service (it refuses while a variable is left) and removed it.
    std::string output;
    EXPECT_TRUE(uidrv::wait_until(
        [&] {
            output = console_text(cmd);
            return output.find("service is removed.") != std::string::npos;
        },
        action_ms))
        << output;
    EXPECT_NE(output.find("The \"" + apache_service + "\" service is installed."), std::string::npos) << output;
    EXPECT_FALSE(service_state(apache_service).exists);
    // While the console is open the files hold absolute values and the copies lie in the folder.
    EXPECT_EQ(file_bytes(stack.path("core\\apache2\\conf\\httpd.conf")).value_or("").find("${"), std::string::npos);
    EXPECT_EQ(tree_bytes(stack.path("core\\service_back")).size(), stack_configuration().size() + 1)
        << "the copies and their record";
    EXPECT_NO_THROW(uidrv::save_screenshot(uidrv::screenshot_folder() + "\\halvorn-service-test-console.png"));

    uidrv::close_window(console);
    EXPECT_EQ(answer_box(), "If any errors were reported, fix them.\r\nOtherwise, the service will not run.");
    EXPECT_EQ(answer_box(), "Restored back-up files.\r\nRemoved back-up files and folder.");
    EXPECT_FALSE(folder_exists(stack.path("core\\service_back")));
    EXPECT_EQ(tree_bytes(stack.path("core")), before);
    EXPECT_TRUE(app->running());
}

TEST_F(HalvornE2E, InformationDialog)
{
    launch();
    click(btn_info);
    std::string caption;
    const std::string text = answer_box(&caption);
    EXPECT_EQ(caption, "Apache service test information");
    EXPECT_EQ(text.rfind("Errors in Apache configuration files will prevent Apache running as a service.\r\n\r\n"
                         "Apache service test performs the following:\r\n1) Check configuration files exist\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\r\n10) Delete back-up files and folder\r\n\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("If any errors were reported, you must fix them before the service \r\n"
                        "can be installed and started from the Brackwell Service utility."),
              std::string::npos)
        << text;
    EXPECT_TRUE(app->running());
}

TEST_F(HalvornE2E, AboutBoxTwiceWithTheSameTexts)
{
    launch();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("opening " + std::to_string(round + 1));
        click(btn_about);
        const HWND about = app->wait_window("About");
        EXPECT_EQ(uidrv::control(about, about_label1).value().text, "Kestrane Tessaline \r\nHalvorn 2.5.1");
        const std::string credits = uidrv::control(about, about_label2).value().text;
        EXPECT_EQ(credits.rfind("Halvorn", 0), 0u) << credits;
        EXPECT_NE(credits.find("\r\n\r\nPeople / developers who have contributed to Brackwell:\r\n- "),
                  std::string::npos)
            << credits;
        if (round == 0) screenshot("halvorn-about-box.png", about);
        uidrv::close_window(about);
        ASSERT_TRUE(uidrv::wait_until([&] { return !::IsWindowVisible(about) && ::IsWindowEnabled(main); }, 5000));
    }
    EXPECT_TRUE(app->running());
}

}  // namespace
