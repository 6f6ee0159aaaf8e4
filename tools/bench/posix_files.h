// The ports the native benchmark needs, on the Linux file system: the programs' Windows paths
// (backslashes) are taken as paths with slashes.
#pragma once

#include <string>

#include "ports.h"

namespace bench {

class PosixFiles final : public plat::FileSystem {
public:
    bool file_exists(const std::string& path) override;
    bool dir_exists(const std::string& path) override;
    std::string read_file(const std::string& path) override;
    void write_file(const std::string& path, const std::string& bytes) override;
    // Written to a temporary file beside the target and renamed over it, as the Windows side
    // does. Unlike the Windows side it does not flush to the disk: the benchmark measures the
    // programs' own work, and a flush would make every figure the disk's.
    void replace_file(const std::string& path, const std::string& bytes) override;
    // The benchmark does not look for links, delete, rename or copy files, create or delete
    // folders, nor list programs.
    bool is_link(const std::string& path) override;
    bool delete_file(const std::string& path) override;
    bool rename_file(const std::string& from, const std::string& to) override;
    bool copy_file(const std::string& from, const std::string& to) override;
    bool force_directories(const std::string& path) override;
    bool delete_directory(const std::string& path, bool only_children) override;
    std::vector<std::string> find_exe_files(const std::string& folder) override;
};

// No FileZilla program runs while the benchmark starts Larkspire's logic.
class NoProcesses final : public plat::Processes {
public:
    std::uint32_t start(const std::string& command_line, const plat::StartOptions& options) override;
    std::vector<plat::ProcessEntry> snapshot() override { return {}; }
    bool terminate(std::uint32_t pid, std::uint32_t exit_code) override;
    std::optional<std::string> image_path(std::uint32_t pid) override;
};

// Larkspire's program file, as if it lay at `path`.
class ProgramAt final : public plat::System {
public:
    explicit ProgramAt(std::string path) : path_(std::move(path)) {}
    std::string program_file_path() override { return path_; }
    std::string system_folder() override { return "C:\\Windows\\system32"; }
    bool ansi_code_page_holds(const std::string&) override { return true; }

private:
    std::string path_;
};

// Writes the file and waits until it is on the disk, so that the write-back of one run does not
// fall into the time of the next.
void put_file(const std::string& path, const std::string& bytes);

// A path with backslashes as the Linux file system takes it.
std::string unix_path(const std::string& path);

}  // namespace bench
