// The stand-ins as the end-to-end tests and the demo use them, run under Wine: the service
// programs' commands against the real service manager, the Apache-like program's refusal of an
// unresolved variable, the FTP server's port and the interface's window.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "fixed_buffer.h"
#include "handles.h"
#include "socket_handle.h"
#include "stand_in.h"
#include "system_error.h"
#include "wide_string.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using stand_in::in_quotes;

namespace {

// Throws with the system's text for the last error, so it must follow the failing call directly;
// an exception that escapes a test fails that test.
void check(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(std::string(what) + ": " + win32::system_message(::GetLastError()));
}

// Services live in the session's one service manager, which parallel tests share.
std::wstring unique_name(std::wstring_view prefix)
{
    // Process id, tick count and a per-process counter keep names apart between test processes
    // running side by side and between calls in one process, for example prefix1234_567890_1.
    static int counter = 0;
    return std::wstring(prefix) + std::to_wstring(::GetCurrentProcessId()) + L"_" +
           std::to_wstring(::GetTickCount64()) + L"_" + std::to_wstring(++counter);
}

fs::path stand_ins_folder() { return stand_in::program_path().parent_path(); }

fs::path system_program(const wchar_t* name)
{
    const auto folder = win32::read_fixed_buffer(
        [](wchar_t* buffer, DWORD capacity) { return ::GetSystemDirectoryW(buffer, capacity); });
    check(folder.has_value(), "GetSystemDirectoryW");
    return fs::path(*folder) / name;
}

// A started process, ended by force if a test leaves it running (ctest would wait for it).
class Process {
public:
    // With an output handle, standard output and error both go to it, and inheritance is turned on
    // so the child receives it. The command line is copied because CreateProcessW may write into
    // its buffer.
    Process(const std::wstring& command_line, DWORD flags, HANDLE output = nullptr)
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (output != nullptr) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = output;
            startup.hStdError = output;
        }
        PROCESS_INFORMATION info{};
        std::wstring line = command_line;
        check(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, output != nullptr, flags, nullptr, nullptr,
                               &startup, &info),
              "CreateProcessW");
        process_.reset(info.hProcess);
        const win32::unique_handle thread(info.hThread);
        id_ = info.dwProcessId;
    }
    // A zero wait only tests whether the process has ended; one still running is ended with exit
    // code 1.
    ~Process()
    {
        if (::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT)
            static_cast<void>(::TerminateProcess(process_.get(), 1));
    }
    HANDLE handle() const { return process_.get(); }
    DWORD id() const { return id_; }
    // The exit code, or nothing when the process is still running after the wait.
    std::optional<DWORD> wait(std::chrono::milliseconds limit) const
    {
        if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return {};
        DWORD code = 0;
        check(::GetExitCodeProcess(process_.get(), &code), "GetExitCodeProcess");
        return code;
    }

private:
    win32::unique_handle process_;
    DWORD id_ = 0;
};

struct Finished {
    DWORD exit_code;
    std::string output;
};

// Runs a console program to its end, its output read through a pipe.
Finished run(const std::wstring& command_line)
{
    // The pipe is made inheritable and then its read end is taken back, so only the write end
    // reaches the child.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    check(::CreatePipe(&read_end, &write_end, &inherit, 0), "CreatePipe");
    const win32::unique_handle reader(read_end);
    win32::unique_handle writer(write_end);
    check(::SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0), "SetHandleInformation");
    // CREATE_NO_WINDOW leaves the child without a console, so say() finds no console mode on the
    // pipe and writes UTF-8, which the narrow output can be searched for.
    const Process process(command_line, CREATE_NO_WINDOW, writer.get());
    writer.reset();  // the pipe ends when the child's copy closes
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(reader.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    // A child still running after 60 seconds throws, and the Process destructor then ends it.
    const auto code = process.wait(60s);
    if (!code) throw std::runtime_error("still running: " + win32::to_utf8(command_line));
    return {*code, output};
}

