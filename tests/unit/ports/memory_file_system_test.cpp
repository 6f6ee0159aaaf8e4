// The in-memory file system's own rules: how paths name entries, the set-up calls, the log, the
// write stamps and the faults only it can inject. What every FileSystem must do, locked and
// read-only files included, is in the contract suite (contract_sides_test.cpp).
#include <gtest/gtest.h>

#include "errors.h"
#include "memory_file_system.h"
#include "system_texts.h"

namespace {

using fakes::Fault;
using fakes::MemoryFileSystem;
using Strings = std::vector<std::string>;

// The message of the exception E that `action` raises.
template <class E, class F>
std::string error_of(F action)
{
    // Covers the in-memory file system's own behaviour beyond the shared contract. Paths match
    // regardless of case, slash direction, doubled separators and dot segments, while entries keep
    // the spelling they were created with. Set-up calls shape the tree directly, checks read it
    // back through bytes, list and the log, and fault switches arm failures that each test then
    // triggers and inspects. error_of runs a callable and returns the message of the E it throws,
    // or a marker text when nothing is thrown; other exception types pass through.
    try {
        action();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST(MemoryFileSystem, EverySpellingOfAPathNamesTheSameEntry)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\Stack\\Conf\\httpd.CONF", "x");
    // Lower case, forward slashes, a doubled separator, a "." and an "other\.." detour all resolve
    // to the one file created above.
    for (const char* spelling : {"C:\\Stack\\Conf\\httpd.CONF", "c:/stack/conf/HTTPD.conf",
                                 "C:\\\\Stack//Conf\\.\\httpd.conf", "C:\\Stack\\other\\..\\Conf\\httpd.conf"}) {
        SCOPED_TRACE(spelling);
        EXPECT_TRUE(fs.file_exists(spelling));
        EXPECT_EQ(fs.read_file(spelling), "x");
    }
    // A longer or shorter name, another drive, a path below the file and a trailing separator each
    // name something else.
    for (const char* other : {"C:\\Stack\\Conf\\httpd.conf2", "C:\\Stack\\Conf\\httpd", "D:\\Stack\\Conf\\httpd.conf",
                              "C:\\Stack\\Conf\\httpd.conf\\x", "C:/Stack/Conf/httpd.conf/"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(fs.file_exists(other));
    }
    EXPECT_TRUE(fs.dir_exists("c:/STACK/conf"));
    // A file's path never answers as a folder, even though its parent does.
    EXPECT_FALSE(fs.dir_exists("C:\\Stack\\Conf\\httpd.conf"));
}

TEST(MemoryFileSystem, KeepsTheSpellingAnEntryWasCreatedWith)
{
    MemoryFileSystem fs;
    fs.add_file("C:/Stack/Conf/httpd.CONF", "old");
    fs.write_file("c:\\STACK\\conf\\HTTPD.conf", "new");
    fs.add_dir("C:\\stack\\Logs");
    ASSERT_TRUE(fs.copy_file("C:\\Stack\\Conf\\httpd.conf", "c:\\stack\\logs\\Copy.Txt"));
    // Separators come back as backslashes, but case stays as first created. Stack and Conf come
    // from add_file, Logs from add_dir and Copy.Txt from the copy target, while the case-changing
    // write renames nothing. The list holds every entry below the folder, not the folder itself,
    // in name order.
    EXPECT_EQ(fs.list("c:\\stack"), (Strings{"C:\\Stack\\Conf", "C:\\Stack\\Conf\\httpd.CONF", "C:\\Stack\\Logs",
                                             "C:\\Stack\\Logs\\Copy.Txt"}));
    EXPECT_EQ(fs.bytes("C:\\Stack\\Conf\\httpd.conf"), "new");
}

TEST(MemoryFileSystem, SetUpCreatesParentsAndRemoveTakesWholeTrees)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\a\\b\\c\\f.txt", "1");
    fs.add_dir("C:\\a\\empty");
    EXPECT_TRUE(fs.dir_exists("C:\\a\\b\\c"));
    EXPECT_TRUE(fs.dir_exists("C:\\a\\empty"));
    // Q: was never created, yet its root answers as an existing folder.
    EXPECT_TRUE(fs.dir_exists("Q:\\")) << "drive roots always exist";
    // Removal matches case-insensitively and takes the folder with everything under it.
    fs.remove("C:\\A\\B");
    EXPECT_EQ(fs.list("C:\\a"), Strings{"C:\\a\\empty"});
    EXPECT_EQ(fs.bytes("C:\\a\\b\\c\\f.txt"), std::nullopt);
    // A set-up call that would turn an existing folder into a file is a test mistake, so it throws
    // logic_error instead of failing like a port call.
    EXPECT_THROW(fs.add_file("C:\\a\\empty", "x"), std::logic_error);
}

TEST(MemoryFileSystem, LogsEveryOperationWithItsOutcome)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\s\\a.txt", "a");
    // Existence tests leave no entry in the log, and neither do set-up calls such as add_file.
    fs.file_exists("C:\\s\\a.txt");
    fs.read_file("C:\\s\\a.txt");
    EXPECT_THROW(fs.read_file("C:\\s\\none.txt"), plat::EFOpenError);
    fs.write_file("C:\\s\\b.txt", "b");
    // The log keeps the caller's spelling of the path, forward slashes included.
    fs.replace_file("C:/s/b.txt", "B");
    fs.copy_file("C:\\s\\a.txt", "C:\\s\\c.txt");
    fs.copy_file("C:\\s\\none.txt", "C:\\s\\d.txt");
    fs.force_directories("C:\\s\\x\\y");
    // true empties the folder and logs it as "x\*", leaving x. The first false call then deletes
    // the empty x, and the second finds nothing and logs FAILED.
    fs.delete_directory("C:\\s\\x", true);
    fs.delete_directory("C:\\s\\x", false);
    fs.delete_directory("C:\\s\\x", false);
    EXPECT_EQ(fs.log,
              (Strings{"read C:\\s\\a.txt", "read C:\\s\\none.txt FAILED", "write C:\\s\\b.txt", "replace C:/s/b.txt",
                       "copy C:\\s\\a.txt -> C:\\s\\c.txt", "copy C:\\s\\none.txt -> C:\\s\\d.txt FAILED",
                       "mkdir C:\\s\\x\\y", "rmdir C:\\s\\x\\*", "rmdir C:\\s\\x", "rmdir C:\\s\\x FAILED"}));
}

TEST(MemoryFileSystem, WriteStampGrowsWithEveryWriteOfTheFile)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\a.txt", "1");
    fs.add_file("C:\\b.txt", "1");
    const auto first = fs.write_stamp("C:\\a.txt");
    // A file made by add_file already has a non-zero stamp, so 0 can mean a missing file.
    EXPECT_GT(first, 0u);
    fs.read_file("C:\\a.txt");
    EXPECT_EQ(fs.write_stamp("C:\\a.txt"), first);
    fs.write_file("C:\\a.txt", "2");
    const auto second = fs.write_stamp("C:\\a.txt");
    EXPECT_GT(second, first);
    fs.replace_file("C:\\a.txt", "3");
    EXPECT_GT(fs.write_stamp("C:\\a.txt"), second);
    fs.copy_file("C:\\a.txt", "C:\\b.txt");
    // A copy stamps its destination as a fresh write, so b ends newer than a.
    EXPECT_GT(fs.write_stamp("C:\\b.txt"), fs.write_stamp("C:\\a.txt")) << "the file time is not carried over";
    EXPECT_EQ(fs.write_stamp("C:\\none.txt"), 0u);
}

