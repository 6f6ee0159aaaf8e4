// The ports: one small interface per concern the programs need from the operating system.
// Product code reaches them only through plat::ports(); the Windows side installs the real
// ones at start-up, and tests install doubles (tests/support). All texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // True only for an existing file (a folder of that name gives false).
    virtual bool file_exists(const std::string& path) = 0;
    // True only for an existing folder (a file of that name gives false).
    virtual bool dir_exists(const std::string& path) = 0;
    // True when the entry itself is a link to another place: a symbolic link or a junction (a
    // reparse point), of a file or of a folder. False for a plain file or folder, for an entry
    // that is only reached through a linked folder, and for no entry at all.
    virtual bool is_link(const std::string& path) = 0;
    // The whole file. While it reads, others may read the file but not write it.
    // Throws EFOpenError(path, system reason) when the file cannot be opened or read.
    virtual std::string read_file(const std::string& path) = 0;
    // Creates the file anew (an existing one is truncated) and writes the bytes.
    // Throws EFCreateError(path, system reason) when it cannot be created or written.
    virtual void write_file(const std::string& path, const std::string& bytes) = 0;
    // Replaces the whole content of a file in one safe step: the bytes are written to a
    // temporary file beside it, flushed, and swapped in (keeping the file's attributes and
    // permissions; a plain move when the target does not exist yet), with a few short retries
    // while another program holds the file for a moment. At every step where it can fail the
    // target holds its old content or its new content, never a mix; no temporary file stays.
    // The temporary files that an earlier replacement of the same file left behind when its
    // program was ended part way are removed first (never those of one still in progress, nor
    // an entry of such a name that is a link).
    // Throws EFCreateError(path, system reason) on failure.
    virtual void replace_file(const std::string& path, const std::string& bytes) = 0;
    // Deletes a file; false when there is no such file (a folder is never deleted), it cannot
    // be deleted, or it is a link: a deletion never follows a link, and not every system can
    // delete a link without touching what it points to.
    virtual bool delete_file(const std::string& path) = 0;
    // Gives a file another name on the same disk. Never replaces an existing entry of the new
    // name; false on any failure, and the file then keeps its old name.
    virtual bool rename_file(const std::string& from, const std::string& to) = 0;
    // Copies a file, replacing an existing destination; creates no folders and does not carry
    // the file time over. A failure returns false and raises nothing; a source that cannot be
    // opened leaves the destination untouched, but a copy that fails part way (a full disk) may
    // leave a partial destination behind.
    virtual bool copy_file(const std::string& from, const std::string& to) = 0;
    // Creates a folder with all missing parents; true when the folder exists afterwards.
    virtual bool force_directories(const std::string& path) = 0;
    // Deletes every file and sub-folder inside the folder (sub-folders depth first), then the
    // folder itself unless only_children. Stops at the first entry it cannot delete and answers
    // false. A folder that does not exist answers false and changes nothing. It never follows a
    // link: a link inside the folder stops it, and a folder that is itself a link answers false
    // and changes nothing.
    virtual bool delete_directory(const std::string& path, bool only_children) = 0;
    // Full paths of the files directly inside the folder whose names match "*.exe" (no
    // sub-folders, no folders), in the order the file system returns them. Missing folder: empty.
    virtual std::vector<std::string> find_exe_files(const std::string& folder) = 0;
};

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // True when a service of that name can be opened for a status query. Never raises.
    virtual bool service_exists(const std::string& name) = 0;
    // True only when the service's current state is SERVICE_RUNNING. Any failing call (manager,
    // service, query) raises EOSError built from the system's last error code.
    virtual bool service_running(const std::string& name) = 0;
};

// How a program is started without a console of its own.
enum class NoConsole {
    no,         // a console program opens its own console window
    no_window,  // CREATE_NO_WINDOW: the console program runs without any window
    detached,   // DETACHED_PROCESS: the program runs without a console
};

struct StartOptions {
    NoConsole no_console = NoConsole::no;
    bool wait_on_exit = false;
};

struct ProcessEntry {
    std::uint32_t pid = 0;
    std::string exe_name;  // the program's file name, without folder
};

class Processes {
public:
    virtual ~Processes() = default;
    // Starts the command line (no separate application name; the child inherits the environment
    // and the current folder) and, with wait_on_exit, waits for it to end. Returns the exit code
    // when it waited, 0 otherwise. Throws EProcess(command_line, system error code) when the
    // program cannot be started.
    virtual std::uint32_t start(const std::string& command_line, const StartOptions& options) = 0;
    // Every running process; empty when no snapshot can be taken.
    virtual std::vector<ProcessEntry> snapshot() = 0;
    // Ends the process with the exit code; false when it cannot be opened or terminated.
    virtual bool terminate(std::uint32_t pid, std::uint32_t exit_code) = 0;
    // The full path of the process's program file, or nothing when it cannot be read. Where the
    // system lets it be read from the process, it is spelled as the program was started.
    virtual std::optional<std::string> image_path(std::uint32_t pid) = 0;
};

struct TcpListener {
    std::string local_address;  // dotted IPv4
    std::uint16_t local_port = 0;
    std::uint32_t pid = 0;  // 0 when the system does not tell
};

class Sockets {
public:
    virtual ~Sockets() = default;
    // Whether a TCP socket can be bound to the IPv4 address and port (both as text) and put into
    // the listening state. The socket is closed again before this returns. Never raises.
    virtual bool bind_listen_ok(const std::string& ip, const std::string& port) = 0;
    // The system's table of IPv4 TCP listeners, in the table's order.
    virtual std::vector<TcpListener> ipv4_listeners() = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual void sleep_ms(std::uint32_t ms) = 0;
};

class Digest {
public:
    virtual ~Digest() = default;
    // MD5 (RFC 1321) of the bytes as 32 lower-case hex digits.
    virtual std::string md5_hex(const std::string& bytes) = 0;
};

class System {
public:
    virtual ~System() = default;
    // Full path of the running program file, with backslashes.
    virtual std::string program_file_path() = 0;
    // The Windows system folder (for example C:\Windows\system32), without trailing separator.
    virtual std::string system_folder() = 0;
    // True when the text passes through the system's ANSI code page unchanged. A program that
    // reads its command line in that code page (a C runtime's narrow main) gets every character
    // of the text as written only then: Windows maps the others to look-alikes, among them the
    // double quote, the backslash and the blank.
    virtual bool ansi_code_page_holds(const std::string& text) = 0;
};

struct Ports {
    FileSystem* files = nullptr;
    ServiceManager* services = nullptr;
    Processes* processes = nullptr;
    Sockets* sockets = nullptr;
    Clock* clock = nullptr;
    Digest* digest = nullptr;
    System* system = nullptr;
};

// The ports in use. The Windows main block installs the real ones; tests install doubles.
Ports& ports();

}  // namespace plat
