// The configuration files around the Apache service: existence test, back-up, rewrite and
// restore, with faults injected into the file system.
#include <algorithm>

#include "errors.h"
#include "halvorn_fixture.h"

namespace halvorn_test {
namespace {

// The record lives inside the back-up folder itself, so a listing of that folder includes it next
// to the copies.
const std::string back_folder = "C:\\Moorvale\\core\\service_back";
const std::string record = back_folder + "\\halvorn-record.txt";

// The fixture lays out the stack, builds the global file lists, and offers helpers that read the
// file system's operation log and decode the back-up record into lines whose digests have been
// replaced by names.
class ConfigTest : public HalvornTest {
protected:
    void SetUp() override
    {
        // The stack's files must be on disk before the globals are built. The tests refer to the
        // twelve configuration files by index, so a list of any other length stops the test here.
        lay_out_stack();
        sf::zk_init_globals();
        ASSERT_EQ(sf::config_file_list.size(), 12u);
    }

    std::size_t log_count(const std::string& prefix) const
    {
        // rfind(prefix, 0) matches only at position 0, so only lines that start with the prefix
        // count; each match adds the bool as 1.
        std::size_t n = 0;
        for (const auto& line : ports.files.log) n += line.rfind(prefix, 0) == 0;
        return n;
    }
    // Where in the log the first line that begins so stands.
    std::size_t first_in_log(const std::string& prefix) const
    {
        // When no line matches, the result is log.size(), so a comparison such as EXPECT_LT places
        // a missing line after every line that is present.
        for (std::size_t i = 0; i < ports.files.log.size(); ++i) {
            if (ports.files.log[i].rfind(prefix, 0) == 0) return i;
        }
        return ports.files.log.size();
    }
    // The record's lines after its heading, with the state of each entry given as "-", or as the
    // name of the file whose bytes it is the digest of.
    std::vector<std::string> record_lines()
    {
        std::vector<std::string> lines;
        const auto text = ports.files.bytes(record);
        // A missing record gives an empty list, which then fails any comparison with
        // recorded(...).
        if (!text) return lines;
        std::string rest = *text;
        EXPECT_EQ(rest.rfind("Halvorn back-up record\r\n", 0), 0u);
        // Drops the heading together with its CRLF; that is the + 2.
        rest.erase(0, rest.find("\r\n") + 2);
        // Only lines ending in CRLF are taken. Anything left after the last CRLF stays in rest and
        // is caught by the EXPECT below.
        for (std::size_t end = rest.find("\r\n"); end != std::string::npos; end = rest.find("\r\n")) {
            std::string line = rest.substr(0, end);
            rest.erase(0, end + 2);
            // The state is the field before the first tab. It is compared with the MD5 of each
            // configuration file's current bytes, where a missing file counts as empty. On a match
            // it is replaced by "digest of" and the file's name, so the expectations need no
            // digest values.
            const std::string state = line.substr(0, line.find('\t'));
            for (std::size_t i = 0; i < 12; ++i) {
                if (state == ports.digest.md5_hex(ports.files.bytes(config(i)).value_or(""))) {
                    line = "digest of " + config_names[i] + line.substr(state.size());
                }
            }
            lines.push_back(line);
        }
        EXPECT_EQ(rest, "");
        return lines;
    }
    // The record's lines of a back-up of all twelve files, each with that state.
    static std::vector<std::string> recorded(bool rewritten)
    {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < 12; ++i) {
            lines.push_back((rewritten ? "digest of " + config_names[i] : "-") + "\t" + back_names[i] + "\t" +
                            config_names[i]);
        }
        return lines;
    }
};

// --- existence test ---

TEST_F(ConfigTest, AllConfigurationFilesPresent)
{
    EXPECT_TRUE(sf::zk_config_files_exist());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ConfigTest, MissingConfigurationFilesAreListedInOrder)
{
    // Two files are removed out of order, and a folder takes the place of one of them. The box is
    // still expected to list both in their order in the list.
    ports.files.remove(config(6));
    ports.files.remove(config(1));
    ports.files.add_dir(config(1));  // a folder of that name is no file
    // Comparing snapshots taken before and after shows that the existence test changes nothing on
    // disk.
    const auto before = snapshot();
    EXPECT_FALSE(sf::zk_config_files_exist());
    EXPECT_EQ(boxes(), std::vector<std::string>{"The following configuration files were not found:\r\n\r\n"
                                                "C:\\Moorvale\\core\\apache2\\conf\\extra\\httpd-autoindex.conf\r\n"
                                                "C:\\Moorvale\\core\\apache2\\conf\\extra\\httpd-ssl.conf\r\n"
                                                "\r\nPlease resolve this issue and try again.\r\n"});
    EXPECT_EQ(snapshot(), before);
}

// --- back-up ---

TEST_F(ConfigTest, BackUpCopiesEveryFileAndVerifiesItsBytes)
{
    EXPECT_TRUE(sf::zk_backup_config_files());
    EXPECT_TRUE(boxes().empty());
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(back(i)), stack_text(i)) << i;
}

