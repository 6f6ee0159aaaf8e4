// Larkspire end to end under Wine: the real program in a stack tree of its own, with the
// FileZilla stand-ins beside its configuration, driven through its window as a person would.
#include <windows.h>
#include <winsock2.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"
#include "ui_driver.h"
#include "wide_string.h"

namespace {

const std::string kTitle = "Kestrane FileZilla Controller";
const std::string kServerExe = "FileZilla Server.exe";
const std::string kInterfaceExe = "FileZilla Server Interface.exe";
const std::string kInterfaceTitle = "FileZilla Server Interface (stand-in)";

// Control ids of the window (the README lists them).
constexpr int kNameEdit = 2002, kPasswordEdit = 2003, kServerButton = 2004, kInterfaceButton = 2005, kSaveButton = 2006,
              kPortEdit = 2008, kServerIndicator = 2009, kInterfaceIndicator = 2010;

constexpr COLORREF kLime = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

const std::string kPassword = "e2e-Secret-42";
const std::string kPasswordDigest = "6ca8a9e270f4b23e13b25b74a8f9b4f0";  // MD5 of kPassword

// A file the program may be writing: one that cannot be opened reads as a text no file holds, so
// that a wait on the file goes on polling.
std::string read_file(const std::string& path)
{
    return w32test::try_file_bytes(path).value_or("<cannot open " + path + ">");
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        lines.push_back(text.substr(from, at - from));
    }
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// Process ids of every process with that program file name.
std::vector<DWORD> processes_named(const std::string& name)
{
    std::vector<DWORD> ids;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (win32::to_utf8(entry.szExeFile) == name) ids.push_back(entry.th32ProcessID);
    }
    ::CloseHandle(snapshot);
    return ids;
}

void kill_all(const std::string& name)
{
    for (DWORD pid : processes_named(name)) {
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (!process) continue;
        if (::TerminateProcess(process, 1)) ::WaitForSingleObject(process, 5000);
        ::CloseHandle(process);
    }
}

struct Winsock {
    Winsock()
    {
        WSADATA data;
        started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Winsock()
    {
        if (started) ::WSACleanup();
    }
    bool started = false;
};

// What a client connecting to 127.0.0.1:port reads first; empty when nobody accepts.
std::string greeting_on(int port)
{
    Winsock winsock;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string text;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        char buffer[128];
        const int got = ::recv(s, buffer, sizeof buffer, 0);
        if (got > 0) text.assign(buffer, static_cast<std::size_t>(got));
    }
    ::closesocket(s);
    return text;
}

// The process shows up in the list a moment before its socket listens.
bool serves(int port)
{
    return uidrv::wait_until([&] { return greeting_on(port).rfind("220 ", 0) == 0; }, 5000);
}

// A socket of the test that listens on the port, as a foreign program would.
class PortHolder {
public:
    explicit PortHolder(int port)
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        listening_ = socket_ != INVALID_SOCKET &&
                     ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(socket_, 1) == 0;
    }
    ~PortHolder()
    {
        if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    bool listening() const { return listening_; }

private:
    Winsock winsock_;
    SOCKET socket_ = INVALID_SOCKET;
    bool listening_ = false;
};

HWND control(HWND top, int id)
{
    const auto c = uidrv::control(top, id);
    return c ? c->hwnd : nullptr;
}

bool wait_text(HWND top, int id, const std::string& text, int timeout_ms = 20000)
{
    return uidrv::wait_until([&] { return uidrv::window_text(control(top, id)) == text; }, timeout_ms);
}

bool wait_color(HWND window, COLORREF color, int timeout_ms = 5000)
{
    return uidrv::wait_until([&] { return uidrv::screen_color(window) == color; }, timeout_ms);
}

// Replaces an edit's text the way a person does: select all, then type.
void retype(HWND edit, const std::string& text)
{
    ::PostMessageW(edit, EM_SETSEL, 0, -1);
    uidrv::type_text(edit, text);
}

