// A small disk of its own for tests that fill a disk: a memory file system (tmpfs) of the host,
// mounted outside the Wine prefix by the host's shell, which Wine starts like any program. Only
// under Wine, and only when the tests run as root; elsewhere mount() tells why not. Needs
// test_support.cpp beside it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace w32test {

class SmallDisk {
public:
    // A disk of that many bytes, or nothing with the reason in why_not.
    static std::unique_ptr<SmallDisk> mount(std::size_t bytes, std::string& why_not);
    // Unmounts the disk (also while a file on it is still open) and removes its links. Should the
    // test program be killed instead, the disk goes by itself after a quarter of an hour.
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // The disk's root folder as a Windows path.
    const std::string& root() const { return root_; }
    // Makes `windows_path` (which must not exist yet) a link to a new folder of that name on the
    // disk; false when it cannot.
    bool link(const std::string& windows_path);
    // Fills the disk with one file until no more than `leave_free` bytes are left; free() removes
    // that file again.
    bool fill(std::size_t leave_free = 0);
    void free();

private:
    SmallDisk(std::string host_root, std::string watchdog);

    std::string host_root_;  // the mount point, a host path
    std::string root_;
    std::string watchdog_;            // the host process that unmounts the disk should we not
    std::vector<std::string> links_;  // host paths
};

// The host path of a Windows path (under Wine), or nothing.
std::string host_path(const std::string& windows_path);

// A symbolic link at `link` to the file or folder `target` (full Windows paths). Windows makes it
// where the system lets this process make links. Wine 8 answers CreateSymbolicLinkW without
// making anything, but shows a link of the host's file system inside its drives as a link (a
// folder's as a reparse point, a file's as the file it leads to): there the host's ln makes one.
// False when neither can.
bool make_link(const std::string& link, const std::string& target, bool folder);
// Removes a link that make_link made, never what it leads to (Wine would delete that); false
// when it is still there.
bool remove_link(const std::string& link, bool folder);

}  // namespace w32test
