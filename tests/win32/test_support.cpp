/*
 * Test set-up helpers built directly on Win32 calls, so that tests of the ports do not depend on
 * the code they check. TempFolder makes a uniquely named folder under the system temporary folder,
 * and its operator/ joins names onto it. The free functions create, read, list and probe files at
 * the paths it yields. The destructor clears attributes before removing the tree, so read-only
 * files made by a test do not block the cleanup. HeldFile keeps a handle open with chosen sharing
 * to simulate another program holding a file.
 */
#include "test_support.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "fixed_buffer.h"
#include "wide_string.h"

namespace w32test {

using win32::to_utf8;
using win32::to_wide;

bool running_under_wine()
{
    // GetModuleHandleW only looks up a module that is already loaded and adds no reference, so
    // nothing needs freeing here.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string helper_program(const std::string& file_name)
{
    // self is empty only when the module file name cannot be read.
    const auto self = win32::read_fixed_buffer(
        [](wchar_t* buffer, DWORD capacity) { return ::GetModuleFileNameW(nullptr, buffer, capacity); });
    if (!self) throw std::runtime_error("GetModuleFileNameW failed");
    const std::string path = to_utf8(*self);
    // Keeps everything up to and including the last backslash. For example, "C:\t\tests.exe" with
    // "w32_child.exe" gives "C:\t\w32_child.exe". With no backslash, npos + 1 wraps to 0 and the
    // result is the bare file name.
    return path.substr(0, path.find_last_of('\\') + 1) + file_name;
}

TempFolder::TempFolder()
{
    wchar_t base[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
    // A result larger than MAX_PATH means the buffer was too small. The returned length already
    // ends with a backslash, so names are appended without a separator.
    if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
    // The counter is shared by every TempFolder in the process and, together with the process id,
    // gives each one a distinct name. The loop steps past folders left over from an earlier
    // process that had the same id, such as "...\brk-w32-1234-0".
    static unsigned counter = 0;
    for (;;) {
        path_ = to_utf8(std::wstring(base, n)) + "brk-w32-" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(counter++);
        if (::CreateDirectoryW(to_wide(path_).c_str(), nullptr)) return;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + path_);
    }
}

// Errors go into error_code so the destructor never throws. Each entry is first set back to normal
// attributes, because removing a read-only file fails.
TempFolder::~TempFolder()
{
    std::error_code error;
    const std::filesystem::path root(to_wide(path_));
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(root, error);
}

void make_file(const std::string& path, const std::string& bytes)
{
    const HANDLE file =
        ::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    // The handle is closed before the result is checked, so a failed write does not leak it.
    const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    // A short write counts as a failure even when WriteFile reports success.
    if (!ok || written != bytes.size()) throw std::runtime_error("cannot write " + path);
}

std::string file_bytes(const std::string& path)
{
    std::optional<std::string> bytes = try_file_bytes(path);
    if (!bytes) throw std::runtime_error("cannot open " + path);
    return std::move(*bytes);
}

std::optional<std::string> try_file_bytes(const std::string& path)
{
    // Sharing both reads and writes lets this open a file that another process still holds open
    // for writing.
    const HANDLE file = ::CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a failure to open gives nullopt. Reading stops at end of file (a zero-byte read) or at
    // the first ReadFile failure, and keeps what was read up to that point.
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

void make_folder(const std::string& path)
{
    // This also fails when the folder already exists.
    if (!::CreateDirectoryW(to_wide(path).c_str(), nullptr)) throw std::runtime_error("cannot create " + path);
}

// True for files and folders alike.
bool exists(const std::string& path) { return ::GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string listing(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code form, an unreadable or missing folder yields an empty listing "".
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(to_wide(folder)), error)) {
        names.push_back(to_utf8(entry.path().filename().wstring()));
    }
    std::sort(names.begin(), names.end());
    std::string text;
    // The names are joined by single spaces. For example, entries "b" and "a" give "a b".
    for (const auto& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

bool read_only_files_are_kept(const std::string& folder)
{
    const std::wstring probe = to_wide(folder + "\\read-only probe");
    make_file(to_utf8(probe), "x");
    // If the read-only attribute cannot be set, the check reports false.
    if (!::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_READONLY)) return false;
    const win32::unique_file writer(
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The system keeps read-only files only when an open for writing is refused.
    const bool kept = !writer.valid();
    ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(probe.c_str());
    return kept;
}

HeldFile::HeldFile(const std::string& path, DWORD access, DWORD share)
    : file_(::CreateFileW(to_wide(path).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
{
    // The constructor throws when CreateFileW gives no valid handle, so a HeldFile that exists
    // always holds the file.
    if (!file_) throw std::runtime_error("cannot hold " + path);
}

}  // namespace w32test