bool becomes_minimised(HWND main)
{
    return uidrv::wait_until([&] { return ::IsIconic(main) != FALSE; }, 20000);
}

// The stand-in interface's window, once it shows (its process is listed a moment before).
HWND interface_window()
{
    HWND window = nullptr;
    uidrv::wait_until([&] { return (window = uidrv::find_window(kInterfaceTitle)) != nullptr; }, 5000);
    return window;
}

void restore(HWND main)
{
    ::ShowWindowAsync(main, SW_RESTORE);
    ASSERT_TRUE(uidrv::wait_until([&] { return !::IsIconic(main); }, 5000));
}

void screenshot(HWND window, const std::string& name)
{
    EXPECT_NO_THROW(uidrv::save_screenshot(uidrv::screenshot_folder() + "\\" + name, window));
}

// Puts the text on the clipboard and pastes it into the edit over its whole text, as a person
// pasting does: the edit's key filter does not see it.
bool paste(HWND edit, const std::string& text)
{
    const std::wstring wide = win32::to_wide(text);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return false;
    std::memcpy(::GlobalLock(memory), wide.c_str(), bytes);
    ::GlobalUnlock(memory);
    if (!uidrv::wait_until([] { return ::OpenClipboard(nullptr) != FALSE; }, 5000)) {
        ::GlobalFree(memory);
        return false;
    }
    ::EmptyClipboard();
    const bool placed = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    ::CloseClipboard();
    if (!placed) {
        ::GlobalFree(memory);
        return false;
    }
    ::PostMessageW(edit, EM_SETSEL, 0, -1);
    ::PostMessageW(edit, WM_PASTE, 0, 0);
    return true;
}

bool under_wine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Starts a program and lets it run; false when it cannot be started. (Wine gives no handle to
// wait on for a host program, so callers look for its effect.)
bool launch(std::wstring command_line)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info)) {
        return false;
    }
    if (info.hThread != nullptr) ::CloseHandle(info.hThread);
    if (info.hProcess != nullptr) ::CloseHandle(info.hProcess);
    return true;
}

std::wstring in_quotes(const std::string& text) { return L"\"" + win32::to_wide(text) + L"\""; }

// A free drive letter made to stand for a folder while the object lives, so that a stack can
// lie at the root of a drive. Windows maps it for the session as subst does; Wine reads its
// drives from links in the prefix's dosdevices folder, made here with the host's own ln (Wine
// starts host programs too).
class MappedDrive {
public:
    explicit MappedDrive(const std::string& folder)
    {
        const DWORD used = ::GetLogicalDrives();
        for (char c = 'Q'; c <= 'Y' && letter_ == 0; ++c) {
            if ((used & (1u << (c - 'A'))) == 0) letter_ = c;
        }
        if (letter_ == 0) return;
        if (!under_wine()) {
            mapped_ = ::DefineDosDeviceW(0, device().c_str(), win32::to_wide(folder).c_str()) != FALSE;
            return;
        }
        using UnixName = char*(CDECL*)(const wchar_t*);
        const auto unix_name = reinterpret_cast<UnixName>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        wchar_t prefix[4096];
        const DWORD length = ::GetEnvironmentVariableW(L"WINEPREFIX", prefix, 4096);
        if (unix_name == nullptr || length == 0 || length >= 4096) return;
        char* target = unix_name(win32::to_wide(folder).c_str());
        if (target == nullptr) return;
        link_ = win32::to_utf8(prefix) + "/dosdevices/" + static_cast<char>(letter_ - 'A' + 'a') + ":";
        mapped_ = launch(L"Z:\\bin\\ln -s " + in_quotes(target) + L" " + in_quotes(link_)) &&
                  uidrv::wait_until([&] { return present(); }, 5000);
        ::HeapFree(::GetProcessHeap(), 0, target);
    }
    ~MappedDrive()
    {
        if (!mapped_) return;
        if (link_.empty()) {
            ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, device().c_str(), nullptr);
        } else {
            if (launch(L"Z:\\bin\\rm -f " + in_quotes(link_))) uidrv::wait_until([&] { return !present(); }, 5000);
        }
    }
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    bool mapped() const { return mapped_; }
    std::string root() const { return std::string(1, letter_) + ":"; }

