// What the Win32 port tests share: Wine detection, the helper programs beside the test program,
// and a temporary folder of real files.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "handles.h"

namespace w32test {

// True under Wine (its ntdll exports wine_get_version).
bool running_under_wine();

// The full path of a helper program built beside this test program (e.g. "w32_child.exe").
std::string helper_program(const std::string& file_name);

// A fresh folder under the system's temporary folder, removed with everything in it (read-only
// files included) when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // path() + "\" + relative
    std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

private:
    std::string path_;
};

// Test set-up written with plain Win32 calls, independent of the ports under test.
void make_file(const std::string& path, const std::string& bytes);
std::string file_bytes(const std::string& path);  // throws std::runtime_error when unreadable
// The same, or nothing when the file cannot be opened (a file another program may be writing).
std::optional<std::string> try_file_bytes(const std::string& path);
void make_folder(const std::string& path);
bool exists(const std::string& path);
// The names directly inside a folder, sorted.
std::string listing(const std::string& folder);

// Whether this system refuses to write a read-only file. Wine run as root writes it all the same
// (the host's permissions do not stop root), so tests of read-only files ask first. The probe is
// a file made and removed inside the folder.
bool read_only_files_are_kept(const std::string& folder);

// A file held open by this process with the given sharing, until the object goes.
class HeldFile {
public:
    HeldFile(const std::string& path, DWORD access, DWORD share);
    void release() { file_.reset(); }

private:
    win32::unique_file file_;
};

}  // namespace w32test
