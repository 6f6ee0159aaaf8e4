// The FileSystem contract and what a side provides to run it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contract_support.h"
#include "ports.h"

namespace contracts {

class FilesEnv {
public:
    virtual ~FilesEnv() = default;
    virtual plat::FileSystem& files() = 0;
    // An empty folder for this test alone (full path, backslashes, no trailing separator); the
    // environment removes it afterwards, whatever the test left in it.
    virtual std::string folder() = 0;
    // The reason text the port's errors carry for a system error code.
    virtual std::string system_text(std::uint32_t code) = 0;

    // Set-up and inspection that do not go through the port under test.
    virtual void put_file(const std::string& path, const std::string& bytes) = 0;
    virtual void make_dir(const std::string& path) = 0;                          // with every missing parent
    virtual std::optional<std::string> file_bytes(const std::string& path) = 0;  // nothing: no such file
    virtual std::vector<std::string> names_in(const std::string& folder) = 0;    // files and folders, any order
    // The file's last-write time in any unit that grows with time; nothing when not readable.
    virtual std::optional<std::uint64_t> write_time(const std::string& path) = 0;

    // Faults, each kept until clear_faults() or the end of the environment. Each answers false
    // when this side cannot show it; the tests that need it are then skipped.
    // Another program holds the file open and shares nothing.
    virtual bool lock(const std::string& path) = 0;
    virtual bool make_read_only(const std::string& path) = 0;
    // An empty folder of its own on a disk small enough to fill (full path); nothing, with the
    // reason in why_not, when this side cannot give one.
    virtual std::optional<std::string> small_disk(std::string& why_not) = 0;
    // Every later write on that disk runs out of space.
    virtual bool fill_disk() = 0;
    // Moves the file's last-write time well into the past.
    virtual bool make_old(const std::string& path) = 0;
    // Takes back every fault above (releases the locks, clears read-only, frees the disk).
    virtual void clear_faults() = 0;
    // A symbolic link at `link` to the file or folder `target` (full paths in the test's folder);
    // false when this side cannot make one. The environment removes it before the folder,
    // never what it leads to.
    virtual bool make_link(const std::string& link, const std::string& target, bool folder) = 0;

    // What a replacement of a file can leave beside it: its temporary file with the new content
    // when its program was killed before the swap, the old content it had moved aside when
    // killed during the swap, or its temporary file while it is still at work in a live program.
    enum class Leftover { killed_new, killed_old, in_progress };
    // Puts such a file beside the target; its full path, or nothing when this side cannot.
    virtual std::optional<std::string> leave_replace_temporary(const std::string& target, Leftover what) = 0;
};

}  // namespace contracts

class FileSystemContract : public contracts::ContractTest<contracts::FilesEnv> {
protected:
    void SetUp() override;
    plat::FileSystem& fs() { return env().files(); }
    // The path of `name` inside the test's folder ("a\\b" for deeper entries).
    std::string in(const std::string& name) const { return folder_ + "\\" + name; }
    std::string open_error(const std::string& path, std::uint32_t code);
    std::string create_error(const std::string& path, std::uint32_t code);
    // A file outside\target.conf and a folder outside\dir holding inner.txt, and in the folder
    // stack a plain file and the links file.lnk and dir.lnk to them; false when this side cannot
    // make links.
    bool lay_out_links();

    std::string folder_;
};