TEST(MemoryFileSystem, DiskFillsAfterTheGivenNumberOfWrites)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\s\\src.txt", "source");
    fs.add_file("C:\\s\\kept.txt", "kept");
    fs.add_file("C:\\s\\copied.txt", "old copy");
    // Two writes are allowed: the write of 1.txt and the copy to 2.txt. Each later write of
    // contents fails until the limit is lifted.
    fs.disk_full_after(2);
    fs.write_file("C:\\s\\1.txt", "1");
    EXPECT_TRUE(fs.copy_file("C:\\s\\src.txt", "C:\\s\\2.txt"));
    const std::string full = ": " + fakes::system_text(fakes::kErrorDiskFull);

    // The message is "Unable to create file", the quoted path, ": " and the system's disk-full
    // text.
    EXPECT_EQ(error_of<plat::EFCreateError>([&] { fs.write_file("C:\\s\\3.txt", "3"); }),
              "Unable to create file \"C:\\s\\3.txt\"" + full);
    EXPECT_EQ(fs.bytes("C:\\s\\3.txt"), "") << "created, then nothing fits";
    // A replacement that cannot write leaves the old contents in place.
    EXPECT_THROW(fs.replace_file("C:\\s\\kept.txt", "new"), plat::EFCreateError);
    EXPECT_EQ(fs.bytes("C:\\s\\kept.txt"), "kept");
    // An overwriting copy and a copy to a new file both return false and keep the first three
    // bytes of "source".
    EXPECT_FALSE(fs.copy_file("C:\\s\\src.txt", "C:\\s\\copied.txt"));
    EXPECT_EQ(fs.bytes("C:\\s\\copied.txt"), "sou") << "what the copy had written stays, as measured on Wine";
    EXPECT_FALSE(fs.copy_file("C:\\s\\src.txt", "C:\\s\\new copy.txt"));
    EXPECT_EQ(fs.bytes("C:\\s\\new copy.txt"), "sou");
    EXPECT_TRUE(fs.force_directories("C:\\s\\dir")) << "only file contents fill the disk";

    // -1 lifts the limit, after which a replacement goes through again.
    fs.disk_full_after(-1);
    fs.replace_file("C:\\s\\kept.txt", "new");
    EXPECT_EQ(fs.bytes("C:\\s\\kept.txt"), "new");
}

