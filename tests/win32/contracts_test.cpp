// The ports' contract suites against the real Win32 ports: real files in a temporary folder, a
// real service (w32_service.exe), real sockets and real child programs (w32_child.exe).
#include "test_listener.h"
//
#include <tlhelp32.h>

#include <chrono>
#include <filesystem>
#include <list>
#include <map>
#include <memory>

#include "command_line.h"
#include "contracts.h"
#include "handles.h"
#include "small_disk.h"
#include "system_error.h"
#include "test_support.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace {

using win32::to_utf8;
using win32::to_wide;

// Adapts each real Win32 port to the contract suites. Every Env hands a suite its port, plus the
// operating-system set-up and inspection the suite cannot do through the port, such as creating
// services, locking files, making links or watching processes. Files live in a temporary folder
// owned by the files env, while services and child processes run helper programs found through
// helper_program. Each env records what it creates or changes and undoes it in its destructor,
// ignoring failures there. The BRK_CONTRACT lines at the end pair each suite with its env.
class Win32FilesEnv : public contracts::FilesEnv {
public:
    plat::FileSystem& files() override { return files_; }
    std::string folder() override { return temp_.path(); }
    std::string system_text(std::uint32_t code) override { return win32::system_message(code); }

    void put_file(const std::string& path, const std::string& bytes) override { w32test::make_file(path, bytes); }
    void make_dir(const std::string& path) override
    {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(to_wide(path)), error);
        // The error_code form of create_directories does not throw, so a failure is turned into
        // one runtime_error naming the path.
        if (error) throw std::runtime_error("cannot create " + path);
    }
    // A folder or a missing path gives nullopt rather than bytes.
    std::optional<std::string> file_bytes(const std::string& path) override
    {
        const DWORD a = ::GetFileAttributesW(to_wide(path).c_str());
        if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
        return w32test::file_bytes(path);
    }
    std::vector<std::string> names_in(const std::string& folder) override
    {
        std::vector<std::string> names;
        std::error_code error;
        // The error_code form of the iterator does not throw, so a missing folder yields an empty
        // list. Names come in the iterator's order, without the folder part.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(to_wide(folder)), error)) {
            names.push_back(to_utf8(entry.path().filename().wstring()));
        }
        return names;
    }
    std::optional<std::uint64_t> write_time(const std::string& path) override
    {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(to_wide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
        // The two 32-bit halves of the FILETIME are joined into one 64-bit count of 100-nanosecond
        // intervals, so values compare in time order.
        return (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
               data.ftLastWriteTime.dwLowDateTime;
    }

    bool lock(const std::string& path) override
    {
        // The HeldFile stays in held_ until clear_faults or destruction. A std::list never
        // relocates the elements it already holds.
        held_.emplace_back(path, GENERIC_READ, 0);
        return true;
    }
    bool make_read_only(const std::string& path) override
    {
        // Where the temporary folder does not keep read-only files, false tells the suite the
        // fault cannot be set up.
        if (!w32test::read_only_files_are_kept(temp_.path())) return false;
        if (!::SetFileAttributesW(to_wide(path).c_str(), FILE_ATTRIBUTE_READONLY)) return false;
        // The path is recorded so clear_faults can make the file writable again.
        read_only_.push_back(path);
        return true;
    }
    std::optional<std::string> small_disk(std::string& why_not) override
    {
        // 4u << 20 is 4 MiB (4,194,304 bytes). disk_ keeps the disk mounted for the env's
        // lifetime.
        disk_ = w32test::SmallDisk::mount(4u << 20, why_not);
        if (!disk_) return std::nullopt;
        const std::string folder = disk_->root() + "\\files";
        make_dir(folder);
        return folder;
    }
    bool fill_disk() override { return disk_ && disk_->fill(); }
    bool make_old(const std::string& path) override
    {
        // Only attribute-writing access is requested, and others may read and write, so the file
        // can be re-dated without blocking other handles.
        const win32::unique_file file(::CreateFileW(to_wide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                    nullptr));
        SYSTEMTIME old_time{2001, 1, 0, 1, 12, 0, 0, 0};
        FILETIME old_file_time{};
        // Only the last write time is set to the fixed old time. The nullptr arguments leave the
        // creation and access times untouched.
        return file && ::SystemTimeToFileTime(&old_time, &old_file_time) &&
               ::SetFileTime(file.get(), nullptr, nullptr, &old_file_time);
    }
    void clear_faults() override
    {
        // Handles go first, then attributes, then disk space.
        held_.clear();
        for (const std::string& path : read_only_) ::SetFileAttributesW(to_wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        read_only_.clear();
        if (disk_) disk_->free();
    }
    // The temporary files are named "<target>.new<pid>-<n>.tmp" and "<target>.old<pid>-<n>.tmp"
    // after the process that makes them: a killed one is played by a child that has ended.
    std::optional<std::string> leave_replace_temporary(const std::string& target, Leftover what) override
    {
        const bool live = what == Leftover::in_progress;
        // An in-progress leftover carries this live process's id. A killed one carries the id of a
        // child that has already ended.
        const auto pid = live ? std::optional<DWORD>(::GetCurrentProcessId()) : ended_process_id();
        if (!pid) return std::nullopt;
        // For example, target C:\t\a.conf, killed_old and pid 1234 give C:\t\a.conf.old1234-0.tmp,
        // holding "left".
        const std::string path =
            target + (what == Leftover::killed_old ? ".old" : ".new") + std::to_string(*pid) + "-0.tmp";
        w32test::make_file(path, "left");
        return path;
    }
    bool make_link(const std::string& link, const std::string& target, bool folder) override
    {
        if (!w32test::make_link(link, target, folder)) return false;
        // The link is recorded with its kind so the destructor can remove it the right way.
        links_.emplace_back(link, folder);
        return true;
    }
    ~Win32FilesEnv() override
    {
        // Faults are cleared before links are removed, so nothing the env set is still held when
        // the env goes.
        clear_faults();
        for (const auto& [link, folder] : links_) w32test::remove_link(link, folder);
    }

private:
    static std::optional<DWORD> ended_process_id()
    {
        // w32_child ends at once with exit code 0.
        std::wstring line = L"\"" + to_wide(w32test::helper_program("w32_child.exe")) + L"\" exit 0";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                              &startup, &info)) {
            return std::nullopt;
        }
        const win32::unique_handle process(info.hProcess), thread(info.hThread);
        // Gives up after 10 s. The handles close on return, and only the id is kept.
        if (::WaitForSingleObject(process.get(), 10000) != WAIT_OBJECT_0) return std::nullopt;
        return info.dwProcessId;
    }

    w32test::TempFolder temp_;
    win32::FileSystem files_;
    std::list<w32test::HeldFile> held_;
    std::vector<std::string> read_only_;
    std::unique_ptr<w32test::SmallDisk> disk_;
    std::vector<std::pair<std::string, bool>> links_;  // path, to a folder
};