private:
    std::wstring device() const { return std::wstring(1, static_cast<wchar_t>(letter_)) + L":"; }
    bool present() const
    {
        const DWORD attributes = ::GetFileAttributesW((device() + L"\\").c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    char letter_ = 0;
    bool mapped_ = false;
    std::string link_;  // under Wine
};

class LarkspireE2E : public ::testing::Test {
protected:
    // The stand-ins are started by Larkspire, not by the driver: nothing else ends them.
    void TearDown() override
    {
        kill_all(kServerExe);
        kill_all(kInterfaceExe);
    }

    // Larkspire in <stack>\<under>fz_server, its settings, a server configuration written in
    // another place, the www folder, and (when asked) the FileZilla stand-ins.
    void lay_out(int port, bool stand_ins, const std::string& under = {})
    {
        under_ = under;
        stack.copy_in(uidrv::windows_path(LARK_EXE), under + "fz_server\\Larkspire.exe");
        stack.write(portable("zk_fz.ini"), "[FTP]\r\nFTP_port=" + std::to_string(port) +
                                               "\r\nAccount_Name=e2e_user\r\nAccount_password=" + kPassword +
                                               "\r\n\r\n[TIMERS]\r\nFZ_StartSafetyTime=20\r\nFZ_StopSafetyTime=10\r\n"
                                               "FZI_StartSafetyTime=20\r\nFZI_StopSafetyTime=10\r\n");
        stack.write(portable("FileZilla Server.xml"), shipped_xml(port));
        stack.make_folder(under + "www");
        if (stand_ins) {
            stack.copy_in(uidrv::windows_path(LARK_FZ_SERVER_STAND_IN), portable(kServerExe));
            stack.copy_in(uidrv::windows_path(LARK_FZ_INTERFACE_STAND_IN), portable(kInterfaceExe));
        }
    }

    static std::string shipped_xml(int port)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
               "<FileZillaServer>\r\n"
               "    <Settings>\r\n"
               "        <Item name=\"Serverports\" type=\"string\">" +
               std::to_string(port) +
               "</Item>\r\n"
               "        <Item name=\"SSL Key file\" type=\"string\">C:\\old\\Moorvale\\fz_server\\fz_portable\\"
               "certificate.crt</Item>\r\n"
               "        <Item name=\"SSL Certificate file\" type=\"string\">C:\\old\\Moorvale\\fz_server\\"
               "fz_portable\\certificate.crt</Item>\r\n"
               "    </Settings>\r\n"
               "    <Users>\r\n"
               "        <User Name=\"e2e_user\">\r\n"
               "            <Option Name=\"Pass\">" +
               kPasswordDigest +
               "</Option>\r\n"
               "            <Permissions>\r\n"
               "                <Permission Dir=\"C:\\old\\Moorvale\\www\">\r\n"
               "                </Permission>\r\n"
               "                <Permission Dir=\"C:\\old\\Moorvale\\www\\shared\">\r\n"
               "                </Permission>\r\n"
               "            </Permissions>\r\n"
               "        </User>\r\n"
               "    </Users>\r\n"
               "</FileZillaServer>\r\n";
    }

    std::string portable(const std::string& name) const { return under_ + "fz_server\\fz_portable\\" + name; }
    std::string root() const { return under_.empty() ? stack.root() : stack.path(under_.substr(0, under_.size() - 1)); }
    std::string exe() const { return stack.path(under_ + "fz_server\\Larkspire.exe"); }
    std::string xml() const { return read_file(stack.path(portable("FileZilla Server.xml"))); }

    // Starts the program (by default the stack's), lets its start-up edit the server's
    // configuration, closes it and answers the configuration's lines.
    std::vector<std::string> start_and_close(const std::string& program = {}) const
    {
        uidrv::Program app = uidrv::Program::launch(program.empty() ? exe() : program);
        const HWND main = app.wait_window(kTitle);
        const auto l = lines_of(xml());
        uidrv::close_window(main);
        EXPECT_TRUE(app.wait_exit().has_value());
        return l;
    }

    // The SSL items and the account's two permission folders of the shipped configuration name
    // the stack root r.
    static void expect_in_stack(const std::vector<std::string>& l, const std::string& r)
    {
        ASSERT_GE(l.size(), 14u);
        EXPECT_EQ(l[4], "        <Item name=\"SSL Key file\" type=\"string\">" + r +
                            "\\fz_server\\fz_portable\\certificate.crt</Item>");
        EXPECT_EQ(l[5], "        <Item name=\"SSL Certificate file\" type=\"string\">" + r +
                            "\\fz_server\\fz_portable\\certificate.crt</Item>");
        EXPECT_EQ(l[11], "                <Permission Dir=\"" + r + "\\www\">");
        EXPECT_EQ(l[13], "                <Permission Dir=\"" + r + "\\www\\shared\">");
    }

    uidrv::StackTree stack;
    std::string under_;
};