TEST_F(ConfigTest, TheRecordNamesEachCopyBeforeItIsMadeAndTrustsItOnlyOnceItsFileIsRecordedRewritten)
{
    // Clearing the log makes first_in_log count positions from this back-up only.
    ports.files.log.clear();
    ASSERT_TRUE(sf::zk_backup_config_files());
    EXPECT_EQ(record_lines(), recorded(false));
    // The record is replaced before the first copy is made, so no copy lands on disk that the
    // record does not name yet.
    EXPECT_LT(first_in_log("replace " + record), first_in_log("copy"));

    ports.files.log.clear();
    sf::zk_replace_config_variables();
    EXPECT_EQ(record_lines(), recorded(true));
    // The record, with its digests, must be replaced before any configuration file is, so every
    // rewritten file is already recorded when it changes.
    EXPECT_EQ(first_in_log("replace"), first_in_log("replace " + record)) << "before any file is rewritten";
    // The copies keep the original bytes, because the rewrite touches only the configuration
    // files.
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(back(i)), stack_text(i)) << i;

    EXPECT_TRUE(sf::zk_restore_config_files());
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i)) << i;
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ConfigTest, AFileChangedAfterItsRewriteIsLeftAsItIsWithItsCopy)
{
    ASSERT_TRUE(sf::zk_backup_config_files());
    sf::zk_replace_config_variables();
    // Changing config(3) after the rewrite makes its bytes differ from the recorded digest, so the
    // restore leaves it and its copy in place.
    ports.files.add_file(config(3), "# the person's own text\r\n");
    EXPECT_FALSE(sf::zk_restore_config_files());
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "The following configuration files were changed after they were rewritten, so they have "
                           "been left as they are:\r\n\r\n" +
                           config(3) +
                           "\r\n\r\nTheir copies from before the rewrite are kept in the back-up folder "
                           "C:\\Moorvale\\core\\service_back. Please compare each file with its copy, keep what you "
                           "want, and delete the copy.\r\n"});
    EXPECT_EQ(ports.files.bytes(config(3)), "# the person's own text\r\n");
    for (std::size_t i = 0; i < 12; ++i) {
        if (i != 3) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i)) << i;
    }
    // Only the record and the copy of the changed file remain; the copies of the files that came
    // back are gone.
    EXPECT_EQ(ports.files.list(back_folder), (std::vector<std::string>{record, back(3)}));

    // A new back-up needs that copy's name: it is refused until the person has dealt with it.
    ui.events.clear();
    const auto before = snapshot();
    EXPECT_FALSE(sf::zk_backup_config_files());
    // Only the second box is checked here: the refusal that names the copy left behind.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1], "The back-up folder still holds these copies, which were not put back:\r\n\r\n" + back(3) +
                              " (of " + config(3) +
                              ")\r\n\r\nA new back-up needs their names. Please resolve this issue and try again.\r\n");
    EXPECT_EQ(snapshot(), before);
    ports.files.remove(back(3));
    // Once the person has removed the copy, the back-up succeeds and copies the person's own text
    // as the new original.
    EXPECT_TRUE(sf::zk_backup_config_files());
    EXPECT_EQ(ports.files.bytes(back(3)), "# the person's own text\r\n");
}

