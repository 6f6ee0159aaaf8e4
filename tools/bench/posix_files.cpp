/*
 * Provides the benchmark's file and process ports on POSIX, turning Windows backslash paths into
 * slash paths with unix_path before each call. Reads grow a buffer until end of file, and writes
 * retry partial writes. replace_file writes a sibling temporary file and renames it over the
 * target, while put_file flushes to disk for untimed preparation. Every operation the benchmark
 * should never reach throws std::logic_error.
 */
#include "posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "errors.h"

namespace bench {

namespace {

// Being [[noreturn]] lets the unused overrides below end without a return statement.
[[noreturn]] void not_used(const char* what)
{
    throw std::logic_error(std::string("the benchmark does not use ") + what);
}

// This loops over partial writes and retries writes interrupted by a signal (EINTR). It returns
// false on any other error or on a zero-byte write, and leaves errno for the caller.
bool write_all(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Only backslashes change. For example, "C:\a\b" becomes "C:/a/b".
std::string unix_path(const std::string& path)
{
    std::string out = path;
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

bool PosixFiles::file_exists(const std::string& path)
{
    struct stat st{};
    // stat follows links, so a link to a regular file also counts.
    return ::stat(unix_path(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFiles::dir_exists(const std::string& path)
{
    struct stat st{};
    return ::stat(unix_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Halvorn's rewrite asks before it writes a configuration file.
bool PosixFiles::is_link(const std::string& path)
{
    struct stat st{};
    // lstat inspects the link itself rather than its target.
    return ::lstat(unix_path(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string PosixFiles::read_file(const std::string& path)
{
    const int fd = ::open(unix_path(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw plat::EFOpenError(path, std::strerror(errno));
    struct stat st{};
    std::string bytes;
    // The buffer is presized from fstat. If fstat fails it starts empty and grows in 64 KiB steps.
    if (::fstat(fd, &st) == 0) bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    for (;;) {
        // The buffer grows whenever it is full, so even a file larger than fstat reported is read
        // in full. For a 100-byte file: presize to 100, read 100, grow to 65636, read 0, stop,
        // trim to 100.
        if (done == bytes.size()) bytes.resize(bytes.size() + 65536);
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw plat::EFOpenError(path, std::strerror(error));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

void PosixFiles::write_file(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(unix_path(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw plat::EFCreateError(path, std::strerror(errno));
    const bool ok = write_all(fd, bytes);
    // errno is saved before close can overwrite it. If the writes succeeded but close failed,
    // close's own errno is reported instead.
    const int error = errno;
    if (::close(fd) != 0 || !ok) throw plat::EFCreateError(path, std::strerror(ok ? errno : error));
}

void PosixFiles::replace_file(const std::string& path, const std::string& bytes)
{
    // The temporary file lies in the same folder, so rename replaces the target in one step on the
    // same file system.
    const std::string temp = unix_path(path) + ".bench-tmp";
    write_file(temp, bytes);
    // On a failed rename the temporary file is removed, and the rename's error is reported.
    if (::rename(temp.c_str(), unix_path(path).c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throw plat::EFCreateError(path, std::strerror(error));
    }
}

void put_file(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(unix_path(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    // The fsync runs only if every write succeeded, and a failure of either one throws.
    const bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

// These operations throw instead of returning, so any unexpected use fails loudly.
bool PosixFiles::delete_file(const std::string&) { not_used("delete_file"); }
bool PosixFiles::rename_file(const std::string&, const std::string&) { not_used("rename_file"); }
bool PosixFiles::copy_file(const std::string&, const std::string&) { not_used("copy_file"); }
bool PosixFiles::force_directories(const std::string&) { not_used("force_directories"); }
bool PosixFiles::delete_directory(const std::string&, bool) { not_used("delete_directory"); }
std::vector<std::string> PosixFiles::find_exe_files(const std::string&) { not_used("find_exe_files"); }

// No process may be started, ended or inspected; only snapshot answers, and it returns an empty
// list.
std::uint32_t NoProcesses::start(const std::string&, const plat::StartOptions&) { not_used("process start"); }
bool NoProcesses::terminate(std::uint32_t, std::uint32_t) { not_used("process termination"); }
std::optional<std::string> NoProcesses::image_path(std::uint32_t) { not_used("process image paths"); }

}  // namespace bench