TEST_F(LarkspireE2E, WindowOpensWithTheSettingsOfItsIniFile)
{
    const int port = uidrv::unused_port();
    lay_out(port, true);
    uidrv::Program app = uidrv::Program::launch(exe());
    const HWND main = app.wait_window(kTitle);

    EXPECT_EQ(uidrv::window_text(control(main, kNameEdit)), "e2e_user");
    EXPECT_EQ(uidrv::window_text(control(main, kPortEdit)), std::to_string(port));
    EXPECT_NE(::GetWindowLongW(control(main, kPasswordEdit), GWL_STYLE) & ES_PASSWORD, 0) << "the password is masked";
    EXPECT_EQ(uidrv::window_text(control(main, kServerButton)), "Start FZ Server");
    EXPECT_EQ(uidrv::window_text(control(main, kInterfaceButton)), "Start Interface");
    EXPECT_TRUE(wait_color(control(main, kServerIndicator), kRed));
    EXPECT_TRUE(wait_color(control(main, kInterfaceIndicator), kRed));
    EXPECT_EQ(uidrv::find_dialog(app.pid()), nullptr) << "no default-password warning";

    uidrv::close_window(main);
    EXPECT_TRUE(app.wait_exit().has_value());
}

TEST_F(LarkspireE2E, StartsAndStopsTheServer)
{
    const int port = uidrv::unused_port();
    lay_out(port, true);
    uidrv::Program app = uidrv::Program::launch(exe());
    const HWND main = app.wait_window(kTitle);

    uidrv::click(control(main, kServerButton));
    ASSERT_TRUE(wait_text(main, kServerButton, "Stop FZ Server"));
    EXPECT_TRUE(wait_color(control(main, kServerIndicator), kLime));
    EXPECT_EQ(processes_named(kServerExe).size(), 1u);
    EXPECT_TRUE(serves(port)) << "the stand-in serves the configured port";
    EXPECT_TRUE(::IsWindowEnabled(control(main, kServerButton)));
    screenshot(main, "larkspire-server-running.png");

    uidrv::click(control(main, kServerButton));
    ASSERT_TRUE(wait_text(main, kServerButton, "Start FZ Server"));
    EXPECT_TRUE(wait_color(control(main, kServerIndicator), kRed));
    EXPECT_TRUE(processes_named(kServerExe).empty());
    EXPECT_EQ(greeting_on(port), "");
    EXPECT_TRUE(app.running());
}