TEST_F(ConfigTest, ARecordThatCannotBeReadChangesNothing)
{
    ASSERT_TRUE(sf::zk_backup_config_files());
    sf::zk_replace_config_variables();
    const std::string heading = "Halvorn back-up record\r\n";
    const std::string line = "-\thttpd.conf\tcore\\apache2\\conf\\httpd.conf\r\n";
    struct Case {
        std::string text;
        std::string trouble;
    };
    const Case cases[] = {
        {"", "it is not a back-up record of Halvorn"},
        {"Some other list\r\n" + line, "it is not a back-up record of Halvorn"},
        {heading + line + "-\thttpd.conf\tcore\\apache2\\conf\\extra\\httpd-sni.conf\r\n",
         "its line 3 is not one that Halvorn writes"},
        {heading + "-\thttpd.conf\t..\\..\\Windows\\win.ini\r\n", "its line 2 is not one that Halvorn writes"},
        {heading + "-\t..\\httpd.conf\tcore\\apache2\\conf\\httpd.conf\r\n",
         "its line 2 is not one that Halvorn writes"},
        {heading + "-\thttpd.conf\tC:\\Windows\\win.ini\r\n", "its line 2 is not one that Halvorn writes"},
        {heading + "0123\thttpd.conf\tcore\\apache2\\conf\\httpd.conf\r\n",
         "its line 2 is not one that Halvorn writes"},
        {heading + "-\thttpd.conf.copying\tcore\\apache2\\conf\\httpd.conf\r\n",
         "its line 2 is not one that Halvorn writes"},
        {heading + "-\thttpd.conf\tcore\\apache2\\conf\\httpd.conf\textra\r\n",
         "its line 2 is not one that Halvorn writes"},
    };
    // Each case writes its own record over the last one. The refusal text must be the same for all
    // three roads, and the back-up and the restore each show it once and change nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ports.files.add_file(record, c.text);
        ui.events.clear();
        const auto before = snapshot();
        const std::string refusal = "The back-up record " + record + " cannot be used: " + c.trouble +
                                    ".\r\nIt tells which configuration file each copy in the back-up folder belongs "
                                    "to.\r\n\r\nNothing has been changed.";
        for (auto road : {sf::ConfigRoad::install, sf::ConfigRoad::removal, sf::ConfigRoad::test}) {
            EXPECT_EQ(sf::zk_config_refusal(road), refusal);
        }
        EXPECT_FALSE(sf::zk_backup_config_files());
        EXPECT_FALSE(sf::zk_restore_config_files());
        EXPECT_EQ(boxes(), (std::vector<std::string>{refusal, refusal}));
        EXPECT_EQ(snapshot(), before);
    }
    // One another program holds.
    ports.files.set_fault(record, fakes::Fault::locked);
    // A locked record cannot be read either. Only the common start of the refusal is checked here,
    // because the rest carries the system's reason.
    EXPECT_NE(sf::zk_config_refusal(sf::ConfigRoad::removal).find("cannot be used: "), std::string::npos);
}

TEST_F(ConfigTest, LinksInPlaceOfTheBackUpFolderOrAConfigurationFileAreRefused)
{
    // The targets lie outside the stack, so any write that went through a link would show up
    // there.
    ports.files.add_file("C:\\Elsewhere\\target.conf", "not the stack's");
    ports.files.add_dir("C:\\Elsewhere\\folder");
    const std::string folder_refusal =
        "The back-up folder\r\n\r\n" + back_folder +
        "\r\n\r\nis a link to another place (a symbolic link or a junction). Halvorn writes and deletes only inside "
        "the stack's folder, so it does not use it. Please put a plain folder there, or none.\r\n\r\nNothing has "
        "been changed.";
    // A folder link takes the place of the back-up folder.
    ports.files.add_link(back_folder, "C:\\Elsewhere\\folder", true);
    for (auto road : {sf::ConfigRoad::install, sf::ConfigRoad::removal, sf::ConfigRoad::test}) {
        EXPECT_EQ(sf::zk_config_refusal(road), folder_refusal);
    }
    // The routines themselves never write through it either.
    EXPECT_FALSE(sf::zk_backup_config_files());
    EXPECT_FALSE(sf::zk_restore_config_files());
    EXPECT_EQ(boxes(), (std::vector<std::string>{folder_refusal, folder_refusal}));
    // The target folder is still empty, so nothing was written through the link.
    EXPECT_EQ(ports.files.list("C:\\Elsewhere\\folder"), std::vector<std::string>{});

    // Next, a file link takes the place of config(8) while there is no back-up folder.
    ports.files.remove(back_folder);
    ports.files.remove(config(8));
    ports.files.add_link(config(8), "C:\\Elsewhere\\target.conf", false);
    for (auto road : {sf::ConfigRoad::install, sf::ConfigRoad::removal, sf::ConfigRoad::test}) {
        EXPECT_EQ(sf::zk_config_refusal(road),
                  "The configuration file\r\n\r\n" + config(8) +
                      "\r\n\r\nis a link to another place (a symbolic link or a junction). Halvorn writes and "
                      "deletes only inside the stack's folder, so it does not use it. Please put a plain file "
                      "there.\r\n\r\nNothing has been changed.");
    }
    // One that became a link after the back-up is not rewritten through.
    ports.files.remove(config(8));
    ports.files.add_file(config(8), stack_text(8));
    // The back-up is taken while config(8) is a plain file, and the file is swapped for a link
    // only afterwards.
    ASSERT_TRUE(sf::zk_backup_config_files());
    ports.files.remove(config(8));
    ports.files.add_link(config(8), "C:\\Elsewhere\\target.conf", false);
    // The rewrite raises EFCreateError. Neither the link's target nor config(0) has changed, so
    // the refusal comes before the first file is rewritten.
    EXPECT_THROW(sf::zk_replace_config_variables(), plat::EFCreateError);
    EXPECT_EQ(ports.files.bytes("C:\\Elsewhere\\target.conf"), "not the stack's");
    EXPECT_EQ(ports.files.bytes(config(0)), stack_text(0)) << "nothing was rewritten";
}

