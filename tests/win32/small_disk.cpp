/*
 * Gives tests under Wine a small disk by running shell scripts on the host, written under /tmp
 * through drive Z: and answered through an output file that is polled for. mount() has a script
 * mount a tmpfs and start a watchdog, and keeps the mount point and the watchdog's process id for
 * the destructor, which removes recorded links, kills the watchdog and unmounts. host_path()
 * converts paths through a kernel32 export; make_link() and remove_link() fall back on host
 * scripts with it when Windows calls do not work.
 */
#include "small_disk.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "handles.h"
#include "test_support.h"
#include "wide_string.h"

namespace w32test {

namespace {

using win32::to_utf8;
using win32::to_wide;

// Under Wine drive Z: is the host's root folder.
std::string windows_path_of_host(const std::string& host)
{
    // For example "/tmp/x.sh" becomes "Z:\tmp\x.sh".
    std::string path = "Z:" + host;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Nothing inside is escaped, which is why link() refuses host paths that contain a single quote.
std::string single_quoted(const std::string& host) { return "'" + host + "'"; }

// Runs a host shell script and answers what it wrote; empty when it gave no answer in time.
// Wine starts host programs but tells nothing of their end, so the script's output goes to a
// file that appears whole once the script is done.
std::string run_host_script(const std::string& script)
{
    static unsigned counter = 0;
    const std::string base =
        "/tmp/brk-host-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++);
    {
        std::ofstream out(std::filesystem::path(to_wide(windows_path_of_host(base + ".sh"))), std::ios::binary);
        // The work runs as a function whose output goes to "$1.part" and is renamed to "$1" only
        // when done, so the poller never reads half an answer; the script deletes itself through
        // "$0".
        out << "work() {\n" << script << "\n}\nwork > \"$1.part\" 2>&1\nmv \"$1.part\" \"$1\"\nrm -f \"$0\"\n";
        if (!out) return {};
    }
    std::wstring line = to_wide("Z:\\bin\\sh " + base + ".sh " + base + ".out");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                          &info)) {
        return {};
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    const std::wstring answer = to_wide(windows_path_of_host(base + ".out"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::GetFileAttributesW(answer.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (std::chrono::steady_clock::now() > end) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(std::filesystem::path(answer), std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    in.close();
    ::DeleteFileW(answer.c_str());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

std::string host_path(const std::string& windows_path)
{
    using Convert = char*(CDECL*)(const wchar_t*);
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    // Through a function type without parameters, which any function pointer may pass.
    const auto convert = kernel32 ? reinterpret_cast<Convert>(reinterpret_cast<void (*)()>(
                                        ::GetProcAddress(kernel32, "wine_get_unix_file_name")))
                                  : nullptr;
    // When kernel32 exports no wine_get_unix_file_name, the lookup yields null and the answer is
    // empty.
    if (!convert) return {};
    char* host = convert(to_wide(windows_path).c_str());
    if (!host) return {};
    // The returned string lives on the process heap, so it is copied before HeapFree releases it.
    std::string result = host;
    ::HeapFree(::GetProcessHeap(), 0, host);
    return result;
}

bool make_link(const std::string& link, const std::string& target, bool folder)
{
    const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 0x2;  // allow unprivileged create
    // A true answer is not enough on its own: the link must also be visible, since
    // CreateSymbolicLinkW may answer true without making anything.
    if (::CreateSymbolicLinkW(to_wide(link).c_str(), to_wide(target).c_str(), flags) && exists(link)) return true;
    const std::string host_link = host_path(link), host_target = host_path(target);
    if (host_link.empty() || host_target.empty()) return false;
    run_host_script("ln -s " + single_quoted(host_target) + " " + single_quoted(host_link));
    return exists(link);
}

bool remove_link(const std::string& link, bool folder)
{
    const std::string host_link = host_path(link);
    if (!host_link.empty()) {
        // With a host path the host's rm -f deletes only the link entry; otherwise the Windows
        // call for a folder or a file is used, and its failure answers false at once.
        run_host_script("rm -f " + single_quoted(host_link));
    } else if (folder ? !::RemoveDirectoryW(to_wide(link).c_str()) : !::DeleteFileW(to_wide(link).c_str())) {
        return false;
    }
    return !exists(link);
}

std::unique_ptr<SmallDisk> SmallDisk::mount(std::size_t bytes, std::string& why_not)
{
    if (!running_under_wine()) {
        why_not = "a small disk is mounted only under Wine";
        return nullptr;
    }
    // The background subshell is the watchdog: it sleeps 900 s, then lazily unmounts and removes
    // the folder; $! gives its process id.
    const std::string answer = run_host_script(
        "if [ \"$(id -u)\" != 0 ]; then echo 'the tests do not run as root, so no small disk can be mounted'; "
        "return; fi\n"
        "dir=$(mktemp -d /tmp/brk-small-disk.XXXXXX) || return\n"
        "if ! message=$(mount -t tmpfs -o size=" +
        std::to_string(bytes) +
        " brk-small-disk \"$dir\" 2>&1); then rmdir \"$dir\"; echo \"mount failed: $message\"; return; fi\n"
        "(sleep 900; umount -l \"$dir\" && rmdir \"$dir\") </dev/null >/dev/null 2>&1 &\n"
        "echo \"mounted $! $dir\"");
    if (answer.rfind("mounted ", 0) != 0) {
        why_not = answer.empty() ? "the host's shell gave no answer" : answer;
        return nullptr;
    }
    // The eight characters of "mounted " are dropped; "mounted 4321 /tmp/d" splits at the first
    // blank into watchdog "4321" and mount point "/tmp/d".
    const std::string rest = answer.substr(8);
    const auto blank = rest.find(' ');
    return std::unique_ptr<SmallDisk>(new SmallDisk(rest.substr(blank + 1), rest.substr(0, blank)));
}

SmallDisk::SmallDisk(std::string host_root, std::string watchdog)
    : host_root_(std::move(host_root)), root_(windows_path_of_host(host_root_)), watchdog_(std::move(watchdog))
{
}

SmallDisk::~SmallDisk()
{
    std::string script;
    // Links are removed first, then the watchdog is killed so it cannot act on the folder later.
    for (const std::string& link : links_) script += "rm -f " + single_quoted(link) + "\n";
    script += "kill " + watchdog_ + " 2>/dev/null\numount -l " + single_quoted(host_root_) + " && rmdir " +
              single_quoted(host_root_) + "\necho done";
    run_host_script(script);
}

bool SmallDisk::link(const std::string& windows_path)
{
    const std::string host = host_path(windows_path);
    if (host.empty() || host.find('\'') != std::string::npos) return false;
    // The disk folder takes the last path component, so "/home/u/out" links to "<mount>/out";
    // mkdir fails when that folder exists, and the chain then never echoes "linked".
    const std::string name = host.substr(host.find_last_of('/') + 1);
    const std::string target = host_root_ + "/" + name;
    if (run_host_script("mkdir " + single_quoted(target) + " && ln -s " + single_quoted(target) + " " +
                        single_quoted(host) + " && echo linked") != "linked") {
        return false;
    }
    links_.push_back(host);
    return true;
}

bool SmallDisk::fill(std::size_t leave_free)
{
    const win32::unique_file filler(::CreateFileW(to_wide(root_ + "\\filler").c_str(), GENERIC_WRITE, 0, nullptr,
                                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!filler) return false;
    // Ever smaller pieces, down to single bytes, until nothing more fits.
    const std::string block(1 << 16, 'f');
    // Writes 64 KiB pieces while they fit whole; a short or refused write halves the piece, and
    // the loop ends once a 1-byte piece no longer fits and the piece becomes 0.
    for (DWORD piece = static_cast<DWORD>(block.size()); piece > 0;) {
        DWORD written = 0;
        if (::WriteFile(filler.get(), block.data(), piece, &written, nullptr) && written == piece) continue;
        // Any other error with nothing written is a failure; a partial write only moves on to a
        // smaller piece.
        if (written == 0 && ::GetLastError() != ERROR_DISK_FULL && ::GetLastError() != ERROR_HANDLE_DISK_FULL) {
            return false;
        }
        piece /= 2;
    }
    if (leave_free == 0) return true;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(filler.get(), &size)) return false;
    LARGE_INTEGER end{};
    // Shrinks the filler by leave_free bytes, clamped at zero: a 1,048,576-byte filler with
    // leave_free 4096 is cut to 1,044,480 bytes.
    end.QuadPart = static_cast<LONGLONG>(leave_free) > size.QuadPart ? 0 : size.QuadPart - leave_free;
    return ::SetFilePointerEx(filler.get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(filler.get());
}

void SmallDisk::free() { ::DeleteFileW(to_wide(root_ + "\\filler").c_str()); }

}  // namespace w32test