TEST_F(LarkspireE2E, StartsAndStopsTheInterfaceAndMinimisesAfterwards)
{
    lay_out(uidrv::unused_port(), true);
    uidrv::Program app = uidrv::Program::launch(exe());
    const HWND main = app.wait_window(kTitle);

    uidrv::click(control(main, kInterfaceButton));
    ASSERT_TRUE(becomes_minimised(main)) << "minimised after the start";
    EXPECT_EQ(uidrv::window_text(control(main, kInterfaceButton)), "Stop Interface");
    EXPECT_NE(interface_window(), nullptr);
    restore(main);
    EXPECT_TRUE(wait_color(control(main, kInterfaceIndicator), kLime));

    uidrv::click(control(main, kInterfaceButton));
    ASSERT_TRUE(becomes_minimised(main)) << "minimised after the stop";
    EXPECT_TRUE(processes_named(kInterfaceExe).empty());
    restore(main);
    EXPECT_TRUE(wait_text(main, kInterfaceButton, "Start Interface"));
    EXPECT_TRUE(wait_color(control(main, kInterfaceIndicator), kRed));
}

// Closed outside Larkspire while its window is minimised: the restore reads the process list.
TEST_F(LarkspireE2E, RestoreShowsAnInterfaceClosedOutside)
{
    lay_out(uidrv::unused_port(), true);
    uidrv::Program app = uidrv::Program::launch(exe());
    const HWND main = app.wait_window(kTitle);
    uidrv::click(control(main, kInterfaceButton));
    ASSERT_TRUE(becomes_minimised(main));
    const HWND opened = interface_window();
    ASSERT_NE(opened, nullptr);

    uidrv::close_window(opened);
    ASSERT_TRUE(uidrv::wait_until([] { return processes_named(kInterfaceExe).empty(); }, 5000));
    restore(main);

    EXPECT_TRUE(wait_text(main, kInterfaceButton, "Start Interface", 5000));
    EXPECT_TRUE(wait_color(control(main, kInterfaceIndicator), kRed));
}

TEST_F(LarkspireE2E, MissingServerProgramGivesTheExceptionBoxAndLeavesTheButtonUsable)
{
    lay_out(uidrv::unused_port(), false);
    uidrv::Program app = uidrv::Program::launch(exe());
    const HWND main = app.wait_window(kTitle);

    uidrv::click(control(main, kServerButton));
    const HWND box = app.wait_dialog();
    const std::string text = uidrv::dialog_text(box);
    const std::string command = "\"" + stack.path(portable(kServerExe)) + "\" -compat -start : ";
    EXPECT_EQ(text.rfind("Failed to execute " + command, 0), 0u) << text;
    EXPECT_NE(text.find("Press OK to ignore and risk data corruption."), std::string::npos) << text;
    screenshot(nullptr, "larkspire-exception.png");
    ASSERT_TRUE(uidrv::press(box, "OK"));

    EXPECT_TRUE(uidrv::wait_until([&] { return ::IsWindowEnabled(control(main, kServerButton)) != FALSE; }, 5000));
    EXPECT_EQ(uidrv::window_text(control(main, kServerButton)), "Start FZ Server");
    EXPECT_TRUE(wait_color(control(main, kServerIndicator), kRed));
    EXPECT_TRUE(app.running());
}

// The stack now lies in a folder "stack" inside a folder named Moorvale: the paths follow it
// at the first start and stay put at the next one.
TEST_F(LarkspireE2E, MovedStackIsRelocatedOnStart)
{
    lay_out(uidrv::unused_port(), false, "Moorvale\\stack\\");
    const std::string r = root();

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const auto l = start_and_close();
        ASSERT_EQ(l.size(), 19u);
        expect_in_stack(l, r);
    }
}