TEST_F(ConfigTest, AnExistingCompleteBackUpIsKeptUntouched)
{
    ports.files.add_dir(back_folder);
    for (std::size_t i = 0; i < 12; ++i) ports.files.add_file(back(i), "old copy " + std::to_string(i));
    std::vector<std::uint64_t> stamps;
    // The stamps taken before the run show that no copy is written again.
    for (std::size_t i = 0; i < 12; ++i) stamps.push_back(ports.files.write_stamp(back(i)));
    ports.files.log.clear();
    EXPECT_TRUE(sf::zk_backup_config_files());
    EXPECT_TRUE(boxes().empty());
    // An empty log means not even a read or a record write took place.
    EXPECT_TRUE(ports.files.log.empty()) << ::testing::PrintToString(ports.files.log);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(ports.files.bytes(back(i)), "old copy " + std::to_string(i));
        EXPECT_EQ(ports.files.write_stamp(back(i)), stamps[i]);
    }
}

TEST_F(ConfigTest, AnIncompleteBackUpGetsOnlyItsMissingCopies)
{
    ports.files.add_dir(back_folder);
    // Copies 0, 3 and 11 exist already; only the other nine are made from the configuration files.
    for (std::size_t i : {0u, 3u, 11u}) ports.files.add_file(back(i), "old copy " + std::to_string(i));
    EXPECT_TRUE(sf::zk_backup_config_files());
    EXPECT_TRUE(boxes().empty());
    for (std::size_t i = 0; i < 12; ++i) {
        const bool old = i == 0 || i == 3 || i == 11;
        EXPECT_EQ(ports.files.bytes(back(i)), old ? "old copy " + std::to_string(i) : stack_text(i)) << i;
    }
}

TEST_F(ConfigTest, AnIncompleteBackUpWhoseMissingCopyCannotBeMadeFails)
{
    ports.files.add_dir(back_folder);
    for (std::size_t i = 0; i < 12; ++i) {
        if (i != 5) ports.files.add_file(back(i), "old copy");
    }
    // A locked config(5) cannot be copied from, so its missing copy is reported under the back-up
    // path it should have had.
    ports.files.set_fault(config(5), fakes::Fault::locked);
    EXPECT_FALSE(sf::zk_backup_config_files());
    EXPECT_EQ(boxes(), std::vector<std::string>{"The following back-up files were not found:\r\n\r\n" + back(5) +
                                                "\r\n\r\nPlease resolve this issue and try again.\r\n"});
    // The existing copies stay as they were.
    EXPECT_EQ(ports.files.bytes(back(0)), "old copy");
}

TEST_F(ConfigTest, AFileInPlaceOfTheBackUpFolder)
{
    // A file in place of the folder makes the folder's creation fail before any copy is tried.
    ports.files.add_file(back_folder, "not a folder");
    ports.files.log.clear();
    EXPECT_FALSE(sf::zk_backup_config_files());
    EXPECT_EQ(boxes(), std::vector<std::string>{"Failed to create configuration back-up folder"});
    EXPECT_EQ(log_count("copy"), 0u);
    EXPECT_EQ(ports.files.bytes(back_folder), "not a folder");
}

TEST_F(ConfigTest, ALockedFileIsListedByItsBackUpPath)
{
    // Locked files cannot be copied from. Each one is named by its copy's path, in list order, and
    // the other files are copied anyway.
    ports.files.set_fault(config(2), fakes::Fault::locked);
    ports.files.set_fault(config(10), fakes::Fault::locked);
    EXPECT_FALSE(sf::zk_backup_config_files());
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"The following back-up files were not found:\r\n\r\n" + back(2) + "\r\n" +
                                       back(10) + "\r\n\r\nPlease resolve this issue and try again.\r\n"});
    // The copies that were made stay, the configuration files are untouched.
    EXPECT_TRUE(ports.files.dir_exists(back_folder));
    EXPECT_EQ(ports.files.bytes(back(0)), stack_text(0));
    EXPECT_FALSE(ports.files.bytes(back(2)));
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i));
}

TEST_F(ConfigTest, ADiskFullDuringTheBackUpLeavesNoPartOfACopy)
{
    ports.files.disk_full_after(5);  // the record, then four copies
    EXPECT_FALSE(sf::zk_backup_config_files());
    ASSERT_EQ(boxes().size(), 1u);
    // The write budget covers the record and copies 0 to 3, so back(3) is not listed while each
    // copy from 4 to 11 is.
    EXPECT_EQ(boxes()[0].find(back(3)), std::string::npos);
    for (std::size_t i = 4; i < 12; ++i) EXPECT_NE(boxes()[0].find(back(i) + "\r\n"), std::string::npos) << i;
    // The copies that failed left their partial bytes under a temporary name only, and those went.
    std::vector<std::string> expected{record};
    for (std::size_t i = 0; i < 4; ++i) expected.push_back(back(i));
    // list() returns sorted paths, so the expected paths are sorted as well.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ports.files.list(back_folder), expected);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(ports.files.bytes(back(i)), stack_text(i));
}