TEST(MemoryFileSystem, AKilledCopyOrReplacementLeavesWhatItHadWritten)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\s\\src.txt", "source");
    fs.add_file("C:\\s\\target.txt", "old");
    // The second copy from here on is the one killed, so the first one completes.
    fs.kill_during_copy(2);
    EXPECT_TRUE(fs.copy_file("C:\\s\\src.txt", "C:\\s\\1.txt"));
    EXPECT_THROW(fs.copy_file("C:\\s\\src.txt", "C:\\s\\2.txt"), fakes::Killed);
    // The killed copy leaves its partial destination, the first three bytes of "source".
    EXPECT_EQ(fs.bytes("C:\\s\\2.txt"), "sou");
    EXPECT_TRUE(fs.copy_file("C:\\s\\src.txt", "C:\\s\\2.txt")) << "one kill only";

    // Here the very next replacement is killed. The target keeps "old", and the new bytes are left
    // in the temporary file whose name replace_leftover gives.
    fs.kill_during_replace(1);
    EXPECT_THROW(fs.replace_file("C:\\s\\target.txt", "new"), fakes::Killed);
    const std::string leftover = MemoryFileSystem::replace_leftover("C:\\s\\target.txt");
    EXPECT_EQ(fs.bytes("C:\\s\\target.txt"), "old");
    EXPECT_EQ(fs.bytes(leftover), "new");
    fs.replace_file("C:\\s\\target.txt", "newer");
    EXPECT_EQ(fs.bytes("C:\\s\\target.txt"), "newer");
    // A later successful replacement of the same target removes the leftover of the killed one.
    EXPECT_EQ(fs.bytes(leftover), std::nullopt);
}

TEST(MemoryFileSystem, AKillBeforeAChangeLeavesEverythingAsItWas)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\s\\a.txt", "a");
    // File tests and reads are not changes. The copy is change 1, the failing delete change 2, and
    // the rename change 3, so the rename is killed.
    fs.kill_before_change(3);
    EXPECT_TRUE(fs.file_exists("C:\\s\\a.txt"));  // a test is no change
    EXPECT_EQ(fs.read_file("C:\\s\\a.txt"), "a");
    EXPECT_TRUE(fs.copy_file("C:\\s\\a.txt", "C:\\s\\b.txt"));
    EXPECT_FALSE(fs.delete_file("C:\\s\\none.txt"));  // a change that fails counts
    const auto before = fs.list("C:\\s");
    fs.log.clear();
    EXPECT_THROW(fs.rename_file("C:\\s\\b.txt", "C:\\s\\c.txt"), fakes::Killed);
    EXPECT_EQ(fs.list("C:\\s"), before);
    // The killed call never started, so even its log line is missing.
    EXPECT_TRUE(fs.log.empty());
    EXPECT_TRUE(fs.rename_file("C:\\s\\b.txt", "C:\\s\\c.txt")) << "one kill only";
}

