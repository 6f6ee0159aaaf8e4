// The ports' contract suites run against the test doubles: what the programs' tests rely on in
// the doubles is what the real ports do.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts.h"
#include "errors.h"
#include "fake_ports.h"
#include "strutils.h"
#include "system_texts.h"

namespace {

// Supplies the file-system contract with a fakes::MemoryFileSystem, plus hooks to set up files,
// folders, faults, leftover temporaries and links.
class MemoryFilesEnv : public contracts::FilesEnv {
public:
    // The working folder must exist before any contract test puts files in it.
    MemoryFilesEnv() { fs_.add_dir(folder_); }
    plat::FileSystem& files() override { return fs_; }
    std::string folder() override { return folder_; }
    std::string system_text(std::uint32_t code) override { return fakes::system_text(code); }

    void put_file(const std::string& path, const std::string& bytes) override { fs_.add_file(path, bytes); }
    void make_dir(const std::string& path) override { fs_.add_dir(path); }
    std::optional<std::string> file_bytes(const std::string& path) override { return fs_.bytes(path); }
    // Keeps only paths whose part before the last backslash is the folder itself under
    // contracts::same_path, so entries below subfolders give no name; the part after that
    // backslash is returned.
    std::vector<std::string> names_in(const std::string& folder) override
    {
        std::vector<std::string> names;
        for (const std::string& path : fs_.list(folder)) {
            const auto cut = path.rfind('\\');
            if (contracts::same_path(path.substr(0, cut), folder)) names.push_back(path.substr(cut + 1));
        }
        return names;
    }
    std::optional<std::uint64_t> write_time(const std::string& path) override
    {
        const std::uint64_t stamp = fs_.write_stamp(path);
        // A stamp of 0 is reported as no write time.
        return stamp == 0 ? std::nullopt : std::optional<std::uint64_t>(stamp);
    }

    // Both go through fault, which records the path so that clear_faults can lift the fault later;
    // both always report success.
    bool lock(const std::string& path) override { return fault(path, fakes::Fault::locked); }
    bool make_read_only(const std::string& path) override { return fault(path, fakes::Fault::read_only); }
    // The argument is not used; the small disk is a plain subfolder of the working folder.
    std::optional<std::string> small_disk(std::string&) override
    {
        fs_.add_dir(folder_ + "\\disk");
        return folder_ + "\\disk";
    }
    bool fill_disk() override
    {
        // Sets the fake's full-disk point to 0; clear_faults sets it back to -1.
        fs_.disk_full_after(0);
        return true;
    }
    // Puts a file next to the target, named like a temporary left by an interrupted replace, and
    // returns its path: killed_new uses the fake's own leftover name, killed_old a fixed name with
    // .old in it.
    std::optional<std::string> leave_replace_temporary(const std::string& target, Leftover what) override
    {
        std::string path;
        switch (what) {
            case Leftover::killed_new:
                path = fakes::MemoryFileSystem::replace_leftover(target);
                break;
            case Leftover::killed_old:
                path = target + ".old4242-0.tmp";
                break;
            case Leftover::in_progress:
                return std::nullopt;  // no other program is at work in memory
        }
        fs_.add_file(path, "left");
        return path;
    }
    bool make_old(const std::string&) override { return true; }  // every later write has a later stamp
    bool make_link(const std::string& link, const std::string& target, bool folder) override
    {
        fs_.add_link(link, target, folder);
        return true;
    }
    void clear_faults() override
    {
        // Lifts every fault set through lock or make_read_only and resets the full-disk point to
        // -1, so the next contract test starts without faults.
        for (const std::string& path : faulty_) fs_.set_fault(path, fakes::Fault::none);
        faulty_.clear();
        fs_.disk_full_after(-1);
    }

private:
    bool fault(const std::string& path, fakes::Fault fault)
    {
        fs_.set_fault(path, fault);
        faulty_.push_back(path);
        return true;
    }

