// The real file system port against real files in a temporary folder.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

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

// Paths are UTF-8 inside and reach Windows as UTF-16: the name on disk is the one asked for.
TEST_F(FileSystemTest, NonAsciiNamesReachTheSystemUnchanged)
{
    const std::string name = "\xC3\x89t\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80";  // "Été ✓ 😀"
    ASSERT_TRUE(fs.force_directories(temp / name));
    fs.write_file(temp / (name + "\\" + name + ".exe"), "x");
    EXPECT_EQ(listing(temp / name), name + ".exe");
    EXPECT_TRUE(fs.file_exists(temp / (name + "\\" + name + ".exe")));
    EXPECT_EQ(fs.read_file(temp / (name + "\\" + name + ".exe")), "x");
    EXPECT_EQ(fs.find_exe_files(temp / name), std::vector<std::string>{temp / (name + "\\" + name + ".exe")});
    EXPECT_TRUE(fs.delete_directory(temp / name, false));
    EXPECT_EQ(listing(temp.path()), "");
}

// A reader lets others read but not write; a writer shares nothing.
TEST_F(FileSystemTest, ReadingDeniesWritersAndWritingDeniesEveryone)
{
    const std::string path = temp / "shared.txt";
    make_file(path, "content");
    {
        HeldFile reader(path, GENERIC_READ, FILE_SHARE_READ);
        EXPECT_EQ(fs.read_file(path), "content");
        EXPECT_THROW(fs.write_file(path, "new"), plat::EFCreateError);
    }
    {
        // Even a writer that lets others read keeps read_file out, since read_file denies writing.
        HeldFile writer(path, GENERIC_WRITE, FILE_SHARE_READ);
        try {
            fs.read_file(path);
            ADD_FAILURE() << "read while another program writes";
        } catch (const plat::EFOpenError& e) {
            EXPECT_EQ(e.reason(), win32::system_message(ERROR_SHARING_VIOLATION));
        }
    }
    EXPECT_EQ(file_bytes(path), "content");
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

// (A target held open by another program is in the contract suite.)
TEST_F(FileSystemTest, AFailedReplaceKeepsTheOldContentAndRemovesTheTemporaryFile)
{
    make_file(temp / "read-only.txt", "old read-only");
    set_attributes(temp / "read-only.txt", FILE_ATTRIBUTE_READONLY);
    make_folder(temp / "folder");
    make_file(temp / "folder\\inside.txt", "inside");

    for (const std::string& path : {temp / "read-only.txt", temp / "folder"}) {
        try {
            fs.replace_file(path, "new");
            ADD_FAILURE() << "no error for " << path;
        } catch (const plat::EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to create file \"" + path + "\": " + e.reason());
            EXPECT_FALSE(e.reason().empty()) << path;
        }
    }
    EXPECT_EQ(file_bytes(temp / "read-only.txt"), "old read-only");
    EXPECT_EQ(file_bytes(temp / "folder\\inside.txt"), "inside");
    EXPECT_EQ(listing(temp.path()), "folder read-only.txt");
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

// A read-only file stops the deletion (DeleteFileW refuses it, also under Wine run as root); a
// file in use is in the contract suite.
TEST_F(DeleteDirectoryTest, StopsAtAReadOnlyFile)
{
    const std::string blocker = tree + "\\sub\\deeper\\c.txt";
    set_attributes(blocker, FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(fs.delete_directory(tree, false));
    EXPECT_EQ(file_bytes(blocker), "c");
    EXPECT_TRUE(fs.dir_exists(tree));
}

// A copy is a new file: a read-only source gives a copy that the back-up folder's deletion can
// remove afterwards.
TEST_F(DeleteDirectoryTest, ACopyOfAReadOnlyFileIsNotReadOnly)
{
    const std::string source = temp / "locked.conf";
    make_file(source, "conf");
    set_attributes(source, FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(fs.copy_file(source, tree + "\\locked.conf"));
    EXPECT_EQ(file_bytes(tree + "\\locked.conf"), "conf");
    EXPECT_EQ(attributes_of(tree + "\\locked.conf") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_TRUE(fs.delete_directory(tree, false));
    EXPECT_FALSE(exists(tree));
    set_attributes(source, FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
