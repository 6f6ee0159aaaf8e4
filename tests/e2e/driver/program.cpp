// Programs the driver starts, and the stack trees they run in.
#include <winsock2.h>
//
#include <windows.h>

#include <shellapi.h>

#include <stdexcept>
#include <vector>

#include "ui_driver.h"
#include "wide_string.h"

namespace uidrv {

using win32::to_utf8;
using win32::to_wide;

namespace {

// Turns a failed system call into an exception whose text ends with the error code. The default
// argument reads GetLastError at the call, so a caller that has made other calls since then must
// pass the saved code.
[[noreturn]] void fail(const std::string& what, DWORD code = ::GetLastError())
{
    throw std::runtime_error(what + " (error " + std::to_string(code) + ")");
}

// Everything before the last slash or backslash, e.g. C:\a\b.exe gives C:\a; a bare file name
// gives an empty string, which callers read as no folder.
std::string folder_of(const std::string& path)
{
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Program

Program Program::launch(const std::string& exe, const std::string& arguments)
{
    // The program path is quoted so that spaces in it do not split the command line; the arguments
    // are appended as given.
    std::wstring command = L"\"" + to_wide(exe) + L"\"";
    if (!arguments.empty()) command += L" " + to_wide(arguments);
    // The program starts in its own folder, or in the driver's current folder when exe has no
    // folder part.
    const std::wstring folder = to_wide(folder_of(exe));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Where the session cannot switch address randomisation off (see tests/wine-session.sh),
    // Wine now and then loses a new process before it is up, and CreateProcessW answers
    // ERROR_INTERNAL_ERROR. Nothing of the program ran, so starting it again is safe; any other
    // error is the test's to see.
    constexpr int attempts = 3;
    // Trace: a first or second ERROR_INTERNAL_ERROR leads to another attempt, a third fails with
    // attempt 3 in the message, and any other error fails at once.
    for (int attempt = 1;; ++attempt) {
        std::wstring line = command;  // CreateProcessW may write into it
        if (::CreateProcessW(to_wide(exe).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
            break;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == attempts) {
            fail("cannot start " + exe + " (attempt " + std::to_string(attempt) + ")", error);
        }
    }
    ::CloseHandle(pi.hThread);
    // Only the process handle is kept; the Program owns it and closes it when destroyed.
    return Program(pi.hProcess, pi.dwProcessId);
}

// The moved-from Program is left without a handle, so its destructor neither terminates nor closes
// anything.
Program::Program(Program&& other) noexcept : process_(other.process_), pid_(other.pid_)
{
    other.process_ = nullptr;
    other.pid_ = 0;
}

// A Program still running when it goes out of scope is terminated, so a failing test does not
// leave its program behind.
Program::~Program()
{
    if (!process_) return;
    if (running()) terminate();
    ::CloseHandle(process_);
}

// A zero-length wait that times out means the process has not ended; a Program without a handle
// counts as not running.
bool Program::running() const { return process_ && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

void Program::terminate()
{
    if (!process_) return;
    // A program that is already gone refuses; either way it no longer runs afterwards.
    if (::TerminateProcess(process_, 99)) ::WaitForSingleObject(process_, 5000);
}

// Polls for a window with that title owned by the process and, while there is none, for a dialog
// of the process; polling also stops when the process ends.
HWND Program::wait_window(const std::string& title, int timeout_ms) const
{
    HWND found = nullptr, dialog = nullptr;
    wait_until(
        [&] {
            found = find_window(title, pid_);
            if (!found) dialog = find_dialog(pid_);
            return found || dialog || !running();
        },
        timeout_ms);
    // The throws are ordered so that the most telling reason is reported: first a dialog shown
    // instead of the window, then an early exit, then a plain timeout.
    if (found) return found;
    if (dialog) {
        throw std::runtime_error("instead of the window \"" + title + "\" the program shows the dialog \"" +
                                 window_text(dialog) + "\": " + dialog_text(dialog));
    }
    if (!running()) throw std::runtime_error("the program ended before its window \"" + title + "\" appeared");
    throw std::runtime_error("no window \"" + title + "\" within " + std::to_string(timeout_ms) + " ms");
}

HWND Program::wait_dialog(int timeout_ms) const
{
    HWND dialog = nullptr;
    // The assignment inside the condition keeps the last dialog found for the return.
    if (!wait_until([&] { return (dialog = find_dialog(pid_)) != nullptr; }, timeout_ms)) {
        throw std::runtime_error("no dialog within " + std::to_string(timeout_ms) + " ms");
    }
    return dialog;
}

std::optional<std::uint32_t> Program::wait_exit(int timeout_ms) const
{
    // Answers nothing when there is no handle or the process has not ended within the timeout; the
    // exit code is read only after the wait reports the end.
    if (!process_ || ::WaitForSingleObject(process_, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    if (!::GetExitCodeProcess(process_, &code)) fail("GetExitCodeProcess");
    return code;
}

void Program::send_density_change(HWND window, int dpi, const RECT& suggested) const
{
    // The message carries a pointer to the rectangle, which Wine hands to the other process
    // unchanged (measured): the rectangle is put into the program's memory.
    void* remote = ::VirtualAllocEx(process_, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    // The block is reserved and committed in the program's address space, sized for one RECT.
    if (!remote) fail("VirtualAllocEx");
    SIZE_T written = 0;
    const bool copied = ::WriteProcessMemory(process_, remote, &suggested, sizeof suggested, &written) &&
                        written == sizeof suggested;
    // Each error code is saved right after its step, because the later calls, VirtualFreeEx among
    // them, may overwrite the last error before it is reported.
    const DWORD copy_error = ::GetLastError();
    DWORD_PTR result = 0;
    // The DPI goes into both halves of wParam; SMTO_ABORTIFHUNG and the 5000 ms limit stop a hung
    // program from blocking the driver.
    const bool sent = copied && ::SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                                                      reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000,
                                                      &result) != 0;
    const DWORD send_error = ::GetLastError();
    ::VirtualFreeEx(process_, remote, 0, MEM_RELEASE);
    // The remote block has already been freed here, so it is released on every path once
    // allocated.
    if (!copied) fail("WriteProcessMemory", copy_error);
    if (!sent) fail("sending WM_DPICHANGED", send_error);
}

// ---------------------------------------------------------------------------------------------
// Ports

int unused_port()
{
    // Winsock is started and cleaned up within this call, so the caller needs no set-up.
    WSADATA data{};
    if (const int error = ::WSAStartup(MAKEWORD(2, 2), &data); error != 0)
        fail("WSAStartup", static_cast<DWORD>(error));
    const SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port field is left at 0, so bind lets the system pick a free port, and getsockname reads
    // it back.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    int length = sizeof address;
    const bool ok = probe != INVALID_SOCKET &&
                    ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    // Read before closesocket and WSACleanup so that those calls cannot change the reported code.
    const int error = ::WSAGetLastError();
    if (probe != INVALID_SOCKET) ::closesocket(probe);
    ::WSACleanup();
    // The socket is already closed, so the port is free again but not reserved; another program
    // may take it before the caller binds.
    if (!ok) fail("no unused port", static_cast<DWORD>(error));
    return ntohs(address.sin_port);
}

// ---------------------------------------------------------------------------------------------
// Paths

std::string windows_path(const std::string& unix_path)
{
    // A path whose second character is a colon is returned unchanged.
    if (unix_path.size() > 1 && unix_path[1] == ':') return unix_path;  // already a Windows path
    // Any other path gets the Z: prefix and backslashes for slashes, e.g. /tmp/x becomes Z:\tmp\x.
    std::string path = "Z:" + unix_path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

std::string screenshot_folder()
{
#ifdef BRK_SCREENSHOT_DIR
    // A build with a screenshot folder uses it, otherwise the current folder is used; only the
    // last level is created, so its parent must exist.
    const std::string folder = windows_path(BRK_SCREENSHOT_DIR);
#else
    const std::string folder = ".";
#endif
    if (!::CreateDirectoryW(to_wide(folder).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        fail("cannot create " + folder);
    }
    return folder;
}

// ---------------------------------------------------------------------------------------------
// StackTree

StackTree::StackTree()
{
    wchar_t temp[MAX_PATH + 1];
    // GetTempPathW answers 0 on failure and the needed size when the buffer is too small, so both
    // are refused.
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) fail("GetTempPathW");
    std::string base = to_utf8(std::wstring_view(temp, n));
    // The trailing backslash is dropped so that the name below joins with exactly one.
    if (!base.empty() && base.back() == '\\') base.pop_back();
    for (unsigned attempt = 0;; ++attempt) {
        // The name joins process id, tick count and attempt number, e.g. brk-stack-1234-5678-0;
        // only a name that already exists leads to another attempt, and failure comes once the
        // attempt number passes 100.
        root_ = base + "\\brk-stack-" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(::GetTickCount64()) + "-" + std::to_string(attempt);
        if (::CreateDirectoryW(to_wide(root_).c_str(), nullptr)) break;
        if (::GetLastError() != ERROR_ALREADY_EXISTS || attempt > 100) fail("cannot create " + root_);
    }
}

StackTree::~StackTree()
{
    // SHFileOperation wants a double-NUL-terminated list.
    std::wstring from = to_wide(root_);
    // c_str ends the string with one NUL, and the pushed one makes the second.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // FOF_NO_UI deletes without asking or showing progress, so the destructor never waits on a
    // user.
    op.fFlags = FOF_NO_UI;
    // A tree that cannot be removed (a program still holds a file) stays in the session's
    // temporary folder, which goes with the session.
    static_cast<void>(::SHFileOperationW(&op));
}

// Creates each level of the relative path in turn below the root and accepts levels that already
// exist, e.g. a\b creates root\a, then root\a\b.
void StackTree::make_folder(const std::string& relative) const
{
    std::string path = root_;
    size_t start = 0;
    // After the last level, start = end + 1 is one past the size, which ends the loop.
    while (start <= relative.size()) {
        size_t end = relative.find('\\', start);
        if (end == std::string::npos) end = relative.size();
        path += '\\';
        path.append(relative, start, end - start);
        if (!::CreateDirectoryW(to_wide(path).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            fail("cannot create " + path);
        }
        start = end + 1;
    }
}

void StackTree::write(const std::string& relative, const std::string& content) const
{
    // The file's folders are made first because CREATE_ALWAYS does not create them; an existing
    // file is truncated and rewritten.
    const std::string folder = folder_of(relative);
    if (!folder.empty()) make_folder(folder);
    const std::string full = path(relative);
    HANDLE file =
        ::CreateFileW(to_wide(full).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) fail("cannot create " + full);
    DWORD written = 0;
    // The content goes out in a single call, and anything short of the whole size counts as a
    // failure.
    const BOOL ok = ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    // Saved before CloseHandle, which could replace the last error.
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (!ok || written != content.size()) fail("cannot write " + full, error);
}

void StackTree::copy_in(const std::string& from, const std::string& relative) const
{
    const std::string folder = folder_of(relative);
    if (!folder.empty()) make_folder(folder);
    // FALSE lets the copy replace an existing file of that name.
    if (!::CopyFileW(to_wide(from).c_str(), to_wide(path(relative)).c_str(), FALSE)) {
        fail("cannot copy " + from + " to " + path(relative));
    }
}

// Without the build's program path this throws before any configuration is written.
void StackTree::add_halvorn() const
{
#ifdef BRK_HALVORN_EXE
    copy_in(windows_path(BRK_HALVORN_EXE), "Halvorn.exe");
#else
    throw std::runtime_error("this driver was built without the path of Halvorn.exe");
#endif
    // Service names of their own: the refresh must not find a service another stack installed.
    write("home\\zk_config\\zk_config.ini",
          "[APP]\r\nAppNumber=e2e" + std::to_string(::GetCurrentProcessId()) + "\r\n");
}

// Copies the server program in, writes its two configuration files from ftp, and makes the root
// folder it serves.
void StackTree::add_larkspire(const FtpSetup& ftp) const
{
#ifdef BRK_LARKSPIRE_EXE
    copy_in(windows_path(BRK_LARKSPIRE_EXE), "fz_server\\Larkspire.exe");
#else
    throw std::runtime_error("this driver was built without the path of Larkspire.exe");
#endif
    const std::string port = std::to_string(ftp.port);
    // Both files carry the same port and account name, so the two settings agree; only the stop
    // safety time comes from ftp, and the other times are fixed at 30 and 15.
    write("fz_server\\fz_portable\\zk_fz.ini",
          "[FTP]\r\nFTP_port=" + port + "\r\nAccount_Name=" + ftp.account + "\r\nAccount_password=" + ftp.password +
              "\r\n[TIMERS]\r\nFZ_StartSafetyTime=30\r\nFZ_StopSafetyTime=" + ftp.stop_safety_time +
              "\r\nFZI_StartSafetyTime=30\r\nFZI_StopSafetyTime=15\r\n");
    write("fz_server\\fz_portable\\FileZilla Server.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
          "<FileZillaServer>\r\n"
          "    <Settings>\r\n"
          "        <Item name=\"Serverports\" type=\"string\">" +
              port +
              "</Item>\r\n"
              "    </Settings>\r\n"
              "    <Users>\r\n"
              "        <User Name=\"" +
              ftp.account +
              "\">\r\n"
              "            <Permissions>\r\n"
              "                <Permission Dir=\"C:\\old\\Moorvale\\www\">\r\n"
              "                </Permission>\r\n"
              "            </Permissions>\r\n"
              "        </User>\r\n"
              "    </Users>\r\n"
              "</FileZillaServer>\r\n");
    // Created explicitly because no file is written into it, so write never makes it.
    make_folder("fz_server\\fz_root");
}

}  // namespace uidrv
