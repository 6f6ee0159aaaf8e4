// The start-up edits of "FileZilla Server.xml": the account's home folder, the SSL items and
// the permission folders, line form by line form.
#include "larkspire_fixture.h"

#include "text_file.h"
#include "xml_check.h"

namespace lark_test {
namespace {

const std::string kHomeIndent(16, ' ');
const std::string kItemIndent(8, ' ');

// Lets a test put the program, an optional www folder and a chosen server configuration under any
// root, start it, and read the file back line by line.
class LarkspireRelocation : public LarkspireTest {
protected:
    // Larkspire in <root>\fz_server, with that tree's server configuration.
    void place(const std::string& root, const std::vector<std::string>& xml, bool www = true)
    {
        // root_ is what xml_path builds on, so place has to run before lines() or restart whenever
        // a test moves the root away from kRoot.
        root_ = root;
        // The expected paths in these tests follow the folder above fz_server in this program
        // path, so this line sets the root that start-up works with.
        fakes.system.program_path = root + "\\fz_server\\Larkspire.exe";
        if (www) fakes.files.add_dir(root + "\\www");
        // crlf joins the lines with CR LF, the break start-up writes back, so lines start-up
        // leaves alone compare equal afterwards.
        fakes.files.add_file(xml_path(), crlf(xml));
    }
    // The configuration lies in fz_portable below the program's folder; tests without place get
    // the default root from root_.
    std::string xml_path() const { return root_ + "\\fz_server\\fz_portable\\FileZilla Server.xml"; }
    // Splits whatever the fake file system holds now, after any saves, so each element is one line
    // of the file.
    std::vector<std::string> lines() { return plat::split_lines(file(xml_path())); }

    // Another run of the program on the same files.
    void restart()
    {
        // Without this, user_found, the paths and the old values of the last start would carry
        // over, and the second start would not read the file afresh as a new process does.
        reset_unit_state();
        mu::zk_fz_init();
    }