// The service's current state, or nothing when no service of that name exists.
std::optional<DWORD> service_state(const std::wstring& name)
{
    // Only a missing service maps to nothing; any other failure to open or query throws, so a test
    // cannot mistake an error for a removed service.
    const win32::unique_schandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    check(manager.valid(), "OpenSCManagerW");
    const win32::unique_schandle service(::OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
    if (!service && ::GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) return {};
    check(service.valid(), "OpenServiceW");
    SERVICE_STATUS status{};
    check(::QueryServiceStatus(service.get(), &status), "QueryServiceStatus");
    return status.dwCurrentState;
}

// Asks twice: first with no buffer, which must fail with ERROR_INSUFFICIENT_BUFFER and give the
// size, then into a byte buffer of that size whose strings the config points into.
std::wstring service_binary_path(const std::wstring& name)
{
    const win32::unique_schandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    check(manager.valid(), "OpenSCManagerW");
    const win32::unique_schandle service(::OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_CONFIG));
    check(service.valid(), "OpenServiceW");
    DWORD needed = 0;
    check(!::QueryServiceConfigW(service.get(), nullptr, 0, &needed) && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER,
          "QueryServiceConfigW size");
    std::string buffer(needed, '\0');
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    check(::QueryServiceConfigW(service.get(), config, needed, &needed), "QueryServiceConfigW");
    return config->lpBinaryPathName;
}