TEST(MemoryFileSystem, LinksAreFollowedAsWineFollowsThemButNeverByADeletion)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\out\\target.conf", "target");
    fs.add_file("C:\\out\\dir\\inner.txt", "inner");
    fs.add_file("C:\\s\\src.txt", "src");
    fs.add_link("C:\\s\\file.lnk", "C:\\out\\target.conf", false);
    fs.add_link("C:\\s\\dir.lnk", "c:/OUT/dir", true);
    // The target comes back as given to add_link, not resolved or respelled.
    EXPECT_EQ(fs.link_target("C:\\s\\file.lnk"), "C:\\out\\target.conf");
    EXPECT_EQ(fs.link_target("C:\\s\\src.txt"), std::nullopt);
    EXPECT_EQ(fs.list("C:\\s"), (Strings{"C:\\s\\dir.lnk", "C:\\s\\file.lnk", "C:\\s\\src.txt"}))
        << "a listing does not go into a linked folder";

    // Writes and copies go through to the target.
    fs.write_file("C:\\s\\dir.lnk\\new.txt", "new");
    EXPECT_EQ(fs.bytes("C:\\out\\dir\\new.txt"), "new");
    // Copying onto a file link overwrites the target's bytes and leaves the link itself in place.
    EXPECT_TRUE(fs.copy_file("C:\\s\\src.txt", "C:\\s\\file.lnk"));
    EXPECT_EQ(fs.bytes("C:\\out\\target.conf"), "src");
    EXPECT_TRUE(fs.is_link("C:\\s\\file.lnk"));

    // Deletions stop at a link.
    EXPECT_FALSE(fs.delete_file("C:\\s\\file.lnk"));
    EXPECT_FALSE(fs.delete_directory("C:\\s\\dir.lnk", true));
    // A folder that holds links is not deleted either, and nothing reached through its links is
    // touched.
    EXPECT_FALSE(fs.delete_directory("C:\\s", false));
    EXPECT_EQ(fs.bytes("C:\\out\\dir\\inner.txt"), "inner");

    // A rename moves the target; a replacement turns the link into a plain file and deletes it.
    fs.add_link("C:\\s\\moved.lnk", "C:\\out\\dir\\new.txt", false);
    EXPECT_TRUE(fs.rename_file("C:\\s\\moved.lnk", "C:\\s\\moved.txt"));
    EXPECT_EQ(fs.bytes("C:\\s\\moved.txt"), "new");
    EXPECT_FALSE(fs.file_exists("C:\\out\\dir\\new.txt"));
    // The link stays behind, now pointing at a path that no longer exists.
    EXPECT_TRUE(fs.is_link("C:\\s\\moved.lnk"));
    fs.replace_file("C:\\s\\file.lnk", "replaced");
    EXPECT_FALSE(fs.is_link("C:\\s\\file.lnk"));
    EXPECT_EQ(fs.bytes("C:\\s\\file.lnk"), "replaced");
    // The replacement deleted the old target as well as turning the link into a plain file.
    EXPECT_FALSE(fs.file_exists("C:\\out\\target.conf"));
}

TEST(MemoryFileSystem, MoveTakesAFolderWithEverythingInIt)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\Stack\\core\\a.txt", "a");
    fs.add_link("C:\\Stack\\core\\l", "C:\\Stack\\core\\a.txt", false);
    // The move goes across drives and creates the missing D:\Other. Links inside the tree move
    // with it.
    fs.move("C:\\Stack", "D:\\Other\\Stack2");
    EXPECT_FALSE(fs.dir_exists("C:\\Stack"));
    EXPECT_EQ(fs.bytes("D:\\Other\\Stack2\\core\\a.txt"), "a");
    EXPECT_TRUE(fs.is_link("D:\\Other\\Stack2\\core\\l"));
    // Moving a folder into its own subtree is a test mistake, so it throws logic_error.
    EXPECT_THROW(fs.move("D:\\Other", "D:\\Other\\Stack2\\inside"), std::logic_error);
}