    std::string root_ = kRoot;
};

// Default tree and shipped configuration: index 3 and 4 are the SSL items and index 10 the
// account's home permission.
TEST_F(LarkspireRelocation, ShippedConfigurationFollowsTheTree)
{
    mu::zk_fz_init();

    std::vector<std::string> expected = shipped_xml_lines();
    // Both SSL items, the key item too, are rewritten to name certificate.crt in the tree's
    // fz_portable folder.
    expected[3] = kItemIndent + "<Item name=\"SSL Key file\" type=\"string\">" + kPortable + "\\certificate.crt</Item>";
    expected[4] =
        kItemIndent + "<Item name=\"SSL Certificate file\" type=\"string\">" + kPortable + "\\certificate.crt</Item>";
    expected[10] = kHomeIndent + "<Permission Dir=\"D:\\Moorvale\\www\">";
    EXPECT_EQ(file(kXml), crlf(expected));
    // All three kinds of edit go out in one write of the file, not one write each.
    EXPECT_EQ(saves(kXml), 1) << "the home folder, SSL items and permission folders are saved together";
    EXPECT_TRUE(mu::user_found);
}

// The old line has a tab indent, a foreign drive and a blank before ">"; all of it is replaced, so
// only the new indent and <root>\www remain.
TEST_F(LarkspireRelocation, HomeFolderIsTheRootsWwwWhateverTheLineHeld)
{
    place("D:\\web\\Moorvale", {"<User Name=\"zk_user\">", "\t<Permission Dir=\"X:\\any\\where\" >", "</User>"});
    mu::zk_fz_init();
    EXPECT_EQ(lines()[1], kHomeIndent + "<Permission Dir=\"D:\\web\\Moorvale\\www\">");
}

// Without www the home folder and every path that runs through an old fz_server\fz_root move under
// the new root's fz_server\fz_root; other paths stay where they are.
TEST_F(LarkspireRelocation, WithoutWwwEverythingMovesIntoFzRoot)
{
    place("D:\\web\\Moorvale",
          {"<User Name=\"zk_user\">", "<Permission Dir=\"C:\\Moorvale\\www\">", "</User>", "<User Name=\"guest\">",
           "    <Permission Dir=\"E:\\old\\fz_server\\fz_root\\pub\">", "    <Permission Dir=\"E:\\old\\Moorvale\\x\">",
           "</User>"},
          false);
    mu::zk_fz_init();
    const auto l = lines();
    EXPECT_EQ(l[1], kHomeIndent + "<Permission Dir=\"D:\\web\\Moorvale\\fz_server\\fz_root\">");
    // The guest's path keeps its own indent and its tail after fz_root (\pub); only the stretch up
    // to fz_root is replaced.
    EXPECT_EQ(l[4], "    <Permission Dir=\"D:\\web\\Moorvale\\fz_server\\fz_root\\pub\">");
    EXPECT_EQ(l[5], "    <Permission Dir=\"E:\\old\\Moorvale\\x\">") << "no fz_root in it";
}

// The stretch from the first quote up to and including the last "Moorvale" is replaced by the
// root. For example, E:\a\Moorvale\b\Moorvale\www\x keeps only \www\x. The match is
// case-sensitive, so lower-case moorvale stays. Item lines, empty lines and lines without Moorvale
// stay too.
TEST_F(LarkspireRelocation, PermissionPathsMoveByTheirLastMoorvale)
{
    // The relative path Moorvale\x also gains the root, giving D:\web\Moorvale\x, because its
    // Moorvale is the last one after the first quote.
    place("D:\\web\\Moorvale", {
                                   "<Permission Dir=\"E:\\old\\Moorvale\\www\\site\">",
                                   "<Permission Dir=\"E:\\a\\Moorvale\\b\\Moorvale\\www\\x\" >",
                                   "<Permission Dir=\"E:\\old\\moorvale\\www\">",
                                   "<Permission Dir=\"E:\\other\\www\">",
                                   "<Item name=\"Dir\">C:\\Moorvale\\www</Item>",
                                   "",
                                   "<Permission Dir=\"Moorvale\\x\">",
                                   "<Moorvale Permission Dir=\"C:\\x\">",
                                   "<Permission Dir=\"C:\\Moorvale\\a\" Alt=\"E:\\Moorvale\\b\">",
                               });
    mu::zk_fz_init();
    // The last line but one has no Moorvale after its first quote; in the last the stretch runs
    // from the first quote to the last Moorvale, across the quotes between.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "<Permission Dir=\"D:\\web\\Moorvale\\www\\site\">",
                           "<Permission Dir=\"D:\\web\\Moorvale\\www\\x\" >",
                           "<Permission Dir=\"E:\\old\\moorvale\\www\">",
                           "<Permission Dir=\"E:\\other\\www\">",
                           "<Item name=\"Dir\">C:\\Moorvale\\www</Item>",
                           "",
                           "<Permission Dir=\"D:\\web\\Moorvale\\x\">",
                           "<Moorvale Permission Dir=\"C:\\x\">",
                           "<Permission Dir=\"D:\\web\\Moorvale\\b\">",
                       }));
}

// One layout whose permission path must land in one place on the first start and stay there on
// every later start.
struct GrowthCase {
    const char* label;
    const char* root;
    bool www;
    const char* before;
    const char* after;             // after the first start and after every later one
    const char* folder = nullptr;  // a further folder on the disk
};

// gtest prints a parameter through this, so a failure names the case by its label.
std::ostream& operator<<(std::ostream& os, const GrowthCase& c) { return os << c.label; }

class NoGrowth : public LarkspireRelocation, public ::testing::WithParamInterface<GrowthCase> {};

