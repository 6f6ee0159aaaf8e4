// The real Windows side of each port (see ports.h for what each operation promises).
// win32::install_ports() installs one of each; tests may also create them directly.
#pragma once

#include "ports.h"

namespace win32 {

// Paths may use backslashes or slashes. Errors carry the path and FormatMessageW's text.
// copy_file gives the copy the moment of copying as its last-write time, where CopyFileW alone
// would carry the source's time over.
// delete_directory removes a linked folder (junction, symbolic link) inside the tree as a link
// and never deletes what it points to.
class FileSystem final : public plat::FileSystem {
public:
    bool file_exists(const std::string& path) override;
    bool dir_exists(const std::string& path) override;
    bool is_link(const std::string& path) override;
    std::string read_file(const std::string& path) override;
    void write_file(const std::string& path, const std::string& bytes) override;
    void replace_file(const std::string& path, const std::string& bytes) override;
    bool delete_file(const std::string& path) override;
    bool rename_file(const std::string& from, const std::string& to) override;
    bool copy_file(const std::string& from, const std::string& to) override;
    bool force_directories(const std::string& path) override;
    bool delete_directory(const std::string& path, bool only_children) override;
    std::vector<std::string> find_exe_files(const std::string& folder) override;
};

class ServiceManager final : public plat::ServiceManager {
public:
    bool service_exists(const std::string& name) override;
    bool service_running(const std::string& name) override;
};

class Processes final : public plat::Processes {
public:
    std::uint32_t start(const std::string& command_line, const plat::StartOptions& options) override;
    std::vector<plat::ProcessEntry> snapshot() override;
    bool terminate(std::uint32_t pid, std::uint32_t exit_code) override;
    std::optional<std::string> image_path(std::uint32_t pid) override;
};

// ipv4_listeners is sorted by local address and port, the order netstat shows, and raises
// EOSError when the system's table cannot be read. Under Wine 8 every owner reads as process 0.
class Sockets final : public plat::Sockets {
public:
    bool bind_listen_ok(const std::string& ip, const std::string& port) override;
    std::vector<plat::TcpListener> ipv4_listeners() override;
};

class Clock final : public plat::Clock {
public:
    void sleep_ms(std::uint32_t ms) override;
};

class Digest final : public plat::Digest {
public:
    std::string md5_hex(const std::string& bytes) override;
};

class System final : public plat::System {
public:
    std::string program_file_path() override;
    std::string system_folder() override;
    bool ansi_code_page_holds(const std::string& text) override;
};

}  // namespace win32
