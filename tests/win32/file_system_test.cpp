// The real file system port against real files in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "errors.h"
#include "system_error.h"
#include "test_support.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace {

using w32test::exists;
using w32test::file_bytes;
using w32test::HeldFile;
using w32test::listing;
using w32test::make_file;
using w32test::make_folder;

class FileSystemTest : public ::testing::Test {
protected:
    w32test::TempFolder temp;
    win32::FileSystem fs;
};

DWORD attributes_of(const std::string& path) { return ::GetFileAttributesW(win32::to_wide(path).c_str()); }

void set_attributes(const std::string& path, DWORD attributes)
{
    ASSERT_TRUE(::SetFileAttributesW(win32::to_wide(path).c_str(), attributes));
}

// Wine run as root writes read-only files all the same (the host's permissions do not stop
// root), so tests of read-only files ask first whether this system keeps them.
bool read_only_files_are_kept(const std::string& folder)
{
    const std::string probe = folder + "\\read-only probe";
    make_file(probe, "x");
    if (!::SetFileAttributesW(win32::to_wide(probe).c_str(), FILE_ATTRIBUTE_READONLY)) return false;
    const win32::unique_file writer(::CreateFileW(win32::to_wide(probe).c_str(), GENERIC_WRITE, 0, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const bool kept = !writer.valid();
    ::SetFileAttributesW(win32::to_wide(probe).c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(win32::to_wide(probe).c_str());
    return kept;
}

std::string every_byte()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes + "\r\n\n\r";
}

TEST_F(FileSystemTest, FileAndFolderTestsTellFilesFromFolders)
{
    make_file(temp / "file.txt", "x");
    make_folder(temp / "folder");
    make_file(temp /
                  "\xC3\x9C"
                  "ber \xE2\x9C\x93.txt",
              "x");  // "Über ✓.txt"
    struct Case {
        std::string path;
        bool file, folder;
    };
    const Case cases[] = {
        {temp / "file.txt", true, false},
        {temp / "folder", false, true},
        {temp / "folder\\", false, true},
        {temp.path() + "/folder", false, true},
        {temp / "\xC3\x9C"
                "ber \xE2\x9C\x93.txt",
         true, false},
        {temp / "missing", false, false},
        {temp / "missing\\file.txt", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs.file_exists(c.path), c.file) << c.path;
        EXPECT_EQ(fs.dir_exists(c.path), c.folder) << c.path;
    }
}

TEST_F(FileSystemTest, WriteThenReadGivesEveryByteBack)
{
    const std::string path = temp / "\xC3\xA9t\xC3\xA9.bin";  // "été.bin"
    fs.write_file(path, every_byte());
    EXPECT_EQ(file_bytes(path), every_byte());
    EXPECT_EQ(fs.read_file(path), every_byte());

    fs.write_file(path, "short");  // an existing file is truncated
    EXPECT_EQ(fs.read_file(path), "short");
    fs.write_file(path, "");
    EXPECT_EQ(fs.read_file(path), "");
}

TEST_F(FileSystemTest, ReadFailuresNameThePathAndTheSystemsReason)
{
    make_folder(temp / "folder");
    make_file(temp / "writing.txt", "x");
    make_file(temp / "exclusive.txt", "x");
    // Another program writing the file (even one that lets others read) keeps the reader out,
    // because the reader denies writing while it reads.
    HeldFile writer(temp / "writing.txt", GENERIC_WRITE, FILE_SHARE_READ);
    HeldFile exclusive(temp / "exclusive.txt", GENERIC_READ, 0);
    struct Case {
        std::string path;
        DWORD code;
    };
    const Case cases[] = {
        {temp / "missing.txt", ERROR_FILE_NOT_FOUND},    {temp / "missing\\a.txt", ERROR_PATH_NOT_FOUND},
        {temp / "writing.txt", ERROR_SHARING_VIOLATION}, {temp / "exclusive.txt", ERROR_SHARING_VIOLATION},
        {temp / "folder", ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        try {
            fs.read_file(c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const plat::EFOpenError& e) {
            const std::string reason = win32::system_message(c.code);
            ASSERT_FALSE(reason.empty());
            EXPECT_EQ(e.path(), c.path);
            EXPECT_EQ(e.reason(), reason) << c.path;
            EXPECT_EQ(std::string(e.what()), "Unable to open file \"" + c.path + "\": " + reason);
        }
    }
}

TEST_F(FileSystemTest, ReadingLetsOthersReadButNotWrite)
{
    // A reader that holds the file open for reading does not keep read_file out.
    make_file(temp / "shared.txt", "content");
    HeldFile reader(temp / "shared.txt", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(fs.read_file(temp / "shared.txt"), "content");
}

TEST_F(FileSystemTest, WriteFailuresRaiseTheCreateError)
{
    make_file(temp / "held.txt", "old");
    HeldFile held(temp / "held.txt", GENERIC_READ, FILE_SHARE_READ);
    make_folder(temp / "folder");
    std::vector<std::string> paths{temp / "missing\\a.txt", temp / "held.txt", temp / "folder"};
    make_file(temp / "read-only.txt", "old");
    if (read_only_files_are_kept(temp.path())) {
        set_attributes(temp / "read-only.txt", FILE_ATTRIBUTE_READONLY);
        paths.push_back(temp / "read-only.txt");
    }
    for (const std::string& path : paths) {
        try {
            fs.write_file(path, "new");
            ADD_FAILURE() << "no error for " << path;
        } catch (const plat::EFCreateError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_FALSE(e.reason().empty()) << path;
            EXPECT_EQ(std::string(e.what()), "Unable to create file \"" + path + "\": " + e.reason());
        }
    }
    EXPECT_EQ(file_bytes(temp / "read-only.txt"), "old");
    EXPECT_EQ(file_bytes(temp / "held.txt"), "old");
    EXPECT_FALSE(exists(temp / "missing"));
}

TEST_F(FileSystemTest, ReplaceCreatesAMissingTargetAndLeavesNoTemporaryFile)
{
    fs.replace_file(temp / "new.txt", every_byte());
    EXPECT_EQ(file_bytes(temp / "new.txt"), every_byte());
    EXPECT_EQ(listing(temp.path()), "new.txt");
}

TEST_F(FileSystemTest, ReplaceSwapsTheContent)
{
    const std::string path = temp / "httpd.conf";
    make_file(path, std::string(10000, 'o'));
    fs.replace_file(path, "new\r\n");
    EXPECT_EQ(file_bytes(path), "new\r\n");
    EXPECT_EQ(listing(temp.path()), "httpd.conf");
}

TEST_F(FileSystemTest, ReplaceKeepsTheAttributes)
{
    if (w32test::running_under_wine()) {
        GTEST_SKIP() << "Wine 8's ReplaceFileW gives the file the attributes of the replacement; "
                        "checked only when this runs on Windows";
    }
    const std::string path = temp / "httpd.conf";
    make_file(path, "old");
    set_attributes(path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    fs.replace_file(path, "new");
    EXPECT_EQ(file_bytes(path), "new");
    EXPECT_EQ(attributes_of(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), DWORD{FILE_ATTRIBUTE_HIDDEN});
}

TEST_F(FileSystemTest, ReplaceWaitsOutAShortHoldOfAnotherProgram)
{
    const std::string path = temp / "indexed.txt";
    make_file(path, "old");
    HeldFile scanner(path, GENERIC_READ, 0);
    std::thread release([&] {
        ::Sleep(80);
        scanner.release();
    });
    EXPECT_NO_THROW(fs.replace_file(path, "new"));
    release.join();
    EXPECT_EQ(file_bytes(path), "new");
    EXPECT_EQ(listing(temp.path()), "indexed.txt");
}

TEST_F(FileSystemTest, AFailedReplaceKeepsTheOldContentAndRemovesTheTemporaryFile)
{
    make_file(temp / "held.txt", "old held");
    HeldFile held(temp / "held.txt", GENERIC_READ, 0);
    make_file(temp / "read-only.txt", "old read-only");
    set_attributes(temp / "read-only.txt", FILE_ATTRIBUTE_READONLY);
    make_folder(temp / "folder");
    make_file(temp / "folder\\inside.txt", "inside");

    for (const std::string& path :
         {temp / "held.txt", temp / "read-only.txt", temp / "folder", temp / "missing\\a.txt"}) {
        try {
            fs.replace_file(path, "new");
            ADD_FAILURE() << "no error for " << path;
        } catch (const plat::EFCreateError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_FALSE(e.reason().empty()) << path;
        }
    }
    held.release();
    EXPECT_EQ(file_bytes(temp / "held.txt"), "old held");
    EXPECT_EQ(file_bytes(temp / "read-only.txt"), "old read-only");
    EXPECT_EQ(file_bytes(temp / "folder\\inside.txt"), "inside");
    EXPECT_EQ(listing(temp.path()), "folder held.txt read-only.txt");
}

TEST_F(FileSystemTest, CopyReplacesTheDestinationWithANewFileTime)
{
    make_file(temp / "source.txt", "source");
    make_file(temp / "dest.txt", "older and longer destination");
    // The source carries a file time of 2001.
    {
        SYSTEMTIME old_time{2001, 1, 0, 1, 12, 0, 0, 0};
        FILETIME old_file_time{};
        ASSERT_TRUE(::SystemTimeToFileTime(&old_time, &old_file_time));
        const win32::unique_file h(::CreateFileW(win32::to_wide(temp / "source.txt").c_str(), FILE_WRITE_ATTRIBUTES,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                 nullptr));
        ASSERT_TRUE(h.valid());
        ASSERT_TRUE(::SetFileTime(h.get(), nullptr, nullptr, &old_file_time));
    }
    FILETIME before{};
    ::GetSystemTimeAsFileTime(&before);

    ASSERT_TRUE(fs.copy_file(temp / "source.txt", temp / "dest.txt"));
    EXPECT_EQ(file_bytes(temp / "dest.txt"), "source");
    WIN32_FILE_ATTRIBUTE_DATA copy{};
    ASSERT_TRUE(::GetFileAttributesExW(win32::to_wide(temp / "dest.txt").c_str(), GetFileExInfoStandard, &copy));
    // Allow for file systems that keep times in coarse steps (FAT: 2 s).
    const auto ticks = [](FILETIME t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    EXPECT_GE(ticks(copy.ftLastWriteTime) + 2 * 10000000ull, ticks(before));

    ASSERT_TRUE(fs.copy_file(temp / "source.txt", temp / "fresh.txt"));
    EXPECT_EQ(file_bytes(temp / "fresh.txt"), "source");
}

TEST_F(FileSystemTest, AFailedCopyAnswersFalseAndLeavesTheDestination)
{
    make_file(temp / "source.txt", "source");
    make_file(temp / "locked.txt", "locked");
    make_file(temp / "dest.txt", "dest");
    HeldFile locked(temp / "locked.txt", GENERIC_READ, 0);

    EXPECT_FALSE(fs.copy_file(temp / "missing.txt", temp / "dest.txt"));
    EXPECT_FALSE(fs.copy_file(temp / "locked.txt", temp / "dest.txt"));
    EXPECT_EQ(file_bytes(temp / "dest.txt"), "dest");
    // No folder is made for the destination.
    EXPECT_FALSE(fs.copy_file(temp / "source.txt", temp / "new\\dest.txt"));
    EXPECT_FALSE(exists(temp / "new"));
}

TEST_F(FileSystemTest, ForceDirectoriesCreatesEveryMissingParent)
{
    EXPECT_TRUE(fs.force_directories(temp / "a\\b\\c"));
    EXPECT_TRUE(fs.dir_exists(temp / "a\\b\\c"));
    EXPECT_TRUE(fs.force_directories(temp / "a\\b\\c"));  // already there
    EXPECT_TRUE(fs.force_directories(temp.path() + "/x/y/"));
    EXPECT_TRUE(fs.dir_exists(temp / "x\\y"));

    make_file(temp / "file", "x");
    EXPECT_FALSE(fs.force_directories(temp / "file"));
    EXPECT_FALSE(fs.force_directories(temp / "file\\sub"));
    EXPECT_FALSE(fs.force_directories(""));
}

class DeleteDirectoryTest : public FileSystemTest {
protected:
    void SetUp() override
    {
        make_folder(tree);
        make_file(tree + "\\a.txt", "a");
        make_folder(tree + "\\sub");
        make_file(tree + "\\sub\\b.txt", "b");
        make_folder(tree + "\\sub\\deeper");
        make_file(tree + "\\sub\\deeper\\c.txt", "c");
        make_folder(tree + "\\empty");
    }
    const std::string tree = temp / "service_back";
};

TEST_F(DeleteDirectoryTest, OnlyTheChildrenOrTheFolderToo)
{
    EXPECT_TRUE(fs.delete_directory(tree, true));
    EXPECT_TRUE(fs.dir_exists(tree));
    EXPECT_EQ(listing(tree), "");

    make_file(tree + "\\again.txt", "x");
    EXPECT_TRUE(fs.delete_directory(tree + "\\", false));
    EXPECT_FALSE(exists(tree));
    EXPECT_FALSE(fs.delete_directory(tree, false));  // no such folder
    EXPECT_FALSE(fs.delete_directory(tree, true));
}

TEST_F(DeleteDirectoryTest, StopsAtAnEntryItCannotDelete)
{
    for (const bool read_only : {true, false}) {
        SCOPED_TRACE(read_only ? "read-only file" : "file in use");
        const std::string blocker = tree + "\\sub\\deeper\\c.txt";
        if (!exists(blocker)) make_file(blocker, "c");
        std::optional<HeldFile> in_use;
        if (read_only) {
            set_attributes(blocker, FILE_ATTRIBUTE_READONLY);
        } else {
            in_use.emplace(blocker, GENERIC_READ, 0);
        }
        EXPECT_FALSE(fs.delete_directory(tree, false));
        EXPECT_TRUE(exists(blocker));
        EXPECT_TRUE(fs.dir_exists(tree + "\\sub\\deeper"));
        EXPECT_TRUE(fs.dir_exists(tree));
        if (read_only) set_attributes(blocker, FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(DeleteDirectoryTest, RemovesALinkedFolderWithoutTouchingWhatItPointsTo)
{
    make_folder(temp / "outside");
    make_file(temp / "outside\\precious.txt", "keep");
    if (!::CreateSymbolicLinkW(win32::to_wide(tree + "\\link").c_str(), win32::to_wide(temp / "outside").c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY)) {
        GTEST_SKIP() << "no folder symbolic link could be made here (error " << ::GetLastError() << ")";
    }
    EXPECT_TRUE(fs.delete_directory(tree, false));
    EXPECT_FALSE(exists(tree));
    EXPECT_EQ(file_bytes(temp / "outside\\precious.txt"), "keep");
}

TEST_F(FileSystemTest, FindExeFilesListsOnlyFilesDirectlyInside)
{
    const std::string bin = temp / "bin";
    make_folder(bin);
    for (const char* name : {"httpd_z.exe", "HTTPD.EXE", "notes.txt", "a.exe1", "exe", "readme.exe.txt"}) {
        make_file(bin + "\\" + name, "x");
    }
    make_folder(bin + "\\folder.exe");
    make_folder(bin + "\\sub");
    make_file(bin + "\\sub\\inner.exe", "x");

    for (const std::string& folder : {bin, bin + "\\"}) {
        auto found = fs.find_exe_files(folder);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<std::string>{bin + "\\HTTPD.EXE", bin + "\\httpd_z.exe"})) << folder;
    }
    EXPECT_TRUE(fs.find_exe_files(temp / "missing").empty());
    EXPECT_TRUE(fs.find_exe_files(bin + "\\sub\\inner.exe").empty());
}

}  // namespace