// Services are made and driven directly through the service control manager, so the port under
// test is not used to set up its own checks.
class Win32ServicesEnv : public contracts::ServicesEnv {
public:
    plat::ServiceManager& services() override { return services_; }
    std::string system_text(std::uint32_t code) override { return win32::system_message(code); }
    // With a blank, as a stack's service names may have.
    std::string fresh_name() override
    {
        static int counter = 0;
        // The counter is shared by every instance in the process, and the pid sets apart
        // concurrent test processes; pid 4321 gives "brk contract 4321-0", then "-1".
        return "brk contract " + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++);
    }
    bool create_service(const std::string& name) override { return create(name, ""); }
    bool hold_pending(const std::string& name, Pending state) override
    {
        // The mode is passed on to w32_service.exe on its command line.
        if (!create(name, state == Pending::start ? " start-pending" : " stop-pending")) return false;
        const auto service = open(name);
        if (!service || !::StartServiceW(service.get(), 0, nullptr)) return false;
        // Start-pending needs only a start. Stop-pending needs the service to reach running, take
        // a stop and then sit in stop-pending.
        if (state == Pending::start) return wait_for(service.get(), SERVICE_START_PENDING);
        SERVICE_STATUS status{};
        return wait_for(service.get(), SERVICE_RUNNING) &&
               ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status) &&
               wait_for(service.get(), SERVICE_STOP_PENDING);
    }
    bool start_service(const std::string& name) override
    {
        const auto service = open(name);
        // Success means the state reached running, not just that the start was accepted.
        return service && ::StartServiceW(service.get(), 0, nullptr) && wait_for(service.get(), SERVICE_RUNNING);
    }
    bool stop_service(const std::string& name) override
    {
        const auto service = open(name);
        SERVICE_STATUS status{};
        return service && ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status) &&
               wait_for(service.get(), SERVICE_STOPPED);
    }
    bool delete_service(const std::string& name) override
    {
        const auto service = open(name);
        return service && ::DeleteService(service.get());
    }
    ~Win32ServicesEnv() override
    {
        // Any service that can no longer be opened is skipped. Errors from stop, wait and delete
        // are ignored so every remaining name is still tried.
        for (const std::string& name : created_) {
            if (const auto service = open(name)) {
                // A pending one takes no stop: it is told to end through its event.
                const win32::unique_handle end(
                    ::OpenEventW(EVENT_MODIFY_STATE, FALSE, to_wide("Global\\brk-pending-end-" + name).c_str()));
                if (end) ::SetEvent(end.get());
                SERVICE_STATUS status{};
                ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
                wait_for(service.get(), SERVICE_STOPPED);
                ::DeleteService(service.get());
            }
        }
    }