TEST_F(ConfigTest, ACopyLeftHalfDoneByAKilledProgramGoesAndIsMadeAgain)
{
    // The record is written by replace, not by copy, so the third copy is back(2)'s. Its bytes are
    // cut in half under the .copying name and never reach back(2).
    ports.files.kill_during_copy(3);
    EXPECT_THROW(sf::zk_backup_config_files(), fakes::Killed);
    EXPECT_EQ(ports.files.bytes(back(2) + ".copying"), stack_text(2).substr(0, stack_text(2).size() / 2));
    EXPECT_FALSE(ports.files.file_exists(back(2)));

    // A second run removes the leftover .copying file and makes all the copies: twelve copies plus
    // the record gives 13 entries.
    EXPECT_TRUE(sf::zk_backup_config_files());
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(back(i)), stack_text(i)) << i;
    EXPECT_EQ(ports.files.list(back_folder).size(), 13u) << "the copies and the record, no temporary copy";
}

// A file system whose copies of one file come out short, as a copy cut off would.
class ShortCopyFiles : public plat::FileSystem {
public:
    // Wraps the memory file system and passes each call through to it, except copies from one
    // source.
    ShortCopyFiles(fakes::MemoryFileSystem& inner, std::string short_source)
        : inner_(inner), short_source_(std::move(short_source))
    {
    }
    bool file_exists(const std::string& p) override { return inner_.file_exists(p); }
    bool dir_exists(const std::string& p) override { return inner_.dir_exists(p); }
    bool is_link(const std::string& p) override { return inner_.is_link(p); }
    std::string read_file(const std::string& p) override { return inner_.read_file(p); }
    void write_file(const std::string& p, const std::string& b) override { inner_.write_file(p, b); }
    void replace_file(const std::string& p, const std::string& b) override { inner_.replace_file(p, b); }
    bool delete_file(const std::string& p) override { return inner_.delete_file(p); }
    bool rename_file(const std::string& f, const std::string& t) override { return inner_.rename_file(f, t); }
    // A copy from the chosen source writes half of its bytes and still reports success, so only a
    // check of the copy's bytes can catch it. The source is compared as written, so the caller
    // must spell the path exactly as config(7) does.
    bool copy_file(const std::string& from, const std::string& to) override
    {
        if (from != short_source_) return inner_.copy_file(from, to);
        const std::string bytes = inner_.read_file(from);
        inner_.write_file(to, bytes.substr(0, bytes.size() / 2));
        return true;
    }
    bool force_directories(const std::string& p) override { return inner_.force_directories(p); }
    bool delete_directory(const std::string& p, bool c) override { return inner_.delete_directory(p, c); }
    std::vector<std::string> find_exe_files(const std::string& f) override { return inner_.find_exe_files(f); }

private:
    fakes::MemoryFileSystem& inner_;
    std::string short_source_;
};

TEST_F(ConfigTest, AShortCopyCountsAsMissing)
{
    ShortCopyFiles files(ports.files, config(7));
    // The wrapper is installed only for this call. The memory file system is put back before the
    // checks, which read it directly.
    plat::ports().files = &files;
    EXPECT_FALSE(sf::zk_backup_config_files());
    plat::ports().files = &ports.files;
    EXPECT_EQ(boxes(), std::vector<std::string>{"The following back-up files were not found:\r\n\r\n" + back(7) +
                                                "\r\n\r\nPlease resolve this issue and try again.\r\n"});
    // Neither the short copy nor its temporary name is left behind.
    EXPECT_FALSE(ports.files.file_exists(back(7)));
    EXPECT_FALSE(ports.files.file_exists(back(7) + ".copying"));
}

// --- rewrite ---

struct RewriteCase {
    const char* name;
    std::string before;
    std::string after;
};