// Three starts on the same file. The first moves before to after. The second and third must find
// after already in place and leave it as it is, with the file still well-formed each time.
TEST_P(NoGrowth, PathsStayPutFromStartToStart)
{
    const GrowthCase& c = GetParam();
    // Added before place, so the extra folder is on the fake disk when start-up looks at folders.
    if (c.folder != nullptr) fakes.files.add_dir(c.folder);
    place(c.root,
          {"<User Name=\"guest\">", std::string("<Permission Dir=\"") + c.before + "\">", "</Permission>", "</User>"},
          c.www);
    const std::vector<std::string> want = {"<User Name=\"guest\">", std::string("<Permission Dir=\"") + c.after + "\">",
                                           "</Permission>", "</User>"};

    // restart also serves the first start: reset_unit_state on fresh globals changes nothing, and
    // every start then goes through the same steps.
    for (int start = 1; start <= 3; ++start) {
        restart();
        EXPECT_EQ(lines(), want) << "start " << start;
        // An empty fault means well-formed; the ampersand cases depend on this, since a bare & in
        // the file would fail here.
        EXPECT_EQ(XmlCheck::fault(file(xml_path())), "");
    }
}

// The label also becomes the test's name. The cases cover roots that contain Moorvale themselves,
// Moorvale folders below the root, other letter case, drive roots and ampersands.
INSTANTIATE_TEST_SUITE_P(
    Larkspire, NoGrowth,
    ::testing::Values(
        GrowthCase{"root_inside_a_moorvale_folder", "D:\\Moorvale\\stack", true, "C:\\Moorvale\\www\\site",
                   "D:\\Moorvale\\stack\\www\\site"},
        GrowthCase{"root_name_begins_with_moorvale", "D:\\Moorvale2", true, "C:\\Moorvale\\www", "D:\\Moorvale2\\www"},
        GrowthCase{"moorvale_folder_inside_the_root", "D:\\web\\Moorvale", true, "D:\\web\\Moorvale\\www\\Moorvale\\x",
                   "D:\\web\\Moorvale\\www\\Moorvale\\x"},
        // Already in place, with a folder below fz_root whose name begins with fz_root.
        GrowthCase{"fz_root_named_folder_below_fz_root", "E:\\Moorvale", false,
                   "E:\\Moorvale\\fz_server\\fz_root\\fz_root_pub", "E:\\Moorvale\\fz_server\\fz_root\\fz_root_pub"},
        GrowthCase{"plain_root_named_moorvale", "D:\\web\\Moorvale", true, "E:\\old\\Moorvale\\www",
                   "D:\\web\\Moorvale\\www"},
        // The old root's name goes on behind the stack folder's name: all of it is the old root.
        GrowthCase{"renamed_from_a_root_whose_name_goes_on", "D:\\web\\Moorvale_test", true,
                   "D:\\web\\Moorvale2\\www\\guest", "D:\\web\\Moorvale_test\\www\\guest"},
        GrowthCase{"renamed_from_a_v1_root", "D:\\web\\Moorvale_v2", true, "D:\\web\\Moorvale_v1\\www",
                   "D:\\web\\Moorvale_v2\\www"},
        GrowthCase{"grown_by_earlier_starts", "D:\\web\\Moorvale_test", true,
                   "D:\\web\\Moorvale_test_test2\\www\\guest", "D:\\web\\Moorvale_test\\www\\guest"},
        // Moved up out of a folder of the stack's name, which is gone.
        GrowthCase{"moved_up_out_of_a_folder_of_the_name", "D:\\web\\Moorvale", true,
                   "D:\\web\\Moorvale\\Moorvale\\www\\guest", "D:\\web\\Moorvale\\www\\guest"},
        // A folder of the stack that is named so and holds a www folder of its own stays.
        GrowthCase{"moorvale_folder_with_a_www_inside_the_root", "D:\\web\\Moorvale", true,
                   "D:\\web\\Moorvale\\www\\Moorvale\\www\\x", "D:\\web\\Moorvale\\www\\Moorvale\\www\\x",
                   "D:\\web\\Moorvale\\www\\Moorvale\\www"},
        // The file names the root in other letters than the program's path does.
        GrowthCase{"root_in_other_letter_case", "d:\\moorvale2", true, "D:\\Moorvale2\\www", "D:\\Moorvale2\\www"},
        GrowthCase{"non_ascii_root_in_other_letter_case", "D:\\\xC3\x84rger\\Moorvale2", true,
                   "D:\\\xC3\xA4rger\\Moorvale2\\www", "D:\\\xC3\xA4rger\\Moorvale2\\www"},
        // A stack at the root of a drive: every path on the drive lies inside the root.
        GrowthCase{"drive_root_moved_from_a_folder_of_the_drive", "E:", true, "E:\\old\\Moorvale\\www\\pub",
                   "E:\\www\\pub"},
        GrowthCase{"drive_root_moved_from_another_drive", "E:", true, "C:\\Moorvale\\www", "E:\\www"},
        GrowthCase{"drive_root_moved_from_a_root_whose_name_goes_on", "E:", true, "E:\\old\\Moorvale2\\www\\pub",
                   "E:\\www\\pub"},
        // The old root's folder is still there, but holds no www folder any more.
        GrowthCase{"drive_root_moved_from_a_folder_that_stays", "E:", true, "E:\\web\\Moorvale\\www\\pub",
                   "E:\\www\\pub", "E:\\web\\Moorvale"},
        GrowthCase{"drive_root_already_in_place", "E:", true, "E:\\www\\Moorvale_files", "E:\\www\\Moorvale_files"},
        GrowthCase{"drive_root_without_www", "E:", false, "E:\\old\\fz_server\\fz_root\\pub",
                   "E:\\fz_server\\fz_root\\pub"},
        // "&" may stand in a folder name; the markup holds it as "&amp;".
        GrowthCase{"ampersand_in_the_root", "D:\\R&D\\Moorvale", true, "C:\\Moorvale\\www\\pub",
                   "D:\\R&amp;D\\Moorvale\\www\\pub"},
        GrowthCase{"ampersand_in_the_root_without_www", "D:\\R&D\\Moorvale", false,
                   "C:\\Moorvale\\fz_server\\fz_root\\pub", "D:\\R&amp;D\\Moorvale\\fz_server\\fz_root\\pub"}),
    [](const auto& info) { return std::string(info.param.label); });