    fakes::MemoryFileSystem fs_;
    std::string folder_ = "C:\\Users\\Tester\\Temp\\contract";
    std::vector<std::string> faulty_;
};
// Runs the file-system contract against MemoryFilesEnv.
BRK_CONTRACT(Memory, FileSystemContract, MemoryFilesEnv);

// Each setup hook changes the fakes::FakeServiceManager directly and always reports success.
class FakeServicesEnv : public contracts::ServicesEnv {
public:
    plat::ServiceManager& services() override { return scm_; }
    std::string system_text(std::uint32_t code) override { return fakes::system_text(code); }
    // The counter makes each name unique within one environment: BrkContract_1, then
    // BrkContract_2, and so on.
    std::string fresh_name() override { return "BrkContract_" + std::to_string(++count_); }
    bool create_service(const std::string& name) override
    {
        scm_.add(name);
        return true;
    }
    bool start_service(const std::string& name) override { return set(name, true); }
    bool stop_service(const std::string& name) override { return set(name, false); }
    bool delete_service(const std::string& name) override
    {
        scm_.remove(name);
        return true;
    }
    // The double knows a service as running or not: a pending one is not.
    bool hold_pending(const std::string& name, Pending) override
    {
        // The Pending kind is ignored; the service is simply added as not running.
        scm_.add(name, false);
        return true;
    }

private:
    bool set(const std::string& name, bool running)
    {
        scm_.set_running(name, running);
        return true;
    }
    fakes::FakeServiceManager scm_;
    int count_ = 0;
};
BRK_CONTRACT(Fake, ServiceManagerContract, FakeServicesEnv);

// The fake process table plays the programs the contract starts.
class FakeProcessesEnv : public contracts::ProcessesEnv {
public:
    // Seeds the table with a System process and decides what each started command does: the runner
    // is listed and 0 is returned, an exiting command returns the number after its prefix, and
    // anything else throws EProcess with a file-not-found code.
    FakeProcessesEnv()
    {
        processes_.add("System");
        processes_.on_start = [this](const fakes::StartedProcess& started) -> std::uint32_t {
            const std::string& line = started.command_line;
            // The runner, its folder spelled in any letters: listed under that spelling.
            if (plat::same_text_ci(line, runner_command())) {
                // substr(1, ...) skips the opening quote and takes as many characters as the
                // runner path has, so the listed path keeps the command's spelling, e.g. a command
                // in lowercase lists c:\test programs\runner.exe.
                processes_.add(runner_exe_name(), line.substr(1, runner_path().size()));
                return 0;
            }
            // rfind at position 0 only tests for the prefix; stoul then reads the exit code after
            // it, e.g. a command ending in 3 returns 3.
            if (line.rfind(exiting_, 0) == 0)
                return static_cast<std::uint32_t>(std::stoul(line.substr(exiting_.size())));
            throw plat::EProcess(line, fakes::kErrorFileNotFound);
        };
    }
    plat::Processes& processes() override { return processes_; }
    std::string runner_command() override { return "\"" + runner_path() + "\" --forever"; }
    std::string runner_exe_name() override { return "runner.exe"; }
    std::string runner_path() override { return "C:\\Test Programs\\runner.exe"; }
    std::string exiting_command(std::uint32_t exit_code) override { return exiting_ + std::to_string(exit_code); }
    std::string missing_command() override { return "C:\\Test Programs\\none.exe"; }
    bool watch(std::uint32_t) override { return true; }
    // Looks up the code recorded when the fake ended this pid; nullopt when the fake holds no
    // record of it ending.
    std::optional<std::uint32_t> exit_code(std::uint32_t pid) override
    {
        for (const auto& [ended, code] : processes_.terminated) {
            if (ended == pid) return code;
        }
        return std::nullopt;
    }

private:
    fakes::FakeProcesses processes_;
    const std::string exiting_ = "C:\\Test Programs\\exit_with.exe ";
};
BRK_CONTRACT(Fake, ProcessesContract, FakeProcessesEnv);

class FakeSocketsEnv : public contracts::SocketsEnv {
public:
    plat::Sockets& sockets() override { return sockets_; }
    std::uint16_t hold(const std::string& ip) override
    {
        // Each held port is 40000 plus the number of listeners so far, so successive holds get
        // 40000, 40001 and so on; the listener is recorded with owner as its process id.
        const auto port = static_cast<std::uint16_t>(40000 + sockets_.listeners.size());
        sockets_.held_ports.insert(std::to_string(port));
        sockets_.listeners.push_back({ip, port, owner});
        return port;
    }
    // hold only reaches 50000 after 10,000 ports are held.
    std::uint16_t unused_port() override { return 50000; }
    std::optional<std::uint32_t> owner_pid() override { return owner; }

private:
    static constexpr std::uint32_t owner = 4242;
    fakes::FakeSockets sockets_;
};
BRK_CONTRACT(Fake, SocketsContract, FakeSocketsEnv);

class OpenSslDigestEnv : public contracts::DigestEnv {
public:
    plat::Digest& digest() override { return digest_; }

private:
    fakes::RealDigest digest_;
};
// Runs the digest contract against fakes::RealDigest.
BRK_CONTRACT(OpenSsl, DigestContract, OpenSslDigestEnv);

class VirtualClockEnv : public contracts::ClockEnv {
public:
    plat::Clock& clock() override { return clock_; }
    // Reads the virtual clock's field directly, so the contract sees exactly the time the fake
    // holds.
    std::uint64_t now_ms() override { return clock_.now_ms; }

private:
    fakes::VirtualClock clock_;
};
BRK_CONTRACT(Virtual, ClockContract, VirtualClockEnv);

}  // namespace