TEST(MemoryFileSystem, DeniedFolderTakesNoNewEntriesButItsFilesStayWritable)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\ro\\existing.txt", "old");
    fs.add_file("C:\\src.txt", "src");
    // Files that already exist in the denied folder can still be rewritten and copied over. Only
    // new entries are refused.
    fs.deny_create_in("c:/RO");
    const std::string denied = ": " + fakes::system_text(fakes::kErrorAccessDenied);

    fs.write_file("C:\\ro\\existing.txt", "new");
    EXPECT_EQ(fs.bytes("C:\\ro\\existing.txt"), "new");
    EXPECT_TRUE(fs.copy_file("C:\\src.txt", "C:\\ro\\existing.txt"));
    // The failure reads "Unable to create file", the quoted path, ": " and the system's
    // access-denied text.
    EXPECT_EQ(error_of<plat::EFCreateError>([&] { fs.write_file("C:\\ro\\new.txt", "x"); }),
              "Unable to create file \"C:\\ro\\new.txt\"" + denied);
    // The safe replacement needs a temporary file beside the target.
    EXPECT_THROW(fs.replace_file("C:\\ro\\existing.txt", "x"), plat::EFCreateError);
    // The contents are still those of the earlier copy, because the refused replacement changed
    // nothing.
    EXPECT_EQ(fs.bytes("C:\\ro\\existing.txt"), "src");
    EXPECT_FALSE(fs.copy_file("C:\\src.txt", "C:\\ro\\new.txt"));
    EXPECT_FALSE(fs.force_directories("C:\\ro\\sub\\deeper"));
    // An existing folder needs no creation, so force_directories succeeds on it.
    EXPECT_TRUE(fs.force_directories("C:\\ro"));
    EXPECT_EQ(fs.list("C:\\ro"), Strings{"C:\\ro\\existing.txt"});
}

TEST(MemoryFileSystem, DeletionStopsAtTheFirstEntryItCannotDelete)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\b\\1.txt", "");
    fs.add_file("C:\\b\\sub\\2.txt", "");
    fs.add_file("C:\\b\\sub\\3.txt", "");
    fs.add_file("C:\\b\\4.txt", "");
    fs.set_fault("C:\\b\\sub\\3.txt", Fault::read_only);
    EXPECT_FALSE(fs.delete_directory("C:\\b", false));
    EXPECT_EQ(fs.list("C:\\b"), (Strings{"C:\\b\\4.txt", "C:\\b\\sub", "C:\\b\\sub\\3.txt"}));

    fs.set_fault("C:\\b\\sub\\3.txt", Fault::none);
    fs.set_fault("C:\\b\\sub", Fault::locked);  // a folder in use: its contents go, it stays
    // The locked folder keeps it: 3.txt goes, sub cannot, and deletion stops before 4.txt.
    EXPECT_FALSE(fs.delete_directory("C:\\b", false));
    EXPECT_EQ(fs.list("C:\\b"), (Strings{"C:\\b\\4.txt", "C:\\b\\sub"}));
}

TEST(MemoryFileSystem, FindsExeFilesDirectlyInsideInCreationOrder)
{
    MemoryFileSystem fs;
    fs.add_file("C:\\bin\\httpd.exe", "");
    fs.add_file("C:\\bin\\readme.txt", "");
    fs.add_file("C:\\bin\\ab.EXE", "");
    fs.add_file("C:\\bin\\sub\\inner.exe", "");
    fs.add_dir("C:\\bin\\folder.exe");
    fs.add_file("C:\\bin\\tool.exe.bak", "");
    fs.add_file("C:\\bin\\a.exe", "");
    // Only files directly inside whose names end in .exe in any case are found, in creation order.
    // Each result is the argument as the caller spelled it, one backslash and the name as created.
    // A trailing separator in the argument is not doubled, and a missing folder gives an empty
    // list.
    EXPECT_EQ(fs.find_exe_files("c:/bin"), (Strings{"c:/bin\\httpd.exe", "c:/bin\\ab.EXE", "c:/bin\\a.exe"}));
    EXPECT_EQ(fs.find_exe_files("C:\\bin\\"), (Strings{"C:\\bin\\httpd.exe", "C:\\bin\\ab.EXE", "C:\\bin\\a.exe"}));
    EXPECT_EQ(fs.find_exe_files("C:\\none"), Strings{});
}

}  // namespace