// The same stack started as D:\... and as d:\... by turns: the paths keep their place.
TEST_F(LarkspireRelocation, RootInOtherLetterCaseOnAlternateStarts)
{
    // The file starts with a path below C:\Moorvale, so the first start moves it, and the later
    // starts must recognise it as already moved.
    place("D:\\Moorvale2",
          {"<User Name=\"guest\">", "<Permission Dir=\"C:\\Moorvale\\www\\pub\">", "</Permission>", "</User>"});
    // The program path alternates letter case. Every start must still leave the D:\Moorvale2 that
    // the first start wrote, so the root is matched without regard to case and the file keeps its
    // own letters.
    for (const char* program : {"D:\\Moorvale2\\fz_server\\Larkspire.exe", "d:\\moorvale2\\FZ_SERVER\\Larkspire.exe",
                                "D:\\Moorvale2\\fz_server\\Larkspire.exe"}) {
        // Set before restart, because start-up reads the program path.
        fakes.system.program_path = program;
        restart();
        EXPECT_EQ(lines()[1], "<Permission Dir=\"D:\\Moorvale2\\www\\pub\">") << program;
    }
}

// The root holds two-byte UTF-8 characters; they must reach the file as the same bytes, neither
// replaced nor escaped.
TEST_F(LarkspireRelocation, NonAsciiRootIsWrittenAsUtf8)
{
    const std::string root = "D:\\Web\xC3\xBC\\M\xC3\xB6rvale";
    place(root, shipped_xml_lines());
    mu::zk_fz_init();
    const auto l = lines();
    EXPECT_EQ(l[3], kItemIndent + "<Item name=\"SSL Key file\" type=\"string\">" + root +
                        "\\fz_server\\fz_portable\\certificate.crt</Item>");
    EXPECT_EQ(l[10], kHomeIndent + "<Permission Dir=\"" + root + "\\www\">");
}