// The stack at the root of a drive (<drive>:\fz_server\Larkspire.exe), moved there from a folder
// of the same drive: every path follows it, another account's too, and none grows at the next
// start. A path already at the root stays, also where a folder name begins with Moorvale.
TEST_F(LarkspireE2E, StackAtADriveRootIsRelocatedOnStart)
{
    const int port = uidrv::unused_port();
    lay_out(port, false);
    MappedDrive drive(stack.root());
    ASSERT_TRUE(drive.mapped());
    const std::string d = drive.root();
    std::string configuration = shipped_xml(port);
    configuration.insert(configuration.find("    </Users>"),
                         "        <User Name=\"guest\">\r\n"
                         "            <Permissions>\r\n"
                         "                <Permission Dir=\"" +
                             d +
                             "\\old\\Moorvale\\www\\pub\">\r\n"
                             "                </Permission>\r\n"
                             "                <Permission Dir=\"" +
                             d +
                             "\\www\\Moorvale_files\">\r\n"
                             "                </Permission>\r\n"
                             "            </Permissions>\r\n"
                             "        </User>\r\n");
    stack.write(portable("FileZilla Server.xml"), configuration);

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const auto l = start_and_close(d + "\\fz_server\\Larkspire.exe");
        ASSERT_EQ(l.size(), 27u);
        expect_in_stack(l, d);
        EXPECT_EQ(l[19], "                <Permission Dir=\"" + d + "\\www\\pub\">");
        EXPECT_EQ(l[21], "                <Permission Dir=\"" + d + "\\www\\Moorvale_files\">");
    }
}

// Started in a stack folder "Moorvale2", which is then renamed "Moorvale_test": at each of three
// starts every path names the renamed folder, another account's too, and none grows.
TEST_F(LarkspireE2E, RenamedStackKeepsEveryPathRightOverStarts)
{
    const int port = uidrv::unused_port();
    lay_out(port, false, "Moorvale2\\");
    std::string configuration = shipped_xml(port);
    configuration.insert(configuration.find("    </Users>"),
                         "        <User Name=\"guest\">\r\n"
                         "            <Permissions>\r\n"
                         "                <Permission Dir=\"C:\\old\\Moorvale\\www\\guest\">\r\n"
                         "                </Permission>\r\n"
                         "            </Permissions>\r\n"
                         "        </User >\r\n");
    stack.write(portable("FileZilla Server.xml"), configuration);
    ASSERT_EQ(start_and_close()[19], "                <Permission Dir=\"" + root() + "\\www\\guest\">");

    const std::string renamed = stack.path("Moorvale_test");
    ASSERT_TRUE(::MoveFileW(win32::to_wide(root()).c_str(), win32::to_wide(renamed).c_str()));
    under_ = "Moorvale_test\\";
    ASSERT_EQ(root(), renamed);

    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("start " + std::to_string(run) + " after the rename");
        const auto l = start_and_close();
        ASSERT_EQ(l.size(), 25u);
        expect_in_stack(l, renamed);
        EXPECT_EQ(l[19], "                <Permission Dir=\"" + renamed + "\\www\\guest\">");
    }
}

