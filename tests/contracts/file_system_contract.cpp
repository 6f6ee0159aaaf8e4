/*
 * Runs the FileSystem port contract against a side's FilesEnv. Each test builds its files through
 * the environment (put_file, make_dir, make_link, lock), calls the port under test through fs(),
 * and checks the outcome through the environment again (file_bytes, names_in), so the port never
 * judges its own work. Many cases respell a path with slashes or capitals to show that the
 * spelling never changes the answer. Error texts are compared whole: the path and the
 * environment's system_text for a Windows error code. A behaviour a side cannot stage is skipped
 * with its reason.
 */
#include "file_system_contract.h"

#include <algorithm>

#include "errors.h"

using contracts::error_of;
using Strings = std::vector<std::string>;

namespace {

// The system error codes whose texts the errors carry.
constexpr std::uint32_t file_not_found = 2;
constexpr std::uint32_t path_not_found = 3;
constexpr std::uint32_t access_denied = 5;
constexpr std::uint32_t sharing_violation = 32;
constexpr std::uint32_t disk_full = 112;
// A replacement whose swap meets a held or read-only target may report this code or the plain
// reason, and the tests accept either.
constexpr std::uint32_t unable_to_remove_replaced = 1175;

// Turns every backslash into a slash, to show that the port accepts either separator.
std::string with_slashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Upper-cases ASCII letters only and leaves every other byte as it is, to show that lookups ignore
// case.
std::string upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Sorting before comparing keeps the checks independent of the order in which a side lists
// entries.
Strings sorted(Strings names)
{
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FileSystemContract);

void FileSystemContract::SetUp()
{
    // The base SetUp must run first, because it makes the environment that folder() is then asked
    // for.
    ContractTest::SetUp();
    folder_ = env().folder();
}

// Builds the exact text a failed read must carry: the path exactly as the caller gave it, in
// quotes, then the system's reason for code.
std::string FileSystemContract::open_error(const std::string& path, std::uint32_t code)
{
    return "Unable to open file \"" + path + "\": " + env().system_text(code);
}

std::string FileSystemContract::create_error(const std::string& path, std::uint32_t code)
{
    return "Unable to create file \"" + path + "\": " + env().system_text(code);
}

TEST_P(FileSystemContract, ExistenceTestsTellFilesFromFoldersWhateverTheSpelling)
{
    env().put_file(in("Conf.txt"), "x");
    env().make_dir(in("Sub"));
    struct Case {
        std::string path;
        bool file, dir;
    };
    // Each path must be found as exactly one kind or as neither. A trailing backslash still names
    // the folder. A path through a missing folder, or through a file, is neither a file nor a
    // folder.
    const Case cases[] = {
        {in("Conf.txt"), true, false},
        {with_slashes(upper(in("conf.TXT"))), true, false},
        {in("Sub"), false, true},
        {with_slashes(upper(in("sub"))), false, true},
        {in("sub\\"), false, true},
        {in("none"), false, false},
        {in("none\\Conf.txt"), false, false},
        {in("Conf.txt\\inner"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs().file_exists(c.path), c.file);
        EXPECT_EQ(fs().dir_exists(c.path), c.dir);
    }
}

TEST_P(FileSystemContract, WritesAndReadsEveryByte)
{
    std::string large(200000, '\0');
    // Multiplying by 7 walks through all 256 byte values, because 7 and 256 share no factor. For
    // example, i = 37 gives 259 % 256 = 3.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 256);
    const std::string path = in("data.bin");
    // Mixed line endings, NUL and high bytes, and a large buffer must all come back unchanged, so
    // no line-ending or C-string handling may touch the content.
    for (const std::string& bytes :
         {std::string(), std::string("line\r\nlone cr\rlone lf\n"), std::string("nul\0and\xff\xfe high", 14), large}) {
        SCOPED_TRACE(bytes.size());
        fs().write_file(path, bytes);
        EXPECT_EQ(env().file_bytes(path), bytes);
        // Reading back through a respelled path shows that the read finds the same file that was
        // written.
        EXPECT_EQ(fs().read_file(with_slashes(upper(path))), bytes);
    }
    // Writing a short content after the 200000-byte one shows that no old tail survives.
    fs().write_file(path, "short");
    EXPECT_EQ(env().file_bytes(path), "short") << "an existing file is truncated first";
}

TEST_P(FileSystemContract, ErrorsNameThePathAndTheSystemReason)
{
    env().make_dir(in("Sub"));
    const std::string missing_file = in("none.txt");
    const std::string missing_folder = in("none\\a.txt");
    const std::string folder = in("Sub");

    // Each cause of failure has its own reason: a missing file, a missing folder on the way, and a
    // folder opened as if it were a file.
    EXPECT_EQ(error_of<plat::EFOpenError>([&] { fs().read_file(missing_file); }),
              open_error(missing_file, file_not_found));
    EXPECT_EQ(error_of<plat::EFOpenError>([&] { fs().read_file(missing_folder); }),
              open_error(missing_folder, path_not_found));
    EXPECT_EQ(error_of<plat::EFOpenError>([&] { fs().read_file(folder); }), open_error(folder, access_denied));

    EXPECT_EQ(error_of<plat::EFCreateError>([&] { fs().write_file(missing_folder, "x"); }),
              create_error(missing_folder, path_not_found));
    EXPECT_EQ(error_of<plat::EFCreateError>([&] { fs().write_file(folder, "x"); }),
              create_error(folder, access_denied));
    EXPECT_EQ(error_of<plat::EFCreateError>([&] { fs().replace_file(missing_folder, "x"); }),
              create_error(missing_folder, path_not_found));
    EXPECT_EQ(sorted(env().names_in(folder_)), Strings{"Sub"}) << "nothing was created";
}

TEST_P(FileSystemContract, ReplaceSwapsInTheWholeContentAndLeavesNoTemporaryFile)
{
    env().make_dir(in("r"));
    const std::string path = in("r\\Target.conf");
    fs().replace_file(path, "first");  // no target yet: a plain move
    EXPECT_EQ(env().file_bytes(path), "first");
    // The target is written through the environment, not the port, and is longer than the new
    // content, so the swap must replace all of it.
    env().put_file(path, std::string(5000, 'o'));
    fs().replace_file(with_slashes(path), "second");
    EXPECT_EQ(env().file_bytes(path), "second");
    EXPECT_EQ(env().names_in(in("r")), Strings{"Target.conf"}) << "the spelling stays and nothing is left beside it";
}

TEST_P(FileSystemContract, ReplaceRemovesWhatAKilledReplacementLeftBehind)
{
    using Leftover = contracts::FilesEnv::Leftover;
    const std::string path = in("Target.conf");
    env().put_file(path, "old");
    // The environment stages what a replacement killed at each point would leave: new content not
    // yet swapped in, and old content already moved aside. A side that cannot stage both skips the
    // test.
    const auto killed_new = env().leave_replace_temporary(path, Leftover::killed_new);
    const auto killed_old = env().leave_replace_temporary(path, Leftover::killed_old);
    if (!killed_new || !killed_old) GTEST_SKIP() << "this side cannot leave a killed replacement's files";
    // A replacement still running is optional. When the side can stage it, its file must survive
    // and is added to the expected listing.
    const auto in_progress = env().leave_replace_temporary(path, Leftover::in_progress);

    fs().replace_file(path, "new");
    EXPECT_EQ(env().file_bytes(path), "new");
    Strings expected{"Target.conf"};
    if (in_progress) {
        EXPECT_TRUE(env().file_bytes(*in_progress)) << "a replacement still at work keeps its file";
        // The listing holds bare names, so the folder and its separator are cut off. For example,
        // a folder of 10 characters drops the first 11.
        expected.push_back(in_progress->substr(folder_.size() + 1));
    }
    EXPECT_EQ(sorted(env().names_in(folder_)), sorted(expected));

    // Without the target the old content moved aside is the only one left: it stays.
    const std::string gone = in("gone.conf");
    const auto only_old = env().leave_replace_temporary(gone, Leftover::killed_old);
    // Required here, because the same kind of leftover was already staged successfully above.
    ASSERT_TRUE(only_old);
    fs().replace_file(gone, "new");
    EXPECT_EQ(env().file_bytes(gone), "new");
    EXPECT_TRUE(env().file_bytes(*only_old));
}

TEST_P(FileSystemContract, DeleteAndRenameTakeFilesOnly)
{
    env().make_dir(in("Sub"));
    env().put_file(in("a.txt"), "a");
    env().put_file(in("b.txt"), "b");

    // A file may move into another folder under a target spelled with slashes.
    EXPECT_TRUE(fs().rename_file(in("a.txt"), with_slashes(in("Sub\\c.txt"))));
    EXPECT_FALSE(env().file_bytes(in("a.txt")));
    EXPECT_EQ(env().file_bytes(in("Sub\\c.txt")), "a");
    struct Case {
        const char* what;
        std::string from, to;
    };
    // Each refusal answers false instead of raising, and both files stay as they were. An existing
    // file blocks the rename even when its name is given in capitals.
    const Case refused[] = {
        {"an existing file of the new name", in("b.txt"), upper(in("Sub\\c.txt"))},
        {"an existing folder of the new name", in("b.txt"), in("Sub")},
        {"a missing folder on the way", in("b.txt"), in("none\\b.txt")},
        {"no such file", in("none.txt"), in("d.txt")},
        {"a folder", in("Sub"), in("Sub2")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(fs().rename_file(c.from, c.to));
    }
    EXPECT_EQ(env().file_bytes(in("b.txt")), "b");
    EXPECT_EQ(env().file_bytes(in("Sub\\c.txt")), "a");

    EXPECT_TRUE(fs().delete_file(upper(in("b.txt"))));
    EXPECT_FALSE(env().file_bytes(in("b.txt")));
    // Deleting the same file again answers false, not an exception.
    EXPECT_FALSE(fs().delete_file(in("b.txt")));
    EXPECT_FALSE(fs().delete_file(in("Sub"))) << "a folder is no file";
    EXPECT_EQ(sorted(env().names_in(folder_)), Strings{"Sub"});
}

TEST_P(FileSystemContract, LockedFileCanBeNeitherReadNorChangedNorDeleted)
{
    env().make_dir(in("d"));
    const std::string path = in("d\\held.txt");
    env().put_file(path, "old");
    env().put_file(in("other.txt"), "other");
    // From lock until clear_faults the file is held open, and every reading, writing, copying,
    // renaming or deleting call through the port must fail.
    if (!env().lock(path)) GTEST_SKIP() << "this side cannot hold a file open";

    EXPECT_EQ(error_of<plat::EFOpenError>([&] { fs().read_file(path); }), open_error(path, sharing_violation));
    EXPECT_EQ(error_of<plat::EFCreateError>([&] { fs().write_file(path, "new"); }),
              create_error(path, sharing_violation));
    // The swap of a replacement meets the holder: Windows names it either way.
    const std::string replace_error = error_of<plat::EFCreateError>([&] { fs().replace_file(path, "new"); });
    EXPECT_TRUE(replace_error == create_error(path, sharing_violation) ||
                replace_error == create_error(path, unable_to_remove_replaced))
        << replace_error;
    // A failed copy must not leave a partial destination behind.
    EXPECT_FALSE(fs().copy_file(path, in("copy.txt")));
    EXPECT_FALSE(fs().file_exists(in("copy.txt")));
    EXPECT_FALSE(fs().copy_file(in("other.txt"), path));
    EXPECT_FALSE(fs().delete_file(path));
    EXPECT_FALSE(fs().rename_file(path, in("d\\moved.txt")));
    // The held file blocks removal of the whole tree, and the folder still holds exactly that
    // file.
    EXPECT_FALSE(fs().delete_directory(in("d"), false));
    EXPECT_TRUE(fs().dir_exists(in("d")));
    EXPECT_EQ(env().names_in(in("d")), Strings{"held.txt"});
    // Releasing the file first lets the last check see the content that every failed call above
    // had to leave alone.
    env().clear_faults();
    EXPECT_EQ(env().file_bytes(path), "old");
}

TEST_P(FileSystemContract, ReadOnlyFileCanBeReadAndCopiedButNotChangedNorDeleted)
{
    env().make_dir(in("d"));
    const std::string path = in("d\\fixed.txt");
    env().put_file(path, "old");
    env().put_file(in("other.txt"), "other");
    if (!env().make_read_only(path)) GTEST_SKIP() << "this side cannot make a file read-only";

    EXPECT_EQ(fs().read_file(path), "old");
    // Reading and copying out succeed; writing, replacing, copying onto the file and deleting it
    // fail.
    EXPECT_TRUE(fs().copy_file(path, in("copy.txt")));
    EXPECT_EQ(env().file_bytes(in("copy.txt")), "old");
    EXPECT_EQ(error_of<plat::EFCreateError>([&] { fs().write_file(path, "new"); }), create_error(path, access_denied));
    const std::string replace_error = error_of<plat::EFCreateError>([&] { fs().replace_file(path, "new"); });
    EXPECT_TRUE(replace_error == create_error(path, access_denied) ||
                replace_error == create_error(path, unable_to_remove_replaced))
        << replace_error;
    EXPECT_FALSE(fs().copy_file(in("other.txt"), path));
    EXPECT_FALSE(fs().delete_file(path));
    // Even a removal of only the children fails, because the read-only file is one of them.
    EXPECT_FALSE(fs().delete_directory(in("d"), true));
    EXPECT_EQ(env().names_in(in("d")), Strings{"fixed.txt"});
    env().clear_faults();
    EXPECT_EQ(env().file_bytes(path), "old");
}

TEST_P(FileSystemContract, FullDiskLeavesTheReplacedFileAsItWasAndNoCompleteCopy)
{
    std::string why_not;
    // small_disk supplies a folder on a volume that can be filled, and why_not carries the side's
    // reason when it cannot.
    const auto disk = env().small_disk(why_not);
    if (!disk) GTEST_SKIP() << why_not;
    // From here folder_ points at the small disk, so the closing listing is read there.
    folder_ = *disk;
    const std::string path = in("kept.conf");
    // The source is written before the disk fills, so only the copy needs room that is no longer
    // there.
    const std::string source(50000, 's');
    env().put_file(path, "old content");
    env().put_file(in("source.txt"), source);
    // After fill_disk, every write that needs new space must fail with disk_full.
    ASSERT_TRUE(env().fill_disk());

    EXPECT_EQ(error_of<plat::EFCreateError>([&] { fs().replace_file(path, "new content"); }),
              create_error(path, disk_full));
    EXPECT_EQ(env().file_bytes(path), "old content");
    EXPECT_EQ(error_of<plat::EFCreateError>([&] { fs().write_file(in("new.txt"), "x"); }),
              create_error(in("new.txt"), disk_full));
    EXPECT_FALSE(fs().copy_file(in("source.txt"), in("copy.txt")));
    // The copy may leave what it had written: never all of it.
    if (const auto copy = env().file_bytes(in("copy.txt"))) {
        EXPECT_LT(copy->size(), source.size());
        // compare returns 0 when the partial copy equals the start of the source. For example,
        // 4096 bytes written must match the source's first 4096.
        EXPECT_EQ(source.compare(0, copy->size(), *copy), 0);
    }
    EXPECT_EQ(env().file_bytes(path), "old content");
    const Strings names = env().names_in(folder_);
    // Only names that begin with kept are counted, so the target alone gives 1 and any leftover
    // named after it raises the count.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find("kept") == 0; }), 1)
        << "no temporary file stays";
}

TEST_P(FileSystemContract, CopyReplacesTheDestinationAndNeverDamagesItOnFailure)
{
    env().make_dir(in("Sub"));
    const std::string source = in("source.txt");
    const std::string dest = in("dest.txt");
    env().put_file(source, "source bytes");

    EXPECT_TRUE(fs().copy_file(source, dest));
    EXPECT_EQ(env().file_bytes(dest), "source bytes");
    // The longer destination shows that a copy replaces the whole file instead of writing over its
    // beginning.
    env().put_file(dest, "a longer destination that must go entirely");
    EXPECT_TRUE(fs().copy_file(with_slashes(source), upper(dest)));
    EXPECT_EQ(env().file_bytes(dest), "source bytes");
    EXPECT_EQ(env().file_bytes(source), "source bytes");

    env().put_file(dest, "keep");
    struct Case {
        const char* what;
        std::string from, to;
    };
    // Each failing copy runs against a destination that holds keep, and that content must survive
    // every failure.
    const Case failures[] = {
        {"missing source", in("none.txt"), dest},
        {"folder as source", in("Sub"), dest},
        {"missing destination folder", source, in("new\\dest.txt")},
        {"folder as destination", source, in("Sub")},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(fs().copy_file(c.from, c.to));
        EXPECT_EQ(env().file_bytes(dest), "keep");
    }
    EXPECT_FALSE(fs().dir_exists(in("new"))) << "no folder is created";
    // Sub stays empty, so copying onto the folder must not put a file inside it.
    EXPECT_EQ(sorted(env().names_in(in("Sub"))), Strings{});
}

TEST_P(FileSystemContract, CopyDoesNotCarryTheFileTimeOver)
{
    const std::string source = in("source.txt");
    env().put_file(source, "x");
    // make_old gives the source an earlier write time, so the copy's fresh time is clearly later
    // and the strict comparison below can hold.
    if (!env().make_old(source)) GTEST_SKIP() << "this side cannot age a file";
    ASSERT_TRUE(fs().copy_file(source, in("copy.txt")));
    const auto source_time = env().write_time(source);
    const auto copy_time = env().write_time(in("copy.txt"));
    ASSERT_TRUE(source_time && copy_time);
    EXPECT_GT(*copy_time, *source_time);
}

TEST_P(FileSystemContract, ForceDirectoriesMakesEveryMissingFolder)
{
    env().put_file(in("file"), "x");
    const std::string deep = in("a\\B\\c");
    EXPECT_TRUE(fs().force_directories(deep));
    // The deepest folder is made, and made empty.
    EXPECT_TRUE(env().names_in(deep).empty());
    EXPECT_TRUE(fs().dir_exists(in("a\\B")));
    EXPECT_TRUE(fs().force_directories(with_slashes(upper(deep)))) << "an existing folder is fine";
    EXPECT_EQ(sorted(env().names_in(in("a"))), Strings{"B"});
    // No folder is made through a file or over one, and the file keeps its content.
    EXPECT_FALSE(fs().force_directories(in("file\\sub"))) << "a file is in the way";
    EXPECT_FALSE(fs().force_directories(in("file")));
    EXPECT_FALSE(fs().force_directories(""));
    EXPECT_EQ(env().file_bytes(in("file")), "x");
}

TEST_P(FileSystemContract, DeleteDirectoryRemovesTheTreeOrOnlyWhatIsInside)
{
    const std::string tree = in("tree");
    // Each file's folder is made first from the text before its last backslash: tree\sub\b.txt
    // makes tree\sub. Each file's content is its own name.
    for (const std::string name : {"tree\\a.txt", "tree\\sub\\b.txt", "tree\\sub\\deeper\\c.txt"}) {
        env().make_dir(in(name.substr(0, name.rfind('\\'))));
        env().put_file(in(name), name);
    }
    env().make_dir(in("tree\\empty"));
    env().put_file(in("file.txt"), "x");

    // With only_children, the folder stays while its files, the nested tree and the empty
    // subfolder all go.
    EXPECT_TRUE(fs().delete_directory(tree, true));
    EXPECT_TRUE(fs().dir_exists(tree));
    EXPECT_EQ(env().names_in(tree), Strings{});

    // The tree gets content again, so the full removal must also remove a folder that is not
    // empty.
    env().make_dir(in("tree\\sub"));
    env().put_file(in("tree\\sub\\b.txt"), "b");
    EXPECT_TRUE(fs().delete_directory(with_slashes(tree), false));
    EXPECT_FALSE(fs().dir_exists(tree));

    EXPECT_FALSE(fs().delete_directory(tree, false)) << "a missing folder";
    EXPECT_FALSE(fs().delete_directory(in("file.txt"), true)) << "a file is no folder";
    EXPECT_EQ(env().file_bytes(in("file.txt")), "x");
}

// Builds a stack folder holding a plain file, a link to a file and a link to a folder, both
// leading outside it. Answers false when the side cannot make either link, and the outside targets
// let later checks show that nothing beyond a link was touched.
bool FileSystemContract::lay_out_links()
{
    env().make_dir(in("outside\\dir"));
    env().make_dir(in("stack"));
    env().put_file(in("outside\\target.conf"), "target");
    env().put_file(in("outside\\dir\\inner.txt"), "inner");
    env().put_file(in("stack\\plain.txt"), "plain");
    return env().make_link(in("stack\\file.lnk"), in("outside\\target.conf"), false) &&
           env().make_link(in("stack\\dir.lnk"), in("outside\\dir"), true);
}

TEST_P(FileSystemContract, IsLinkTellsALinkFromWhatItLeadsTo)
{
    if (!lay_out_links()) GTEST_SKIP() << "this side cannot make links";
    struct Case {
        std::string path;
        bool link;
    };
    // Only the link entry itself counts as a link, even with a trailing backslash. Its target, a
    // file reached through it, and ordinary entries do not.
    const Case cases[] = {
        {in("stack\\file.lnk"), true},
        {with_slashes(upper(in("stack\\file.lnk"))), true},
        {in("stack\\dir.lnk"), true},
        {in("stack\\dir.lnk\\"), true},
        {in("stack\\dir.lnk\\inner.txt"), false},  // only reached through a link
        {in("stack\\plain.txt"), false},
        {in("stack"), false},
        {in("outside\\target.conf"), false},
        {in("outside\\dir"), false},
        {in("stack\\none"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs().is_link(c.path), c.link);
    }
    // Read through, as any program reads it.
    EXPECT_TRUE(fs().file_exists(in("stack\\file.lnk")));
    EXPECT_EQ(fs().read_file(in("stack\\file.lnk")), "target");
    EXPECT_TRUE(fs().dir_exists(in("stack\\dir.lnk")));
    EXPECT_EQ(fs().read_file(in("stack\\dir.lnk\\inner.txt")), "inner");
}

TEST_P(FileSystemContract, NoDeletionFollowsALink)
{
    if (!lay_out_links()) GTEST_SKIP() << "this side cannot make links";
    // A link may go or stay; what it leads to stays.
    if (fs().delete_file(in("stack\\file.lnk"))) {
        EXPECT_FALSE(fs().is_link(in("stack\\file.lnk")));
    } else {
        EXPECT_TRUE(fs().is_link(in("stack\\file.lnk")));
    }
    EXPECT_FALSE(fs().delete_file(in("stack\\dir.lnk"))) << "a folder link is no file";
    // Neither form of delete_directory may act through the folder link, and the link itself must
    // still be there afterwards.
    EXPECT_FALSE(fs().delete_directory(in("stack\\dir.lnk"), true));
    EXPECT_FALSE(fs().delete_directory(in("stack\\dir.lnk"), false));
    EXPECT_TRUE(fs().is_link(in("stack\\dir.lnk")));
    EXPECT_FALSE(fs().delete_directory(in("stack"), false)) << "the link inside stops it";
    EXPECT_TRUE(fs().dir_exists(in("stack")));
    EXPECT_EQ(env().file_bytes(in("outside\\target.conf")), "target");
    EXPECT_EQ(env().file_bytes(in("outside\\dir\\inner.txt")), "inner");
    // The outside folder still holds exactly its two entries.
    EXPECT_EQ(sorted(env().names_in(in("outside"))), (Strings{"dir", "target.conf"}));
}

TEST_P(FileSystemContract, ReplaceLeavesALinkNamedLikeALeftoverAlone)
{
    using Leftover = contracts::FilesEnv::Leftover;
    const std::string path = in("Target.conf");
    env().put_file(path, "old");
    env().put_file(in("precious.txt"), "precious");
    const auto name = env().leave_replace_temporary(path, Leftover::killed_new);
    if (!name) GTEST_SKIP() << "this side cannot leave a killed replacement's files";
    // The leftover is deleted and a link of the same name is made in its place, leading to a file
    // that must stay untouched.
    ASSERT_TRUE(fs().delete_file(*name));
    if (!env().make_link(*name, in("precious.txt"), false)) GTEST_SKIP() << "this side cannot make links";
    // Cleaning up leftovers must neither follow the link nor remove it.
    fs().replace_file(path, "new");
    EXPECT_EQ(env().file_bytes(path), "new");
    EXPECT_EQ(env().file_bytes(in("precious.txt")), "precious");
    EXPECT_TRUE(fs().is_link(*name));
}

TEST_P(FileSystemContract, FindExeFilesListsOnlyProgramFilesDirectlyInside)
{
    const std::string bin = in("bin");
    env().make_dir(bin);
    // A folder named like a program must not be listed, and neither must a program inside a
    // subfolder.
    env().make_dir(bin + "\\g.exe");
    env().make_dir(bin + "\\sub");
    // Only names ending in .exe, in any case, count. .exe.bak, .exe1 and a bare exe do not.
    for (const char* name : {"a.exe", "B.EXE", "c.Exe", "d.exe.bak", "e.exe1", "exe", "f.txt", "sub\\h.exe"}) {
        env().put_file(bin + "\\" + name, "");
    }
    // Each result is the folder as given, a backslash and the name as stored. Byte order sorts
    // capitals first, so B.EXE comes first.
    const Strings expected{bin + "\\B.EXE", bin + "\\a.exe", bin + "\\c.Exe"};
    EXPECT_EQ(sorted(fs().find_exe_files(bin)), expected);
    // A trailing backslash on the folder must not double the separator in the results.
    EXPECT_EQ(sorted(fs().find_exe_files(bin + "\\")), expected);
    // A missing folder gives an empty list, not an error.
    EXPECT_EQ(fs().find_exe_files(in("none")), Strings{});
}