// The values of a stack at C:\Moorvale without INI files.
const RewriteCase rewrite_cases[] = {
    {"every variable in its order", "${ZK_ROOTF}|${HOME}|${SRVROOT}|${AP_PORT}|${AP_SSL_PORT}\n",
     "C:/Moorvale|C:\\Moorvale|C:\\Moorvale\\core\\apache2|80|443\r\n"},
    {"php and names", "${PHP_SELECT} ${PHP_INI_SELECT} ${ZK_SERVERNAME} ${ZK_ROOTF_WWW} ${ZK_ROOTF_SSL}",
     "php82 php_production.ini localhost C:/Moorvale/www C:/Moorvale/ssl\r\n"},
    {"twice on a line", "a ${AP_PORT} b ${AP_PORT}\r\n", "a 80 b 80\r\n"},
    {"other case or blanks stay", "${ap_port} ${ AP_PORT} $ {AP_PORT} ${AP_PORT }\n",
     "${ap_port} ${ AP_PORT} $ {AP_PORT} ${AP_PORT }\r\n"},
    {"line breaks become CRLF", "one\ntwo\r\rthree\r\n\nlast", "one\r\ntwo\r\n\r\nthree\r\n\r\nlast\r\n"},
    {"variables between lines of every break", "a\r\nb\r\n${AP_PORT}\nc\r\nd\re\r\n${HOME}",
     "a\r\nb\r\n80\r\nc\r\nd\r\ne\r\nC:\\Moorvale\r\n"},
    {"no variable", "plain\n", "plain\r\n"},
    {"zero bytes", "", ""},
    {"UTF-8 mark", "\xEF\xBB\xBFroot=${ZK_ROOTF}\n\xC3\xA9", "\xEF\xBB\xBFroot=C:/Moorvale\r\n\xC3\xA9\r\n"},
    {"UTF-16 LE mark", std::string("\xFF\xFE$\0{\0H\0O\0M\0E\0}\0\n\0", 18),
     std::string("\xFF\xFE"
                 "C\0:\0\\\0M\0o\0o\0r\0v\0a\0l\0e\0\r\0\n\0",
                 28)},
    {"UTF-16 BE mark", std::string("\xFE\xFF\0x\0\r", 6), std::string("\xFE\xFF\0x\0\r\0\n", 8)},
    {"bytes without a mark pass", "\xE9t\xE9 ${AP_PORT}\x80", "\xE9t\xE9 80\x80\r\n"},
};

TEST_F(ConfigTest, RewriteReplacesEveryVariableAndKeepsTheEncoding)
{
    // Each case overwrites config(0) with its input. The stamp check shows the file is written
    // even when its bytes stay the same, as in "zero bytes".
    for (const RewriteCase& c : rewrite_cases) {
        ports.files.add_file(config(0), c.before);
        const auto stamp = ports.files.write_stamp(config(0));
        sf::zk_replace_config_variables();
        EXPECT_EQ(ports.files.bytes(config(0)), c.after) << c.name;
        EXPECT_GT(ports.files.write_stamp(config(0)), stamp) << c.name;
    }
}

TEST_F(ConfigTest, RewriteGivesTheBytesOfTenSeparatePasses)
{
    // Values that hold the text of a later variable are replaced again, of an earlier one not.
    ports.system.program_path = "C:\\${AP_PORT}\\Halvorn.exe";
    // The program path places the stack under a folder named ${AP_PORT}. The user INI gives values
    // that contain the text of other variables.
    ports.files.add_file("C:\\${AP_PORT}\\home\\zk_config\\zk_user.ini",
                         "[USER]\nAP_SSL_PORT=${HOME}\nZK_SERVERNAME=${ZK_ROOTF_SSL}\n");
    // The globals are built again so that they take in the new path and the INI.
    sf::zk_init_globals();
    // The variables in the order of their passes; values[] holds the matching globals in the same
    // order.
    const char* const variables[] = {"${ZK_ROOTF}",     "${HOME}",        "${SRVROOT}",        "${AP_PORT}",
                                     "${AP_SSL_PORT}",  "${PHP_SELECT}",  "${PHP_INI_SELECT}", "${ZK_SERVERNAME}",
                                     "${ZK_ROOTF_WWW}", "${ZK_ROOTF_SSL}"};
    const std::string values[] = {sf::zk_rootf,     sf::root_folder, sf::apache_folder,  sf::ap_port,
                                  sf::ap_ssl_port,  sf::php_select,  sf::php_ini_select, sf::zk_servername,
                                  sf::zk_rootf_www, sf::zk_rootf_ssl};
    for (const RewriteCase& c : rewrite_cases) {
        // Each case is tried as it is, and again with a tail that uses the variables whose values
        // contain other variables.
        for (const std::string& text : {c.before, c.before + "\n${ZK_SERVERNAME} ${AP_SSL_PORT} ${ZK_ROOTF}\r"}) {
            ports.files.add_file(sf::config_file_list[0], text);
            // The reference result: ten calls of zk_replace_in_file, one per variable, in pass
            // order.
            for (std::size_t pass = 0; pass < 10; ++pass)
                sf::zk_replace_in_file(sf::config_file_list[0], variables[pass], values[pass]);
            const auto ten_passes = ports.files.bytes(sf::config_file_list[0]);
            // The same input is put back for the one-step rewrite, which must give identical
            // bytes.
            ports.files.add_file(sf::config_file_list[0], text);
            sf::zk_replace_config_variables();
            EXPECT_EQ(ports.files.bytes(sf::config_file_list[0]), ten_passes) << c.name;
        }
    }
    ports.files.add_file(sf::config_file_list[0], "${ZK_SERVERNAME}|${AP_SSL_PORT}");
    sf::zk_replace_config_variables();
    // ${ZK_ROOTF_SSL} came in at pass 8 and is replaced by pass 10; ${HOME} (pass 5) and ${AP_PORT}
    // (pass 10) came in after their own passes and stay.
    EXPECT_EQ(ports.files.bytes(sf::config_file_list[0]), "C:/${AP_PORT}/ssl|${HOME}\r\n");
}