// A refused save names the value and leaves both files byte for byte as they were: a name the
// server's configuration cannot take as typed, a name a start would take for an SSL item, then a
// port pasted past the edit's key filter.
TEST_F(LarkspireE2E, RefusedSaveLeavesBothFilesAsTheyWere)
{
    lay_out(uidrv::unused_port(), false);
    uidrv::Program app = uidrv::Program::launch(exe());
    const HWND main = app.wait_window(kTitle);
    const std::string ini_path = stack.path(portable("zk_fz.ini"));
    const std::string xml_before = xml();
    const std::string ini_before = read_file(ini_path);

    const auto refused = [&](const std::string& message) {
        uidrv::click(control(main, kSaveButton));
        const HWND box = app.wait_dialog();
        EXPECT_EQ(uidrv::dialog_text(box), message);
        EXPECT_EQ(xml(), xml_before);
        EXPECT_EQ(read_file(ini_path), ini_before);
        return uidrv::press(box, "OK") && uidrv::wait_until([&] { return ::IsWindow(box) == FALSE; }, 5000);
    };

    retype(control(main, kNameEdit), "R&D");
    ASSERT_TRUE(wait_text(main, kNameEdit, "R&D", 5000));
    ASSERT_TRUE(
        refused("The user name\r\n\r\nR&D\r\n\r\nholds a character that the FTP server's configuration "
                "cannot take (& < > \" or a control character).\r\nNothing has been saved."));

    // A start would take the account's line for the SSL key item and write that over it.
    retype(control(main, kNameEdit), "SSL Key file certificate.crt");
    ASSERT_TRUE(wait_text(main, kNameEdit, "SSL Key file certificate.crt", 5000));
    ASSERT_TRUE(
        refused("The user name\r\n\r\nSSL Key file certificate.crt\r\n\r\nwould be read as a permission folder or an "
                "SSL file of the FTP server's configuration at the next start.\r\nNothing has been saved."));

    retype(control(main, kNameEdit), "e2e_user");
    ASSERT_TRUE(wait_text(main, kNameEdit, "e2e_user", 5000));
    ASSERT_TRUE(paste(control(main, kPortEdit), "9<&\"x"));
    ASSERT_TRUE(wait_text(main, kPortEdit, "9<&\"x", 5000));
    screenshot(main, "larkspire-pasted-port.png");
    ASSERT_TRUE(refused("The port\r\n\r\n9<&\"x\r\n\r\nis not a number from 1 to 65535.\r\nNothing has been saved."));
    EXPECT_TRUE(app.running());
}

// zk_fz.ini written in an 8-bit code page: its password is not UTF-8, and the window's edit shows
// it with U+FFFD. Saving the port alone leaves the password byte for byte in both files.
TEST_F(LarkspireE2E, PasswordThatIsNotUtf8StaysWhenOnlyThePortIsSaved)
{
    const int old_port = uidrv::unused_port();
    int new_port = uidrv::unused_port();
    while (new_port == old_port) new_port = uidrv::unused_port();
    lay_out(old_port, false);
    const std::string ini =
        "[FTP]\r\nFTP_port=" + std::to_string(old_port) + "\r\nAccount_Name=e2e_user\r\nAccount_password=p\xE4ss!\r\n";
    stack.write(portable("zk_fz.ini"), ini);
    std::string configuration = shipped_xml(old_port);
    const std::string digest = "306694c01a37e38ba6e7d23bae2ef3aa";  // MD5 of the bytes p, E4, s, s, !
    configuration.replace(configuration.find(kPasswordDigest), kPasswordDigest.size(), digest);
    stack.write(portable("FileZilla Server.xml"), configuration);
    uidrv::Program app = uidrv::Program::launch(exe());
    const HWND main = app.wait_window(kTitle);
    ASSERT_EQ(uidrv::window_text(control(main, kPasswordEdit)), "p\xEF\xBF\xBDss!");

    retype(control(main, kPortEdit), std::to_string(new_port));
    ASSERT_TRUE(wait_text(main, kPortEdit, std::to_string(new_port), 5000));
    uidrv::click(control(main, kSaveButton));

    const std::string ini_path = stack.path(portable("zk_fz.ini"));
    ASSERT_TRUE(uidrv::wait_until(
        [&] { return read_file(ini_path).find("FTP_port=" + std::to_string(new_port)) != std::string::npos; }, 10000));
    EXPECT_EQ(read_file(ini_path), "[FTP]\r\nFTP_port=" + std::to_string(new_port) +
                                       "\r\nAccount_Name=e2e_user\r\nAccount_password=p\xE4ss!\r\n");
    EXPECT_EQ(lines_of(xml())[9], "            <Option Name=\"Pass\">" + digest + "</Option>");
    EXPECT_EQ(uidrv::find_dialog(app.pid()), nullptr);
}