// Each & of the root is written as &amp; in both SSL items and in the home folder, and the checker
// then finds the file well-formed.
TEST_F(LarkspireRelocation, AmpersandInTheRootIsWrittenAsMarkupTakesIt)
{
    place("D:\\R&D\\Moorvale", shipped_xml_lines());
    mu::zk_fz_init();
    const auto l = lines();
    const std::string portable = "D:\\R&amp;D\\Moorvale\\fz_server\\fz_portable";
    EXPECT_EQ(l[3],
              kItemIndent + "<Item name=\"SSL Key file\" type=\"string\">" + portable + "\\certificate.crt</Item>");
    EXPECT_EQ(l[4], kItemIndent + "<Item name=\"SSL Certificate file\" type=\"string\">" + portable +
                        "\\certificate.crt</Item>");
    EXPECT_EQ(l[10], kHomeIndent + "<Permission Dir=\"D:\\R&amp;D\\Moorvale\\www\">");
    EXPECT_EQ(XmlCheck::fault(file(xml_path())), "");
}

// With no User element anywhere, the first line holding zk_user marks the account. The first
// Permission line after it becomes the home folder, rewritten whole with kHomeIndent. Later lines
// holding the name change nothing, and the other permission lines still move by their Moorvale.
TEST_F(LarkspireRelocation, OnlyTheFirstLineWithTheNameCountsWhereThereIsNoElement)
{
    place(kRoot, {
                     "<Permission Dir=\"C:\\Moorvale\\www\\before\">",
                     "zk_user first",
                     "zk_user second",
                     "<Permission Dir=\"C:\\Moorvale\\www\\a\">",
                     "zk_user third",
                     "<Permission Dir=\"C:\\Moorvale\\www\\b\">",
                 });
    mu::zk_fz_init();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "<Permission Dir=\"D:\\Moorvale\\www\\before\">",
                           "zk_user first",
                           "zk_user second",
                           kHomeIndent + "<Permission Dir=\"D:\\Moorvale\\www\">",
                           "zk_user third",
                           "<Permission Dir=\"D:\\Moorvale\\www\\b\">",
                       }));
}

// One layout of account elements, with what start-up must leave in the file.
struct HomeCase {
    const char* label;
    std::vector<std::string> xml;    // other accounts' paths already in place
    std::vector<std::string> after;  // after a start; empty: as before
};

std::ostream& operator<<(std::ostream& os, const HomeCase& c) { return os << c.label; }

class HomeFolderScope : public LarkspireRelocation, public ::testing::WithParamInterface<HomeCase> {};

// Where the file has account elements, the home folder is set inside the account's own element
// only, and no other account's line changes.
TEST_P(HomeFolderScope, StaysInsideTheAccountsElement)
{
    const HomeCase& c = GetParam();
    // The input must be well-formed itself, so a fault found after the start can only be the
    // start-up's.
    ASSERT_EQ(XmlCheck::fault(crlf(c.xml)), "");
    place(kRoot, c.xml);
    mu::zk_fz_init();
    // An empty after stands for "unchanged", so the file must equal its input.
    EXPECT_EQ(lines(), c.after.empty() ? c.xml : c.after);
    EXPECT_EQ(XmlCheck::fault(file(xml_path())), "");
}

// The guest's permission already lies under D:\Moorvale\www and even names zk_user, so a search by
// the name alone would take it for the account's home.
const std::string kGuestPermission = "    <Permission Dir=\"D:\\Moorvale\\www\\zk_user_share\">";
const std::string kHomeLine = kHomeIndent + "<Permission Dir=\"D:\\Moorvale\\www\">";