private:
    static win32::unique_schandle open(const std::string& name)
    {
        const win32::unique_schandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        // A failed connection gives an empty handle, which the callers test as false.
        if (!manager) return {};
        return win32::unique_schandle(::OpenServiceW(manager.get(), to_wide(name).c_str(), SERVICE_ALL_ACCESS));
    }
    // A w32_service.exe service, with the arguments after "service" (" start-pending", ...).
    bool create(const std::string& name, const char* mode)
    {
        const win32::unique_schandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        if (!manager) return false;
        // For example, with mode " start-pending" the line is the quoted w32_service.exe path,
        // then " service start-pending".
        const std::wstring binary =
            L"\"" + to_wide(w32test::helper_program("w32_service.exe")) + L"\" service" + to_wide(mode);
        const win32::unique_schandle service(::CreateServiceW(
            manager.get(), to_wide(name).c_str(), to_wide(name).c_str(), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
            SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
        if (!service) return false;
        // The name is recorded before the wait, so the destructor removes the service even when it
        // never reaches stopped.
        created_.push_back(name);
        return wait_for(service.get(), SERVICE_STOPPED);
    }
    // Polls the service's state, up to 10 s.
    static bool wait_for(SC_HANDLE service, DWORD state)
    {
        return contracts::eventually([&] {
            SERVICE_STATUS status{};
            return ::QueryServiceStatus(service, &status) && status.dwCurrentState == state;
        });
    }

    win32::ServiceManager services_;
    std::vector<std::string> created_;
};

class Win32ProcessesEnv : public contracts::ProcessesEnv {
public:
    plat::Processes& processes() override { return processes_; }
    // The runner sleeps 60,000 ms, long enough to stay alive through a test. The destructor ends
    // any runner still left.
    std::string runner_command() override { return plat::build_command_line(runner_, {"sleep", "60000"}); }
    std::string runner_exe_name() override { return "w32_runner.exe"; }
    std::string runner_path() override { return runner_; }
    std::string exiting_command(std::uint32_t exit_code) override
    {
        return plat::build_command_line(child_, {"exit", std::to_string(exit_code)});
    }
    std::string missing_command() override
    {
        // The path is built to name a program that does not exist, so starting it must fail.
        return plat::build_command_line(w32test::helper_program("no such program.exe"), {"-start"});
    }
    bool watch(std::uint32_t pid) override
    {
        // SYNCHRONIZE lets exit_code wait on the handle, and the query right reads the code.
        win32::unique_handle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        if (!process) return false;
        // The handle is kept open so the exit code stays readable after the process ends.
        watched_[pid] = std::move(process);
        return true;
    }
    std::optional<std::uint32_t> exit_code(std::uint32_t pid) override
    {
        const auto it = watched_.find(pid);
        // Gives nullopt for a pid never watched or one still running after 5 s.
        if (it == watched_.end() || ::WaitForSingleObject(it->second.get(), 5000) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        if (!::GetExitCodeProcess(it->second.get(), &code)) return std::nullopt;
        return code;
    }
    // Ends every runner this test left: the children of this process running w32_runner.exe.
    ~Win32ProcessesEnv() override
    {
        const win32::unique_snapshot snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snap) return;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Process32FirstW(snap.get(), &entry); more; more = ::Process32NextW(snap.get(), &entry)) {
            // The exe name is compared exactly, case included.
            if (entry.th32ParentProcessID != ::GetCurrentProcessId() ||
                std::wstring(entry.szExeFile) != L"w32_runner.exe") {
                continue;
            }
            const win32::unique_handle child(::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
            if (child) ::TerminateProcess(child.get(), 1);
        }
    }

private:
    win32::Processes processes_;
    const std::string child_ = w32test::helper_program("w32_child.exe");
    const std::string runner_ = w32test::helper_program("w32_runner.exe");
    std::map<std::uint32_t, win32::unique_handle> watched_;
};

class Win32SocketsEnv : public contracts::SocketsEnv {
public:
    plat::Sockets& sockets() override { return sockets_; }
    // The Listener stays in held_ and keeps its port bound until the env goes.
    std::uint16_t hold(const std::string& ip) override { return held_.emplace_back(ip).port; }
    // The temporary listener closes at the end of this statement, so the port was free only a
    // moment ago.
    std::uint16_t unused_port() override { return w32test::Listener("0.0.0.0").port; }
    std::optional<std::uint32_t> owner_pid() override
    {
        // Wine 8 reads every socket's owner as process 0: only its server holds the sockets.
        if (w32test::running_under_wine()) return std::nullopt;
        return ::GetCurrentProcessId();
    }

private:
    win32::Sockets sockets_;
    std::list<w32test::Listener> held_;
};

class Win32DigestEnv : public contracts::DigestEnv {
public:
    plat::Digest& digest() override { return digest_; }

private:
    win32::Digest digest_;
};

class Win32ClockEnv : public contracts::ClockEnv {
public:
    plat::Clock& clock() override { return clock_; }
    std::uint64_t now_ms() override
    {
        // steady_clock does not jump with wall-clock changes, so differences between readings are
        // real elapsed milliseconds.
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }

private:
    win32::Clock clock_;
};

}  // namespace

// Each line pairs a contract suite from contracts.h with the env above that supplies its Win32
// port.
BRK_CONTRACT(Win32, FileSystemContract, Win32FilesEnv);
BRK_CONTRACT(Win32, ServiceManagerContract, Win32ServicesEnv);
BRK_CONTRACT(Win32, ProcessesContract, Win32ProcessesEnv);
BRK_CONTRACT(Win32, SocketsContract, Win32SocketsEnv);
BRK_CONTRACT(Win32, DigestContract, Win32DigestEnv);
BRK_CONTRACT(Win32, ClockContract, Win32ClockEnv);