// A program of this test holds the port. Wine reports no owner for any socket (its listener
// table gives process id 0 for every row), so the holder is named "Unable to obtain path" here;
// the road where the holder's path is read and compared is covered by the native tests.
TEST_F(LarkspireE2E, PortHeldByAnotherProgramEndsLarkspireWithoutAWindow)
{
    const int port = uidrv::unused_port();
    lay_out(port, false);
    PortHolder holder(port);
    ASSERT_TRUE(holder.listening());

    uidrv::Program app = uidrv::Program::launch(exe());
    const HWND box = app.wait_dialog();
    EXPECT_EQ(uidrv::window_text(box), "Larkspire");
    EXPECT_EQ(uidrv::dialog_text(box), "Unable to run Larkspire because!\r\n\r\nPort " + std::to_string(port) +
                                           " in use by the following application:\r\nUnable to obtain path\r\n\r\n"
                                           "Correct this problem and try again.\r\nClosing Larkspire.");
    EXPECT_EQ(uidrv::find_window(kTitle, app.pid()), nullptr);
    screenshot(nullptr, "larkspire-port-in-use.png");
    ASSERT_TRUE(uidrv::press(box, "OK"));

    EXPECT_TRUE(app.wait_exit().has_value()) << "Larkspire ends after the message";
    EXPECT_EQ(uidrv::find_window(kTitle, app.pid()), nullptr);
    EXPECT_NE(xml().find("<Permission Dir=\"" + root() + "\\www\">"), std::string::npos) << "the start-up's edits stay";
}

TEST_F(LarkspireE2E, SavesNamePasswordAndPortIntoBothFiles)
{
    const int old_port = uidrv::unused_port();
    int new_port = uidrv::unused_port();
    while (new_port == old_port) new_port = uidrv::unused_port();
    const std::string port = std::to_string(new_port);
    lay_out(old_port, true);
    uidrv::Program app = uidrv::Program::launch(exe());
    const HWND main = app.wait_window(kTitle);

    retype(control(main, kNameEdit), "e2e_new");
    retype(control(main, kPasswordEdit), "N3w-Secret-7");
    // The port's digits with other keys between them ("4x7 8-3.9"): the port edit keeps the digits.
    std::string typed;
    for (std::size_t i = 0; i < port.size(); ++i) {
        if (i > 0) typed += "x -."[(i - 1) % 4];
        typed += port[i];
    }
    retype(control(main, kPortEdit), typed);
    ASSERT_TRUE(wait_text(main, kPortEdit, port, 5000));
    uidrv::click(control(main, kSaveButton));

    const std::string ini_path = stack.path(portable("zk_fz.ini"));
    ASSERT_TRUE(
        uidrv::wait_until([&] { return read_file(ini_path).find("FTP_port=" + port) != std::string::npos; }, 10000))
        << read_file(ini_path);
    EXPECT_EQ(read_file(ini_path),
              "[FTP]\r\nFTP_port=" + port +
                  "\r\nAccount_Name=e2e_new\r\nAccount_password=N3w-Secret-7\r\n\r\n"
                  "[TIMERS]\r\nFZ_StartSafetyTime=20\r\nFZ_StopSafetyTime=10\r\nFZI_StartSafetyTime=20\r\n"
                  "FZI_StopSafetyTime=10\r\n");
    const auto l = lines_of(xml());
    ASSERT_EQ(l.size(), 19u);
    EXPECT_EQ(l[3], "        <Item name=\"Serverports\" type=\"string\">" + port + "</Item>");
    EXPECT_EQ(l[8], "        <User Name=\"e2e_new\">");
    EXPECT_EQ(l[9], "            <Option Name=\"Pass\">cfe847b98ed58c5675abd9dffb83b61b</Option>");  // MD5
    EXPECT_EQ(uidrv::find_dialog(app.pid()), nullptr) << "no message on success";

    // The server now comes up on the new port.
    uidrv::click(control(main, kServerButton));
    ASSERT_TRUE(wait_text(main, kServerButton, "Stop FZ Server"));
    EXPECT_TRUE(serves(new_port));
}

}  // namespace