TEST_F(ConfigTest, RewriteReplacesEachFileOnceAndSkipsMissingOnes)
{
    // With config(4) gone, the other eleven files are each replaced once. The missing file is not
    // created, and write_file is not used.
    ports.files.remove(config(4));
    ports.files.log.clear();
    sf::zk_replace_config_variables();
    EXPECT_FALSE(ports.files.file_exists(config(4)));
    EXPECT_EQ(log_count("replace"), 11u);
    EXPECT_EQ(log_count("write"), 0u);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(ports.files.bytes(config(0)).value().find("${"), std::string::npos);
}

TEST_F(ConfigTest, ADiskFullDuringTheRewriteLeavesThatFileAsItWas)
{
    ASSERT_TRUE(sf::zk_backup_config_files());
    ports.files.disk_full_after(4);  // the record, then three files
    // The exception names config(3) and carries the system's text after the colon. config(3) and
    // every file after it keep their bytes, and the back-up folder stays.
    try {
        sf::zk_replace_config_variables();
        FAIL() << "no exception";
    } catch (const plat::EFCreateError& e) {
        const std::string start = "Unable to create file \"" + config(3) + "\": ";
        EXPECT_EQ(std::string(e.what()).rfind(start, 0), 0u) << e.what();
        EXPECT_GT(std::string(e.what()).size(), start.size());  // with the system's reason
    }
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ports.files.bytes(config(i)).value().find("${"), std::string::npos);
    for (std::size_t i = 3; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i)) << i;
    EXPECT_TRUE(ports.files.dir_exists(back_folder));
}

TEST_F(ConfigTest, ALockedOrReadOnlyFileDuringTheRewriteRaises)
{
    // A locked file cannot be read, so the rewrite raises EFOpenError at config(1) and leaves
    // config(2) as it was.
    ports.files.set_fault(config(1), fakes::Fault::locked);
    EXPECT_THROW(sf::zk_replace_config_variables(), plat::EFOpenError);
    EXPECT_EQ(ports.files.bytes(config(1)), stack_text(1));
    EXPECT_EQ(ports.files.bytes(config(2)), stack_text(2));

    // A read-only file can be read but not replaced, so the error is EFCreateError instead.
    ports.files.set_fault(config(1), fakes::Fault::read_only);
    EXPECT_THROW(sf::zk_replace_config_variables(), plat::EFCreateError);
    EXPECT_EQ(ports.files.bytes(config(1)), stack_text(1));
}

// --- restore ---

TEST_F(ConfigTest, RestoreWithoutTheBackUpFolderChangesNothing)
{
    // Without a back-up folder the restore succeeds without reading or writing anything.
    const auto before = snapshot();
    ports.files.log.clear();
    EXPECT_TRUE(sf::zk_restore_config_files());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(ports.files.log.empty());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ConfigTest, RestoreBringsEveryFileBackInOneStepAndRemovesTheFolder)
{
    ASSERT_TRUE(sf::zk_backup_config_files());
    // A stray file and a subfolder in the back-up folder do not stop its removal after the
    // restore.
    ports.files.add_file(back_folder + "\\stray.txt", "not from the back-up");
    ports.files.add_file(back_folder + "\\sub\\deeper.txt", "x");
    sf::zk_replace_config_variables();
    ports.files.log.clear();
    EXPECT_TRUE(sf::zk_restore_config_files());
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i)) << i;
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
    EXPECT_FALSE(ports.files.file_exists(back_folder));
    // The files are put back by replace, not by copy: ten under apache2 and two under php82.
    EXPECT_EQ(log_count("replace C:\\Moorvale\\core\\apache2"), 10u);
    EXPECT_EQ(log_count("replace C:\\Moorvale\\core\\php82"), 2u);
    EXPECT_EQ(log_count("copy"), 0u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ConfigTest, RestoreWithOneCopyMissingLeavesThatFileAndSaysSo)
{
    ASSERT_TRUE(sf::zk_backup_config_files());
    sf::zk_replace_config_variables();
    const std::string rewritten = *ports.files.bytes(config(9));
    // Without copy 9, its file keeps the rewritten text and the others come back. The folder is
    // removed because no copy is left to keep.
    ports.files.remove(back(9));
    EXPECT_FALSE(sf::zk_restore_config_files());
    EXPECT_EQ(ports.files.bytes(config(9)), rewritten);
    EXPECT_EQ(ports.files.bytes(config(8)), stack_text(8));
    EXPECT_FALSE(ports.files.dir_exists(back_folder)) << "no copy is left to keep";
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"The following configuration files were not restored:\r\n\r\n" + config(9) +
                                       "\r\n\r\nTheir copies are missing from the back-up folder "
                                       "C:\\Moorvale\\core\\service_back, so they stay as they are.\r\n"});
}