// Leaves no service behind when a test stops half-way.
class ServiceCleanup {
public:
    explicit ServiceCleanup(std::wstring name) : name_(std::move(name)) {}
    ServiceCleanup(const ServiceCleanup&) = delete;
    ServiceCleanup& operator=(const ServiceCleanup&) = delete;
    // Best effort: a service that is already gone answers errors here, and they change nothing.
    ~ServiceCleanup()
    {
        const win32::unique_schandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (!manager) return;
        const win32::unique_schandle service(
            ::OpenServiceW(manager.get(), name_.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
        if (!service) return;
        SERVICE_STATUS status{};
        // Waits only when the stop was accepted: up to 50 polls of 100 ms, about five seconds,
        // ending early on a failed query; the delete follows either way.
        if (::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
            for (int i = 0;
                 i < 50 && ::QueryServiceStatus(service.get(), &status) && status.dwCurrentState != SERVICE_STOPPED;
                 ++i) {
                ::Sleep(100);
            }
        }
        static_cast<void>(::DeleteService(service.get()));
    }

private:
    std::wstring name_;
};

// A stack folder tree in the temporary folder, its path holding a blank as many real ones do.
class Stack {
public:
    // The blank in the prefix gives a root such as "stand ins 1234_567890_1", so every command
    // line must quote its paths. httpd_z.exe goes into core\apache2\bin because it checks the conf
    // folder beside its bin folder.
    Stack() : root_(fs::temp_directory_path() / unique_name(L"stand ins "))
    {
        fs::create_directories(apache_bin());
        fs::create_directories(root_ / L"core" / L"apache2" / L"conf" / L"extra");
        fs::create_directories(mysql_bin());
        fs::create_directories(fz_portable());
        fs::copy_file(stand_ins_folder() / L"httpd_z.exe", httpd());
        fs::copy_file(stand_ins_folder() / L"mysqld_z.exe", mysqld());
        // A comment may speak of a variable: the server does not read it.
        write(L"core\\apache2\\conf\\httpd.conf",
              "  # Written from ${SRVROOT}\r\nServerRoot \"C:/Moorvale/core/apache2\"\r\nListen 8080\r\n");
        write(L"core\\apache2\\conf\\extra\\httpd-ssl.conf", "Listen 8443\r\n");
        write(L"core\\mysql\\my.ini", "[mysqld]\r\nport=3306\r\n");
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack()
    {
        std::error_code ignored;  // a leftover folder in the prefix's temporary folder harms nobody
        fs::remove_all(root_, ignored);
    }

    // Truncates each time, so a case may replace a file the constructor wrote. ASSERT_TRUE returns
    // only from this function: the test is marked failed but its caller goes on.
    void write(const fs::path& relative, std::string_view content) const
    {
        std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
        out << content;
        ASSERT_TRUE(out.good()) << (root_ / relative).string();
    }
    fs::path path(const fs::path& relative) const { return root_ / relative; }
    fs::path apache_bin() const { return root_ / L"core" / L"apache2" / L"bin"; }
    fs::path mysql_bin() const { return root_ / L"core" / L"mysql" / L"bin"; }
    fs::path fz_portable() const { return root_ / L"fz_server" / L"fz_portable"; }
    fs::path httpd() const { return apache_bin() / L"httpd_z.exe"; }
    fs::path mysqld() const { return mysql_bin() / L"mysqld_z.exe"; }

private:
    fs::path root_;
};

// The four command lines of one cycle; they need not come from one program, as the MySQL-like test
// starts and stops through sc.exe.
struct Commands {
    std::wstring install;
    std::wstring start;
    std::wstring stop;
    std::wstring remove;
};

void expect_service_cycle(const std::wstring& name, const Commands& commands, const std::wstring& binary_path)
{
    // Declared first so it still runs after any ASSERT ends the cycle early.
    const ServiceCleanup cleanup(name);
    const Finished install = run(commands.install);
    // Each step asserts its exit code, since later steps need the earlier ones; the states are
    // only expected, and the stored binary path must match character for character, quotes
    // included.
    ASSERT_EQ(install.exit_code, 0u) << install.output;
    EXPECT_EQ(service_state(name), SERVICE_STOPPED);
    EXPECT_EQ(service_binary_path(name), binary_path);

    const Finished start = run(commands.start);
    ASSERT_EQ(start.exit_code, 0u) << start.output;
    EXPECT_EQ(service_state(name), SERVICE_RUNNING);

    const Finished stop = run(commands.stop);
    ASSERT_EQ(stop.exit_code, 0u) << stop.output;
    EXPECT_EQ(service_state(name), SERVICE_STOPPED);

    const Finished remove = run(commands.remove);
    ASSERT_EQ(remove.exit_code, 0u) << remove.output;
    EXPECT_EQ(service_state(name), std::nullopt);
}

TEST(ApacheLike, InstallsStartsStopsAndRemovesItsService)
{
    const Stack stack;
    const std::wstring name = unique_name(L"stand in apache ");
    // Both the program path and the name hold blanks and are quoted; the expected binary path is
    // the quoted program followed by -k runservice.
    const std::wstring httpd = in_quotes(stack.httpd().wstring());
    const std::wstring named = L" -n " + in_quotes(name);
    expect_service_cycle(name,
                         {httpd + L" -k install" + named, httpd + L" -k start" + named, httpd + L" -k stop" + named,
                          httpd + L" -k uninstall" + named},
                         httpd + L" -k runservice");
}

// The service utility starts and stops the MySQL service with sc.exe.
TEST(MySqlLike, InstallsAndRemovesItsServiceWhichScStartsAndStops)
{
    const Stack stack;
    const std::wstring name = unique_name(L"stand in mysql ");
    const std::wstring mysqld = in_quotes(stack.mysqld().wstring());
    const std::wstring sc = in_quotes(system_program(L"sc.exe").wstring());
    // The defaults path and the service's name both hold blanks, so the expected binary path has
    // each between double quotes: program, --defaults-file= with the quoted path, then the quoted
    // name.
    const std::wstring defaults = L"--defaults-file=" + in_quotes(stack.path(L"core\\mysql\\my.ini").wstring());
    expect_service_cycle(
        name,
        {mysqld + L" --install " + in_quotes(name) + L" " + defaults, sc + L" start " + in_quotes(name),
         sc + L" stop " + in_quotes(name), mysqld + L" --remove " + in_quotes(name)},
        mysqld + L" " + defaults + L" " + in_quotes(name));
}

TEST(ApacheLike, RefusesToInstallWhileAVariableIsUnresolved)
{
    struct Case {
        const wchar_t* file;
        const char* content;  // nullptr: the file is missing
        const char* said;
    };
    const Case cases[] = {
        {L"core\\apache2\\conf\\httpd.conf", "ServerRoot \"C:/x\"\nListen ${AP_PORT}\n",
         "httpd.conf, line 2: the variable ${AP_PORT} is not resolved"},
        {L"core\\apache2\\conf\\extra\\httpd-ssl.conf",
         "# SSL\r\n\r\nSSLCertificateFile \"${ZK_ROOTF_SSL}/server.crt\"\r\n",
         "httpd-ssl.conf, line 3: the variable ${ZK_ROOTF_SSL} is not resolved"},
        {L"core\\apache2\\conf\\extra\\httpd-vhosts.conf", "DocumentRoot \"${ZK_ROOTF_WWW\"\n",
         "httpd-vhosts.conf, line 1: the variable ${ZK_ROOTF_WWW\" is not resolved"},
        {L"core\\apache2\\conf\\httpd.conf", nullptr, "Cannot open the configuration file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::to_utf8(c.file));
        const Stack stack;
        if (c.content != nullptr) {
            stack.write(c.file, c.content);
        } else {
            fs::remove(stack.path(c.file));
        }
        const std::wstring name = unique_name(L"stand in apache ");
        const ServiceCleanup cleanup(name);
        const Finished install = run(in_quotes(stack.httpd().wstring()) + L" -k install -n " + in_quotes(name));
        EXPECT_NE(install.exit_code, 0u);
        // Only the file name part is matched, since the folder differs each run; the message comes
        // back as UTF-8 through the pipe.
        EXPECT_NE(install.output.find(c.said), std::string::npos) << install.output;
        EXPECT_NE(install.output.find("was not installed"), std::string::npos) << install.output;
        EXPECT_EQ(service_state(name), std::nullopt);
    }
}

int free_port()
{
    // Binding to port 0 lets the system pick a free port, read back with getsockname; the probe
    // closes on return, leaving the port unbound for the server.
    const stand_in::unique_socket probe(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    check(probe.valid(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    check(::bind(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0, "bind");
    int length = sizeof address;
    check(::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0, "getsockname");
    return ntohs(address.sin_port);
}

// What a server on the loopback port says first, or nothing when no server takes the call.
std::optional<std::string> greeting(int port)
{
    const stand_in::unique_socket call(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    check(call.valid(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    check(::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr) == 1, "inet_pton");
    // A refused connection means nobody listens and gives nothing, unlike the empty string for a
    // server that took the call but said nothing.
    if (::connect(call.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    const DWORD timeout_ms = 5000;
    // On Windows the receive timeout is a DWORD of milliseconds; five seconds keeps a silent
    // server from stalling the test.
    check(::setsockopt(call.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout_ms),
                       sizeof timeout_ms) == 0,
          "setsockopt");
    char buffer[256];
    const int got = ::recv(call.get(), buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

// Each item stays on its own line, since the server reads the file line by line; the Admin port
// item gives it a line that must be passed over.
std::string server_xml(std::string_view ports_line)
{
    return std::string(
               "<FileZillaServer>\r\n    <Settings>\r\n        <Item name=\"Admin port\" "
               "type=\"numeric\">14147</Item>\r\n") +
           std::string(ports_line) + "\r\n    </Settings>\r\n</FileZillaServer>\r\n";
}

class FtpServer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(winsock_.started());
        // The copy lies beside the stack's XML, which the server looks for next to its own file.
        fs::copy_file(stand_ins_folder() / L"FileZilla Server.exe", program_);
    }
    std::wstring command(std::wstring_view arguments) const
    {
        return in_quotes(program_.wstring()) + L" " + std::wstring(arguments);
    }

    const stand_in::Winsock winsock_;
    const Stack stack_;
    // Declared after stack_, whose folder it uses; members start in declaration order.
    const fs::path program_ = stack_.fz_portable() / L"FileZilla Server.exe";
};

TEST_F(FtpServer, ListensOnTheXmlPortUntilTerminated)
{
    const int port = free_port();
    stack_.write(L"fz_server\\fz_portable\\FileZilla Server.xml",
                 server_xml("        <Item name=\"Serverports\" type=\"string\">" + std::to_string(port) + "</Item>"));
    // Detached, without a console, as the FTP controller starts it.
    const Process server(command(L"-compat -start"), DETACHED_PROCESS);

    std::optional<std::string> said;
    // The server needs a moment to read the XML and listen, so the call is retried every 50 ms for
    // up to 10 seconds.
    for (auto waited = 0ms; !said && waited < 10s; waited += 50ms) {
        said = greeting(port);
        if (!said) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(said.has_value()) << "nothing listens on port " << port;
    EXPECT_EQ(said->substr(0, 4), "220 ");

    // Once serving, the server does not end by itself, so it is ended with 255 to tell that end
    // from any of its own exit codes.
    check(::TerminateProcess(server.handle(), 255), "TerminateProcess");
    EXPECT_EQ(server.wait(10s), 255u);
    EXPECT_EQ(greeting(port), std::nullopt);
}

TEST_F(FtpServer, EndsByItselfWithoutAPortToServe)
{
    struct Case {
        const char* xml_line;  // nullptr: no "FileZilla Server.xml" at all
        const wchar_t* arguments;
        DWORD exit_code;
    };
    // Without -start the server ends with 2 before reading anything; a missing file, a missing
    // item, ftp which from_chars cannot read and 70000 above 65535 all give port 0 and so 3.
    const Case cases[] = {
        {"        <Item name=\"Serverports\" type=\"string\">2121</Item>", L"-compat", 2},
        {nullptr, L"-compat -start", 3},
        {"        <Item name=\"Admin password\" type=\"string\"></Item>", L"-compat -start", 3},
        {"        <Item name=\"Serverports\" type=\"string\">ftp</Item>", L"-compat -start", 3},
        {"        <Item name=\"Serverports\" type=\"string\">70000</Item>", L"-compat -start", 3},
    };
    const fs::path xml = stack_.fz_portable() / L"FileZilla Server.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml_line != nullptr ? c.xml_line : "no xml");
        if (c.xml_line != nullptr) {
            stack_.write(L"fz_server\\fz_portable\\FileZilla Server.xml", server_xml(c.xml_line));
        } else {
            fs::remove(xml);
        }
        const Process server(command(c.arguments), DETACHED_PROCESS);
        // Each case must end by itself within 10 seconds; a server that went on to listen would
        // time out and fail here.
        EXPECT_EQ(server.wait(10s), c.exit_code);
    }
}

// Walks the top-level windows and stops at the first visible one owned by the process; the
// capture-less lambda converts to the callback, and the context carries the search back.
HWND window_of(DWORD process_id)
{
    struct Search {
        DWORD process_id;
        HWND found;
    } search{process_id, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            // Hidden windows are passed over, so the window is found only after ShowWindow.
            if (owner != s->process_id || !::IsWindowVisible(window)) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(FtpInterface, ShowsItsWindowUntilClosed)
{
    const Process interface(in_quotes((stand_ins_folder() / L"FileZilla Server Interface.exe").wstring()), 0);
    HWND window = nullptr;
    for (auto waited = 0ms; window == nullptr && waited < 10s; waited += 50ms) {
        window = window_of(interface.id());
        if (window == nullptr) std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, nullptr);
    wchar_t caption[128] = {};
    ::GetWindowTextW(window, caption, 128);
    EXPECT_STREQ(caption, L"FileZilla Server Interface (stand-in)");
    // Still running after 300 ms shows the window stays rather than ending at once.
    EXPECT_EQ(interface.wait(300ms), std::nullopt);

    // WM_CLOSE goes to DefWindowProcW, which destroys the window; WM_DESTROY posts quit with 0,
    // which ends the message loop and becomes the exit code.
    check(::PostMessageW(window, WM_CLOSE, 0, 0), "PostMessageW");
    EXPECT_EQ(interface.wait(10s), 0u);
}

}  // namespace
