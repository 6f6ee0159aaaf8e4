#include <windows.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <string_view>

#include "errors.h"
#include "handles.h"
#include "system_error.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace win32 {

namespace {

constexpr DWORD no_attributes = INVALID_FILE_ATTRIBUTES;

DWORD attributes(const std::string& path)
{
    if (path.empty()) return no_attributes;
    return ::GetFileAttributesW(to_wide(path).c_str());
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring without_trailing_separators(std::wstring path)
{
    // "C:\" and "\" keep their separator: they name a root, not a folder beneath it.
    while (path.size() > 1 && is_separator(path.back()) && !(path.size() == 3 && path[1] == L':')) {
        path.pop_back();
    }
    return path;
}

std::wstring join(const std::wstring& folder, const std::wstring& name)
{
    if (!folder.empty() && !is_separator(folder.back())) return folder + L'\\' + name;
    return folder + name;
}

// The path by which the system reaches the entry, every link on the way resolved; empty when the
// entry cannot be opened. Opening for its attributes only is not stopped by another program's
// hold on the file.
std::wstring final_path(const std::wstring& path)
{
    const unique_file entry(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry) return {};
    std::wstring result(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(entry.get(), result.data(), static_cast<DWORD>(result.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < result.size()) {
            result.resize(n);
            return result;
        }
        result.resize(n);
    }
}

bool same_text_ignoring_case(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Whether an existing entry with these attributes is a link. Windows marks every link as a
// reparse point; Wine shows a linked file as a plain one, which then opens somewhere else than in
// its folder under its own name.
bool is_link_entry(const std::wstring& path, DWORD attributes)
{
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    const std::wstring entry = without_trailing_separators(path);
    const auto cut = entry.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return false;
    std::wstring name = entry.substr(cut + 1);
    // Windows drops trailing dots and blanks of a name when it opens it.
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    if (name.empty()) return false;
    const std::wstring parent = (cut == 2 && entry[1] == L':') ? entry.substr(0, 3) : entry.substr(0, cut);
    const std::wstring reached = final_path(entry), folder = final_path(parent);
    if (reached.empty() || folder.empty()) return false;
    return !same_text_ignoring_case(reached, join(folder, name));
}

[[noreturn]] void throw_open_error(const std::string& path, DWORD code)
{
    throw plat::EFOpenError(path, system_message(code));
}

[[noreturn]] void throw_create_error(const std::string& path, DWORD code)
{
    throw plat::EFCreateError(path, system_message(code));
}

// Writes every byte; false with GetLastError() set when the system refuses part of it.
bool write_all(HANDLE file, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return false;
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += written;
    }
    return true;
}

// Errors that another program's short hold on a file gives (an indexer, a virus scanner).
bool is_transient(DWORD code)
{
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED ||
           code == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

constexpr int replace_attempts = 5;
constexpr DWORD replace_pause_ms = 50;

// A name beside the target that no other file has yet, created empty by the caller.
std::wstring sibling_name(const std::wstring& target, const wchar_t* kind)
{
    static std::atomic<unsigned> counter{0};
    return target + L'.' + kind + std::to_wstring(::GetCurrentProcessId()) + L'-' + std::to_wstring(counter++) +
           L".tmp";
}

// Whether the process that made a temporary file at `made` is gone: no process of that id, one
// that has ended, or a later one that was given the same id. A process we may not ask about
// counts as alive.
bool maker_gone(DWORD pid, const FILETIME& made)
{
    const unique_handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    if (::GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE) return true;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return false;
    return ::CompareFileTime(&created, &made) > 0;
}

// The process id in a temporary name "<target>.<kind><pid>-<n>.tmp", given the part after
// "<target>."; nothing when the name is not of that form.
std::optional<DWORD> temporary_name_pid(std::wstring_view rest, std::wstring_view kind)
{
    if (rest.substr(0, kind.size()) != kind || rest.size() < kind.size() + 4 ||
        rest.substr(rest.size() - 4) != L".tmp") {
        return std::nullopt;
    }
    rest = rest.substr(kind.size(), rest.size() - kind.size() - 4);
    const auto dash = rest.find(L'-');
    const auto digits = [](std::wstring_view part) {
        return !part.empty() && part.size() <= 10 &&
               std::all_of(part.begin(), part.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    };
    if (dash == std::wstring_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) {
        return std::nullopt;
    }
    const unsigned long long pid = std::stoull(std::wstring(rest.substr(0, dash)));
    if (pid > std::numeric_limits<DWORD>::max()) return std::nullopt;
    return static_cast<DWORD>(pid);
}

// Removes what earlier replacements of this target left beside it when their process was ended
// part way: their new content (the target still holds its old one) and, beside an existing
// target, the old content they had moved aside. Files of replacements still in progress in
// other processes stay.
void remove_stale_temporaries(const std::wstring& target)
{
    const auto cut = target.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : target.substr(0, cut + 1);
    const std::wstring name = target.substr(folder.size());
    WIN32_FIND_DATAW data{};
    const unique_find find(::FindFirstFileW((target + L".*.tmp").c_str(), &data));
    if (!find) return;
    const DWORD target_attributes = ::GetFileAttributesW(target.c_str());
    const bool target_exists =
        target_attributes != INVALID_FILE_ATTRIBUTES && (target_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    do {
        const std::wstring_view found = data.cFileName;
        if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            found.size() <= name.size() + 1 ||
            ::CompareStringOrdinal(found.data(), static_cast<int>(name.size()), name.data(),
                                   static_cast<int>(name.size()), TRUE) != CSTR_EQUAL ||
            found[name.size()] != L'.') {
            continue;
        }
        const std::wstring_view rest = found.substr(name.size() + 1);
        std::optional<DWORD> pid = temporary_name_pid(rest, L"new");
        if (!pid && target_exists) pid = temporary_name_pid(rest, L"old");
        const std::wstring leftover = folder + std::wstring(found);
        if (pid && maker_gone(*pid, data.ftCreationTime) && !is_link_entry(leftover, data.dwFileAttributes)) {
            ::DeleteFileW(leftover.c_str());
        }
    } while (::FindNextFileW(find.get(), &data));
}

// Deletes a file we made, retrying briefly while a scanner holds it open.
void remove_own_file(const std::wstring& path)
{
    for (int attempt = 0; attempt < replace_attempts; ++attempt) {
        if (::DeleteFileW(path.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND) return;
        ::Sleep(replace_pause_ms);
    }
}

// Swaps the fully written temporary file in for the target. The target's old content stays
// under the back-up name until the swap is complete, so no failure can leave it without either.
DWORD swap_in(const std::wstring& target, const std::wstring& temp)
{
    const std::wstring backup = sibling_name(target, L"old");
    DWORD code = ERROR_SUCCESS;
    for (int attempt = 0; attempt < replace_attempts; ++attempt) {
        if (attempt > 0) ::Sleep(replace_pause_ms);
        if (::ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                           nullptr)) {
            remove_own_file(backup);
            return ERROR_SUCCESS;
        }
        code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            // No target yet: the temporary file simply becomes it.
            if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return ERROR_SUCCESS;
            code = ::GetLastError();
            if (code == ERROR_ALREADY_EXISTS) continue;  // someone made it meanwhile: replace it
        } else if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            // The old content went to the back-up name but the new one could not follow: put the
            // old one back.
            if (!::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) code = ::GetLastError();
            return code;
        }
        if (!is_transient(code)) return code;
    }
    return code;
}

}  // namespace

bool FileSystem::file_exists(const std::string& path)
{
    const DWORD a = attributes(path);
    return a != no_attributes && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FileSystem::dir_exists(const std::string& path)
{
    const DWORD a = attributes(path);
    return a != no_attributes && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileSystem::is_link(const std::string& path)
{
    const DWORD a = attributes(path);
    return a != no_attributes && is_link_entry(to_wide(path), a);
}

std::string FileSystem::read_file(const std::string& path)
{
    const unique_file file(::CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) throw_open_error(path, ::GetLastError());
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) throw_open_error(path, ::GetLastError());
    if (static_cast<unsigned long long>(size.QuadPart) > std::string().max_size()) {
        throw_open_error(path, ERROR_NOT_ENOUGH_MEMORY);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) throw_open_error(path, ::GetLastError());
        if (read == 0) break;
        bytes.append(buffer, read);
    }
    return bytes;
}

void FileSystem::write_file(const std::string& path, const std::string& bytes)
{
    const unique_file file(
        ::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw_create_error(path, ::GetLastError());
    if (!write_all(file.get(), bytes)) throw_create_error(path, ::GetLastError());
}

void FileSystem::replace_file(const std::string& path, const std::string& bytes)
{
    const std::wstring target = to_wide(path);
    // A folder is never a file to replace (some ReplaceFileW implementations would swap it out).
    if (dir_exists(path)) throw_create_error(path, ERROR_ACCESS_DENIED);
    remove_stale_temporaries(target);
    std::wstring temp;
    unique_file file;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temp = sibling_name(target, L"new");
        file.reset(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file) throw_create_error(path, ::GetLastError());

    DWORD code = ERROR_SUCCESS;
    if (!write_all(file.get(), bytes) || !::FlushFileBuffers(file.get())) code = ::GetLastError();
    file.reset();
    if (code == ERROR_SUCCESS) code = swap_in(target, temp);
    if (code != ERROR_SUCCESS) {
        remove_own_file(temp);
        throw_create_error(path, code);
    }
}

bool FileSystem::delete_file(const std::string& path)
{
    // Wine deletes what a link points to, not the link.
    return file_exists(path) && !is_link(path) && ::DeleteFileW(to_wide(path).c_str()) != FALSE;
}

bool FileSystem::rename_file(const std::string& from, const std::string& to)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing entry of the new name stops the move.
    return file_exists(from) &&
           ::MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool FileSystem::copy_file(const std::string& from, const std::string& to)
{
    const std::wstring destination = to_wide(to);
    if (!::CopyFileW(to_wide(from).c_str(), destination.c_str(), FALSE)) return false;
    // The copy is a new file: it does not inherit the source's read-only mark (a read-only copy
    // in the back-up folder would stop that folder from ever being deleted), and it takes the
    // moment of copying as its last-write time.
    const DWORD copied = ::GetFileAttributesW(destination.c_str());
    if (copied == INVALID_FILE_ATTRIBUTES) return false;
    if ((copied & FILE_ATTRIBUTE_READONLY) != 0 &&
        !::SetFileAttributesW(destination.c_str(), copied & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
        return false;
    }
    // Flushed, so that a copy the caller goes on with is on the disk and not only in its cache.
    const unique_file file(::CreateFileW(destination.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return ::SetFileTime(file.get(), nullptr, nullptr, &now) && ::FlushFileBuffers(file.get());
}

bool FileSystem::force_directories(const std::string& path)
{
    if (path.empty()) return false;
    if (dir_exists(path)) return true;
    const std::wstring wide = without_trailing_separators(to_wide(path));
    const auto cut = wide.find_last_of(L"\\/");
    if (cut != std::wstring::npos && cut > 0) {
        const std::wstring parent = wide.substr(0, cut);
        const bool is_root = parent.back() == L':' || std::all_of(parent.begin(), parent.end(), is_separator);
        if (!is_root && !force_directories(to_utf8(parent))) return false;
    }
    if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    return dir_exists(path);
}

bool FileSystem::delete_directory(const std::string& path, bool only_children)
{
    if (!dir_exists(path) || is_link(path)) return false;
    const std::wstring folder = without_trailing_separators(to_wide(path));

    struct Entry {
        std::wstring path;
        DWORD attributes;
    };
    std::vector<Entry> entries;
    WIN32_FIND_DATAW data{};
    const unique_find find(::FindFirstFileW(join(folder, L"*").c_str(), &data));
    if (find) {
        do {
            const std::wstring_view name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            entries.push_back({join(folder, data.cFileName), data.dwFileAttributes});
        } while (::FindNextFileW(find.get(), &data));
        if (::GetLastError() != ERROR_NO_MORE_FILES) return false;
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {  // a drive's root may hold no entry at all
        return false;
    }

    for (const Entry& entry : entries) {
        // A link stops the deletion: Wine removes what a link points to, not the link, and would
        // empty a linked folder's target first.
        if (is_link_entry(entry.path, entry.attributes)) return false;
        const bool deleted = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
                                 ? ::DeleteFileW(entry.path.c_str()) != FALSE
                                 : delete_directory(to_utf8(entry.path), false);
        if (!deleted) return false;
    }
    return only_children || ::RemoveDirectoryW(folder.c_str()) != FALSE;
}

std::vector<std::string> FileSystem::find_exe_files(const std::string& folder)
{
    std::vector<std::string> found;
    const std::wstring base = to_wide(folder);
    WIN32_FIND_DATAW data{};
    const unique_find find(::FindFirstFileW(join(base, L"*.exe").c_str(), &data));
    if (!find) return found;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        // The pattern also matches through 8.3 short names ("a.exe1" is "A~1.EXE"): keep only
        // names that really end in ".exe".
        const std::wstring_view name = data.cFileName;
        if (name.size() < 4 ||
            ::CompareStringOrdinal(name.data() + name.size() - 4, 4, L".exe", 4, TRUE) != CSTR_EQUAL) {
            continue;
        }
        found.push_back(to_utf8(join(base, data.cFileName)));
    } while (::FindNextFileW(find.get(), &data));
    // FindNextFileW fails at the end of the listing; should the system cut a listing short for
    // another reason, the files it delivered up to there are the answer.
    return found;
}

}  // namespace win32