TEST_F(ConfigTest, ACopyBackThatFailsKeepsTheBackUpFolder)
{
    ASSERT_TRUE(sf::zk_backup_config_files());
    sf::zk_replace_config_variables();
    const std::string rewritten = *ports.files.bytes(config(4));
    // A read-only config(4) cannot be replaced and a locked back(10) cannot be read, so both files
    // fail to come back.
    ports.files.set_fault(config(4), fakes::Fault::read_only);
    ports.files.set_fault(back(10), fakes::Fault::locked);
    EXPECT_FALSE(sf::zk_restore_config_files());
    EXPECT_EQ(boxes(),
              std::vector<std::string>{
                  "The following configuration files could not be restored:\r\n\r\n" + config(4) + "\r\n" + config(10) +
                  "\r\n\r\nThe back-up folder C:\\Moorvale\\core\\service_back has been kept with their "
                  "copies. Please resolve this issue and restore them from there.\r\n"});
    EXPECT_EQ(ports.files.bytes(config(4)), rewritten);
    // The copies of the files that are back went at once: no later run can copy them back.
    EXPECT_EQ(ports.files.list(back_folder), (std::vector<std::string>{record, back(4), back(10)}));
    EXPECT_EQ(ports.files.bytes(back(4)), stack_text(4));
    for (std::size_t i = 0; i < 12; ++i) {
        if (i != 4 && i != 10) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i)) << i;
    }

    // Once the files are free, the next restore puts them back and removes the folder.
    ports.files.set_fault(config(4), fakes::Fault::none);
    ports.files.set_fault(back(10), fakes::Fault::none);
    EXPECT_TRUE(sf::zk_restore_config_files());
    EXPECT_EQ(ports.files.bytes(config(4)), stack_text(4));
    EXPECT_EQ(ports.files.bytes(config(10)), stack_text(10));
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
}

TEST_F(ConfigTest, AFolderThatCannotBeDeletedStaysWithoutAMessageAndWithoutItsCopies)
{
    // Listed before the copies, so that the deletion of the folder's contents stops before them.
    ports.files.add_file(back_folder + "\\held.txt", "x");
    // The locked file stops the folder's deletion. The restore still reports success and shows no
    // box, but the copies are already gone.
    ports.files.set_fault(back_folder + "\\held.txt", fakes::Fault::locked);
    ASSERT_TRUE(sf::zk_backup_config_files());
    EXPECT_TRUE(sf::zk_restore_config_files());
    EXPECT_EQ(ports.files.list(back_folder), std::vector<std::string>{back_folder + "\\held.txt"})
        << "no stale copy stays for a later back-up to take for its own";
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ConfigTest, ARecordedBackUpIsRestoredWithoutFileLists)
{
    ASSERT_TRUE(sf::zk_backup_config_files());
    sf::zk_replace_config_variables();
    // A later start-up that stopped before it built the lists.
    sf::config_file_list.clear();
    sf::back_file_list.clear();
    EXPECT_TRUE(sf::zk_restore_config_files());
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i)) << i;
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ConfigTest, AnOlderBackUpWithoutFileListsKeepsTheFolderAndSaysSo)
{
    // Copies without a record, as an older Halvorn left them.
    for (std::size_t i = 0; i < 12; ++i) ports.files.add_file(back(i), stack_text(i));
    // With neither a record nor the lists, the restore cannot tell which copy belongs to which
    // file, so it leaves everything and explains why.
    sf::config_file_list.clear();
    sf::back_file_list.clear();
    const auto before = snapshot();
    EXPECT_FALSE(sf::zk_restore_config_files());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(boxes(),
              std::vector<std::string>{
                  "The configuration files could not be restored: the settings were not all read at "
                  "start-up.\r\n\r\nThe back-up folder C:\\Moorvale\\core\\service_back has been kept with their "
                  "copies. Please resolve this issue and restore them from there.\r\n"});
}

}  // namespace
}  // namespace halvorn_test
