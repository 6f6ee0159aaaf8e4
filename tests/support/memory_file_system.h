// An in-memory file system with Windows path rules (backslash or slash, letters compared
// without regard to case) and fault injection.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ports.h"

namespace fakes {

enum class Fault {
    none,
    locked,     // held open by another program: cannot be read, copied from, written, replaced or deleted
    read_only,  // can be read and copied from; cannot be written, replaced, copied onto or deleted
};

class MemoryFileSystem : public plat::FileSystem {
public:
    // Set-up (parents are created as needed).
    void add_file(const std::string& path, const std::string& bytes);
    void add_dir(const std::string& path);
    void remove(const std::string& path);                             // a file, or a folder with everything in it
    std::optional<std::string> bytes(const std::string& path) const;  // nothing when no such file
    // Every file and folder below a folder (full paths as stored, sorted).
    std::vector<std::string> list(const std::string& folder) const;
    // A counter that grows with every write of that file (its "modification time").
    std::uint64_t write_stamp(const std::string& path) const;

    void set_fault(const std::string& path, Fault fault);
    // Every write (write_file, replace_file, copy_file onto a file) after `writes` more successful
    // ones fails as a full disk would; -1 switches this off.
    void disk_full_after(int writes);
    // A folder in which nothing can be created (force_directories and new files fail).
    void deny_create_in(const std::string& folder);

    // Operations performed, one line each, e.g. "read C:\a.txt", "replace C:\a.txt",
    // "copy C:\a -> C:\b", "mkdir C:\x", "rmdir C:\x"; failures end in " FAILED".
    std::vector<std::string> log;

    // plat::FileSystem
    bool file_exists(const std::string& path) override;
    bool dir_exists(const std::string& path) override;
    std::string read_file(const std::string& path) override;
    void write_file(const std::string& path, const std::string& bytes) override;
    void replace_file(const std::string& path, const std::string& bytes) override;
    bool copy_file(const std::string& from, const std::string& to) override;
    bool force_directories(const std::string& path) override;
    bool delete_directory(const std::string& path, bool only_children) override;
    std::vector<std::string> find_exe_files(const std::string& folder) override;

private:
    // (free to change: the public members above are what tests rely on)
};

}  // namespace fakes