// In these cases an account with no element, or an element without a permission, changes nothing,
// and no other account's permission is borrowed. A split tag, a shared line, a closing tag with a
// blank, and a comment or CDATA each test where the account's element begins and ends.
INSTANTIATE_TEST_SUITE_P(
    Larkspire, HomeFolderScope,
    ::testing::Values(
        HomeCase{
            "other_accounts_but_none_of_this_one",
            {"<Users>", "<User Name=\"guest\">", kGuestPermission, "</Permission>", "</User>", "<User Name=\"other\">",
             "    <Permission Dir=\"D:\\Moorvale\\www\\o\">", "</Permission>", "</User>", "</Users>"},
            {"<Users>", "<User Name=\"guest\">", kGuestPermission, "</Permission>", "</User>", "<User Name=\"other\">",
             "    <Permission Dir=\"D:\\Moorvale\\www\\o\">", "</Permission>", "</User>", "</Users>"}},
        HomeCase{"own_element_without_a_permission_line",
                 {"<Users>", "<User Name=\"guest\">", kGuestPermission, "</Permission>", "</User>",
                  "<User Name=\"zk_user\">", "    <Option Name=\"Pass\">x</Option>", "</User>", "<User Name=\"other\">",
                  "    <Permission Dir=\"D:\\Moorvale\\www\\o\">", "</Permission>", "</User>", "</Users>"},
                 {}},
        HomeCase{"self_closing_element_before_another_account",
                 {"<Users>", "<User Name=\"zk_user\"/>", "<User Name=\"guest\">", kGuestPermission, "</Permission>",
                  "</User>", "</Users>"},
                 {}},
        HomeCase{"opening_tag_split_over_two_lines",
                 {"<Users>", "<User Name=\"guest\">", kGuestPermission, "</Permission>", "</User>", "<User",
                  "  Name=\"zk_user\">", "    <Permission Dir=\"C:\\old\\Moorvale\\www\">", "</Permission>", "</User>",
                  "</Users>"},
                 {"<Users>", "<User Name=\"guest\">", kGuestPermission, "</Permission>", "</User>", "<User",
                  "  Name=\"zk_user\">", kHomeLine, "</Permission>", "</User>", "</Users>"}},
        // A tag that shares its line keeps what is around it: only its folder changes.
        HomeCase{
            "permission_tag_sharing_its_line",
            {"<Users>", "<User Name=\"zk_user\">", "    <Permission Dir=\"C:\\elsewhere\"></Permission></User>",
             "<User Name=\"guest\">", kGuestPermission, "</Permission>", "</User>", "</Users>"},
            {"<Users>", "<User Name=\"zk_user\">", "    <Permission Dir=\"D:\\Moorvale\\www\"></Permission></User>",
             "<User Name=\"guest\">", kGuestPermission, "</Permission>", "</User>", "</Users>"}},
        // A closing tag with a blank ends the account: the group after it is not its.
        HomeCase{"closing_tag_with_a_blank_before_a_group",
                 {"<FileZillaServer>", "<Users>", "<User Name=\"zk_user\">", "    <Option Name=\"Pass\">x</Option>",
                  "</User >", "</Users>", "<Groups>", "<Group Name=\"staff\">",
                  "    <Permission Dir=\"D:\\Moorvale\\www\\staff\">", "</Permission>", "</Group>", "</Groups>",
                  "</FileZillaServer>"},
                 {}},
        // Account markup in a comment or CDATA is none: the account's own permission is its home.
        HomeCase{"account_markup_in_a_comment_and_in_cdata",
                 {"<Users>", "<!-- <User Name=\"zk_user\">", kGuestPermission, "</Permission> -->",
                  "<User Name=\"zk_user\">", "<Option Name=\"Comments\"><![CDATA[<User Name=\"x\">]]></Option>",
                  "<!-- <Permission Dir=\"D:\\Moorvale\\www\\old\"> -->",
                  "    <Permission Dir=\"C:\\old\\Moorvale\\www\">", "</Permission>", "</User>", "</Users>"},
                 {"<Users>", "<!-- <User Name=\"zk_user\">", kGuestPermission, "</Permission> -->",
                  "<User Name=\"zk_user\">", "<Option Name=\"Comments\"><![CDATA[<User Name=\"x\">]]></Option>",
                  "<!-- <Permission Dir=\"D:\\Moorvale\\www\\old\"> -->", kHomeLine, "</Permission>", "</User>",
                  "</Users>"}},
        HomeCase{
            "self_closing_permission_tag",
            {"<Users>", "<User Name=\"zk_user\">", "    <Permission Dir=\"C:\\elsewhere\"/>", "</User>", "</Users>"},
            {"<Users>", "<User Name=\"zk_user\">", "    <Permission Dir=\"D:\\Moorvale\\www\"/>", "</User>",
             "</Users>"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LarkspireRelocation, AccountLineWithoutPermissionLineAfterIt)
{
    place(kRoot, {"<Permission Dir=\"C:\\Moorvale\\www\">", "zk_user", "<Item/>"});
    mu::zk_fz_init();
    // Even with no home folder set, the other edits still go out in a single write.
    EXPECT_EQ(saves(xml_path()), 1) << "the SSL items and permission folders";
    EXPECT_EQ(lines()[0], "<Permission Dir=\"D:\\Moorvale\\www\">");
}

// Only items named in these exact letters whose value names certificate.crt are rewritten whole.
// The tab indent becomes 8 blanks, and the bare certificate.crt gains the full fz_portable path.
// The server.key item, the lower-case item name and mine.pem stay as they were.
TEST_F(LarkspireRelocation, SslItemsNamingTheCertificateAreRewrittenWhole)
{
    place(kRoot, {
                     "\t<Item name=\"SSL Key file\" type=\"string\">C:\\old\\place\\certificate.crt</Item>",
                     "<Item name=\"SSL Key file\" type=\"string\">C:\\old\\server.key</Item>",
                     "<Item name=\"ssl key file\" type=\"string\">C:\\old\\certificate.crt</Item>",
                     "  <Item name=\"SSL Certificate file\" type=\"string\">certificate.crt</Item>",
                     "<Item name=\"SSL Certificate file\" type=\"string\">C:\\old\\mine.pem</Item>",
                 });
    mu::zk_fz_init();
    EXPECT_EQ(lines(),
              (std::vector<std::string>{
                  kItemIndent + "<Item name=\"SSL Key file\" type=\"string\">" + kPortable + "\\certificate.crt</Item>",
                  "<Item name=\"SSL Key file\" type=\"string\">C:\\old\\server.key</Item>",
                  "<Item name=\"ssl key file\" type=\"string\">C:\\old\\certificate.crt</Item>",
                  kItemIndent + "<Item name=\"SSL Certificate file\" type=\"string\">" + kPortable +
                      "\\certificate.crt</Item>",
                  "<Item name=\"SSL Certificate file\" type=\"string\">C:\\old\\mine.pem</Item>",
              }));
}

// LF, a lone CR and CR LF all come back as CR LF, and a final CR LF is added. The lone byte that
// forms no UTF-8 sequence is kept as it was.
TEST_F(LarkspireRelocation, LineBreaksBecomeCrLfAndOtherBytesStay)
{
    fakes.files.add_file(kXml, "<a>\n\n\t<b x=\"\xE9\">\r<c/>\r\n</a>");
    mu::zk_fz_init();
    EXPECT_EQ(file(kXml), "<a>\r\n\r\n\t<b x=\"\xE9\">\r\n<c/>\r\n</a>\r\n");
}

// A read-only configuration makes the first save throw EFCreateError out of zk_fz_init, with the
// path in quotes. The account was already found by then, the process check is never reached, and
// the file keeps its bytes.
TEST_F(LarkspireRelocation, ReadOnlyConfigurationStopsStartUpAtTheFirstSave)
{
    fakes.files.set_fault(kXml, fakes::Fault::read_only);
    // The server's process is listed, so fz_running staying false shows that start-up stopped
    // before it looked at processes.
    fakes.processes.add("FileZilla Server.exe", kFzExe);
    const std::string before = file(kXml);

    try {
        mu::zk_fz_init();
        FAIL() << "no exception";
    } catch (const plat::EFCreateError& e) {
        // The message quotes the full path of the file that could not be written.
        EXPECT_STREQ(e.what(), ("Unable to create file \"" + kXml + "\"").c_str());
    }
    EXPECT_TRUE(mu::user_found);
    EXPECT_FALSE(mu::fz_running) << "the process tests come later";
    EXPECT_EQ(file(kXml), before);
}

}  // namespace
}  // namespace lark_test
