// "Save changes": the account name, its password (as MD5 digest) and the port, carried into
// "FileZilla Server.xml" and zk_fz.ini.
#include "larkspire_fixture.h"

#include "text_file.h"
#include "xml_check.h"

namespace lark_test {
namespace {

using fakes::UiEvent;

// Where a save notes the values it is writing until both files hold them.
const std::string kNote = kIni + ".saving";

class LarkspireSave : public LarkspireTest {
protected:
    void save() { click(win().Btn_save_user); }

    // The files written, in order.
    std::vector<std::string> writes() const
    {
        std::vector<std::string> out;
        for (const std::string& line : fakes.files.log) {
            if (line.rfind("replace ", 0) == 0 || line.rfind("write ", 0) == 0) out.push_back(line);
        }
        return out;
    }

    std::vector<std::string> xml_lines() { return plat::split_lines(file(kXml)); }
};

TEST_F(LarkspireSave, OnlyThePort)
{
    start_clean();
    const auto xml_before = xml_lines();
    win().Ed_port->set_text("2121");

    save();

    auto expected = xml_before;
    expected[2] = "        <Item name=\"Serverports\" type=\"string\">2121</Item>";
    EXPECT_EQ(xml_lines(), expected) << "one line changed, its indentation kept";
    EXPECT_EQ(file(kIni), "[FTP]\r\nFTP_port=2121\r\n") << "a missing zk_fz.ini is created";
    EXPECT_EQ(mu::ftp_port, "2121");
    EXPECT_EQ(mu::old_ftp_port, "2121");
    EXPECT_EQ(writes(), (std::vector<std::string>{"replace " + kNote, "replace " + kXml, "replace " + kIni}))
        << "the note of what is being saved, then the two files";
    EXPECT_FALSE(fakes.files.bytes(kNote)) << "the note goes once both files hold the port";
    EXPECT_TRUE(ui.events.empty()) << "no message on success";
}

TEST_F(LarkspireSave, PortItemNamingAnotherPortChangesNothing)
{
    auto xml = shipped_xml_lines();
    xml[2] = "        <Item name=\"Serverports\" type=\"string\">9999</Item>";
    fakes.files.add_file(kXml, crlf(xml));
    start_clean();
    win().Ed_port->set_text("2121");

    save();

    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(ui.events.empty());
    EXPECT_EQ(win().Ed_port->text(), "2121");
    EXPECT_EQ(mu::ftp_port, "21");
    EXPECT_EQ(mu::old_ftp_port, "21");
}

TEST_F(LarkspireSave, NameThenPasswordEachSavedOnceAndASecondPressDoesNothing)
{
    start_clean();
    win().LB_set_user_name->set_text("anna");
    win().LB_set_user_password->set_text("abc");

    save();

    EXPECT_EQ(writes(),
              (std::vector<std::string>{"replace " + kNote, "replace " + kXml, "replace " + kIni, "replace " + kIni}))
        << "the configuration is saved once with both changes, zk_fz.ini gets each value";
    const auto l = xml_lines();
    EXPECT_EQ(l[7], "        <User Name=\"anna\">");
    EXPECT_EQ(l[8], "            <Option Name=\"Pass\">900150983cd24fb0d6963f7d28e17f72</Option>");
    EXPECT_EQ(file(kIni), "[FTP]\r\nAccount_Name=anna\r\nAccount_password=abc\r\n");
    EXPECT_EQ(mu::account_name, "anna");
    EXPECT_EQ(mu::old_account_name, "anna");
    EXPECT_EQ(mu::account_password, "abc");
    EXPECT_EQ(mu::old_account_password, "abc");

    fakes.files.log.clear();
    save();
    EXPECT_TRUE(fakes.files.log.empty());
}

struct DigestCase {
    const char* password;
    const char* digest;
};

class PasswordDigest : public LarkspireSave, public ::testing::WithParamInterface<DigestCase> {};

TEST_P(PasswordDigest, ReplacesTheOldDigestInsideItsLine)
{
    start_clean();
    win().LB_set_user_password->set_text(GetParam().password);

    save();

    EXPECT_EQ(xml_lines()[8], std::string("            <Option Name=\"Pass\">") + GetParam().digest + "</Option>");
    EXPECT_EQ(file(kIni), std::string("[FTP]\r\nAccount_password=") + GetParam().password + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Larkspire, PasswordDigest,
                         ::testing::Values(DigestCase{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                                           DigestCase{"s3cret", "33e1b232a4e6fa0028a6670753749a17"},
                                           DigestCase{"", "d41d8cd98f00b204e9800998ecf8427e"},
                                           DigestCase{"p\xC3\xA4ssw\xC3\xB6rd", "12841e4ba5e37d2fbfc78458c6714ade"}));

TEST_F(LarkspireSave, RefusedWhileTheServerIsFlaggedRunning)
{
    start_clean();
    mu::fz_running = true;
    win().LB_set_user_name->set_text("anna");
    win().LB_set_user_password->set_text("abc");
    win().Ed_port->set_text("2121");

    save();

    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].kind, UiEvent::message_dialog);
    EXPECT_EQ(ui.events[0].caption, "Warning");
    EXPECT_EQ(ui.events[0].text, "To change parameters first stop ZileZilla Server");
    EXPECT_EQ(ui.events[0].type, plat::DlgType::warning);
    EXPECT_TRUE(fakes.files.log.empty()) << "nothing read or written";
    EXPECT_EQ(mu::old_account_name, "zk_user");
}

// Inside a start wait the server is already flagged running; inside a stop wait no longer.
TEST_F(LarkspireSave, FromInsideTheServersWaits)
{
    fakes.files.add_file(kIni, "[TIMERS]\r\nFZ_StartSafetyTime=1\r\nFZ_StopSafetyTime=1\r\n");
    start_clean();
    win().Ed_port->set_text("2121");
    bool saved_once = false;
    ui.on_process_messages = [&] {
        if (saved_once) return;
        saved_once = true;
        save();
    };
    fakes.processes.on_start = [&](const fakes::StartedProcess&) {
        fakes.processes.add("FileZilla Server.exe");
        return 0u;
    };

    click(win().Btn_fz_start_stop);
    EXPECT_EQ(texts(UiEvent::message_dialog),
              std::vector<std::string>{"To change parameters first stop ZileZilla Server"});
    EXPECT_EQ(mu::old_ftp_port, "21");

    saved_once = false;
    win().Ed_port->set_text("2121");  // the refresh after the start put the stored port back
    click(win().Btn_fz_start_stop);
    EXPECT_EQ(mu::old_ftp_port, "2121");
    EXPECT_EQ(xml_lines()[2], "        <Item name=\"Serverports\" type=\"string\">2121</Item>");
}

TEST_F(LarkspireSave, SectionFtpIsAddedWhenMissing)
{
    fakes.files.add_file(kIni, "[TIMERS]\r\nFZ_StartSafetyTime=30\r\n");
    start_clean();
    win().Ed_port->set_text("2121");

    save();

    EXPECT_EQ(file(kIni), "[TIMERS]\r\nFZ_StartSafetyTime=30\r\n\r\n[FTP]\r\nFTP_port=2121\r\n");
}

TEST_F(LarkspireSave, ExistingKeysAreReplacedInPlace)
{
    fakes.files.add_file(kIni,
                         "[FTP]\r\nftp_port = 21\r\nAccount_Name=zk_user\r\n\r\n[TIMERS]\r\nFZ_StartSafetyTime=30\r\n");
    start_clean();
    win().Ed_port->set_text("2121");

    save();

    EXPECT_EQ(file(kIni),
              "[FTP]\r\nftp_port=2121\r\nAccount_Name=zk_user\r\n\r\n[TIMERS]\r\nFZ_StartSafetyTime=30\r\n");
}

struct FailureCase {
    const char* label;
    bool xml_fails;  // else zk_fz.ini
    fakes::Fault fault;
    bool remove_xml;
    const char* message_format;  // %s: the file
    bool xml_saved;              // the configuration and the state hold the new values
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.label; }

class SaveFailure : public LarkspireSave, public ::testing::WithParamInterface<FailureCase> {};

// The configuration is saved once with every change, or not at all; zk_fz.ini only after it.
TEST_P(SaveFailure, StopsAtTheFailingFile)
{
    const FailureCase& c = GetParam();
    fakes.files.add_file(kIni, "[FTP]\r\nFTP_port=21\r\n");
    start_clean();
    const std::string ini_before = file(kIni);
    if (c.remove_xml) {
        fakes.files.remove(kXml);
    } else {
        fakes.files.set_fault(c.xml_fails ? kXml : kIni, c.fault);
    }
    win().LB_set_user_name->set_text("anna");
    win().LB_set_user_password->set_text("abc");
    win().Ed_port->set_text("2121");

    save();

    const std::string path = c.xml_fails ? kXml : kIni;
    std::string message = c.message_format;
    message.replace(message.find("%s"), 2, path);
    EXPECT_EQ(texts(UiEvent::exception_dialog),
              std::vector<std::string>{
                  message + ".\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program."});
    EXPECT_EQ(file(kIni), ini_before) << "zk_fz.ini keeps its former values";
    EXPECT_EQ(mu::account_name, c.xml_saved ? "anna" : "zk_user");
    EXPECT_EQ(mu::old_account_name, c.xml_saved ? "anna" : "zk_user");
    EXPECT_EQ(mu::old_account_password, c.xml_saved ? "abc" : "kq_wolf408");
    EXPECT_EQ(mu::old_ftp_port, c.xml_saved ? "2121" : "21");
    if (!c.remove_xml) {
        const auto l = xml_lines();
        EXPECT_EQ(l[7], c.xml_saved ? "        <User Name=\"anna\">" : "        <User Name=\"zk_user\">");
        EXPECT_EQ(l[8], "            <Option Name=\"Pass\">" +
                            (c.xml_saved ? "900150983cd24fb0d6963f7d28e17f72" : kDefaultDigest) + "</Option>");
        EXPECT_EQ(l[2], "        <Item name=\"Serverports\" type=\"string\">" +
                            std::string(c.xml_saved ? "2121" : "21") + "</Item>");
    }
}

INSTANTIATE_TEST_SUITE_P(Larkspire, SaveFailure,
                         ::testing::Values(FailureCase{"xml_read_only", true, fakes::Fault::read_only, false,
                                                       "Unable to create file \"%s\"", false},
                                           FailureCase{"xml_missing", true, fakes::Fault::none, true,
                                                       "Unable to open file \"%s\"", false},
                                           FailureCase{"ini_read_only", false, fakes::Fault::read_only, false,
                                                       "Unable to create file \"%s\"", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// zk_fz.ini could not be written after the configuration was: pressing Save again once it can be
// gives it every value, though the edits now equal what was saved, and the next start finds the
// account.
TEST_F(LarkspireSave, SavingAgainBringsZkFzIniInStep)
{
    fakes.files.add_file(kIni, "[FTP]\r\nFTP_port=21\r\n");
    start_clean();
    fakes.files.set_fault(kIni, fakes::Fault::read_only);
    win().LB_set_user_name->set_text("anna");
    win().LB_set_user_password->set_text("abc");
    save();
    ASSERT_EQ(texts(UiEvent::exception_dialog).size(), 1u);
    ASSERT_EQ(xml_lines()[7], "        <User Name=\"anna\">");

    fakes.files.set_fault(kIni, fakes::Fault::none);
    save();

    EXPECT_EQ(file(kIni), "[FTP]\r\nFTP_port=21\r\nAccount_Name=anna\r\nAccount_password=abc\r\n");
    EXPECT_FALSE(fakes.files.bytes(kNote));
    reset_unit_state();
    mu::zk_fz_init();
    EXPECT_TRUE(mu::user_found);
    EXPECT_EQ(mu::account_name, "anna");
    EXPECT_EQ(mu::account_password, "abc");
}

// Killed at each write of a save: the next start finds both files in step, holding either all
// the former values or all the new ones, and the window shows the account.
TEST_F(LarkspireSave, KilledSaveIsBroughtInStepAtTheNextStart)
{
    for (int write = 1; write <= 5; ++write) {
        SCOPED_TRACE("killed at write " + std::to_string(write));
        fakes.files.add_file(kIni, "[FTP]\r\nFTP_port=21\r\n");
        fakes.files.add_file(kXml, crlf(shipped_xml_lines()));
        fakes.files.remove(kNote);
        reset_unit_state();
        start_clean();
        win().LB_set_user_name->set_text("anna");
        win().LB_set_user_password->set_text("abc");
        win().Ed_port->set_text("2121");
        fakes.files.kill_during_replace(write);
        EXPECT_THROW(save(), fakes::Killed);
        fakes.files.kill_during_replace(0);
        app.reset();

        reset_unit_state();
        start();

        const auto l = xml_lines();
        const bool saved = l[7] == "        <User Name=\"anna\">";
        EXPECT_EQ(saved, write > 2) << "the configuration is the second write, after the note";
        EXPECT_EQ(l[8], "            <Option Name=\"Pass\">" +
                            (saved ? "900150983cd24fb0d6963f7d28e17f72" : kDefaultDigest) + "</Option>");
        EXPECT_EQ(win().LB_set_user_name->text(), saved ? "anna" : "zk_user");
        EXPECT_EQ(win().LB_set_user_password->text(), saved ? "abc" : "kq_wolf408");
        EXPECT_EQ(win().Ed_port->text(), saved ? "2121" : "21");
        EXPECT_TRUE(win().GB_config_user->enabled());
        EXPECT_FALSE(fakes.files.bytes(kNote));
        app.reset();
    }
}

// A password and a name that are not UTF-8 (zk_fz.ini written in an 8-bit code page) come back
// from the edits as U+FFFD: a save of the port alone leaves both byte for byte in both files.
TEST_F(LarkspireSave, ValuesThePersonDidNotChangeStayByteForByte)
{
    const std::string ini = "[FTP]\r\nFTP_port=21\r\nAccount_Name=J\xF6rg\r\nAccount_password=p\xE4ss!\r\n";
    fakes.files.add_file(kIni, ini);
    auto xml = shipped_xml_lines(fakes.digest.md5_hex("p\xE4ss!"));
    xml[7] = "        <User Name=\"J\xF6rg\">";
    fakes.files.add_file(kXml, crlf(xml));
    start_clean();
    ASSERT_EQ(win().LB_set_user_name->text(), "J\xEF\xBF\xBDrg");
    ASSERT_EQ(win().LB_set_user_password->text(), "p\xEF\xBF\xBDss!");
    const auto before = xml_lines();
    win().Ed_port->set_text("2121");

    save();

    auto expected = before;
    expected[2] = "        <Item name=\"Serverports\" type=\"string\">2121</Item>";
    EXPECT_EQ(xml_lines(), expected);
    EXPECT_EQ(file(kIni), "[FTP]\r\nFTP_port=2121\r\nAccount_Name=J\xF6rg\r\nAccount_password=p\xE4ss!\r\n");

    // Typed over, the value is the person's: saved as typed.
    win().LB_set_user_password->set_text("p\xC3\xA4ss!");
    save();
    EXPECT_EQ(xml_lines()[8],
              "            <Option Name=\"Pass\">" + fakes.digest.md5_hex("p\xC3\xA4ss!") + "</Option>");
}

// Another account listed first shares the password and names the account in a path: neither
// the name nor the password change may touch it.
TEST_F(LarkspireSave, ChangesStayInsideTheAccountsElement)
{
    const std::vector<std::string> guest = {
        "        <User Name=\"guest\">",
        "            <Option Name=\"Pass\">" + kDefaultDigest + "</Option>",
        "            <Permission Dir=\"D:\\Moorvale\\www\\zk_user\">",
        "        </User>",
    };
    auto xml = shipped_xml_lines();
    xml.insert(xml.begin() + 7, guest.begin(), guest.end());
    fakes.files.add_file(kXml, crlf(xml));
    start_clean();
    win().LB_set_user_name->set_text("anna");
    win().LB_set_user_password->set_text("abc");

    save();

    const auto l = xml_lines();
    EXPECT_EQ(std::vector<std::string>(l.begin() + 7, l.begin() + 11), guest);
    EXPECT_EQ(l[11], "        <User Name=\"anna\">");
    EXPECT_EQ(l[12], "            <Option Name=\"Pass\">900150983cd24fb0d6963f7d28e17f72</Option>");
}

TEST_F(LarkspireSave, ShortNameChangesOnlyTheNameItself)
{
    fakes.files.add_file(kIni, "[FTP]\r\nAccount_Name=U\r\n");
    auto xml = shipped_xml_lines();
    xml[7] = "        <User Name=\"U\">";
    fakes.files.add_file(kXml, crlf(xml));
    start_clean();
    win().LB_set_user_name->set_text("admin");

    save();

    EXPECT_EQ(xml_lines()[7], "        <User Name=\"admin\">");
    EXPECT_EQ(file(kIni), "[FTP]\r\nAccount_Name=admin\r\n");
}

TEST_F(LarkspireSave, WithoutElementsTheFirstLineHoldingTheNameCounts)
{
    fakes.files.add_file(kXml, crlf({"<Item name=\"Serverports\" type=\"string\">21</Item>", "account zk_user zk_user",
                                     "zk_user", "pass " + kDefaultDigest}));
    start_clean();
    win().LB_set_user_name->set_text("anna");
    win().LB_set_user_password->set_text("abc");

    save();

    EXPECT_EQ(xml_lines(),
              (std::vector<std::string>{"<Item name=\"Serverports\" type=\"string\">21</Item>", "account anna anna",
                                        "zk_user", "pass 900150983cd24fb0d6963f7d28e17f72"}));
}

// Without the account in the file its edits are empty: only the port is saved, and another
// account's password digest is left alone.
TEST_F(LarkspireSave, AccountNotFoundSavesOnlyThePort)
{
    const std::vector<std::string> xml = {
        "<Item name=\"Serverports\" type=\"string\">21</Item>",
        "<User Name=\"guest\">",
        "<Option Name=\"Pass\">" + kDefaultDigest + "</Option>",
        "</User>",
    };
    fakes.files.add_file(kXml, crlf(xml));
    start_clean();
    ASSERT_FALSE(mu::user_found);
    ASSERT_EQ(win().LB_set_user_password->text(), "");
    win().Ed_port->set_text("2121");

    save();

    const auto l = xml_lines();
    EXPECT_EQ(l[0], "<Item name=\"Serverports\" type=\"string\">2121</Item>");
    EXPECT_EQ(l[2], xml[2]);
    EXPECT_EQ(file(kIni), "[FTP]\r\nFTP_port=2121\r\n");
    EXPECT_EQ(mu::old_account_password, "kq_wolf408");
}

// --- What a save refuses, and what it writes so that it reads back -------------------------------

// The shipped configuration with another account, "guest", listed before the pre-configured one
// and sharing its password; the port is 2121.
std::vector<std::string> two_accounts_xml()
{
    auto xml = shipped_xml_lines();
    xml[2] = "        <Item name=\"Serverports\" type=\"string\">2121</Item>";
    const std::vector<std::string> guest = {
        "        <User Name=\"guest\">",
        "            <Option Name=\"Pass\">" + kDefaultDigest + "</Option>",
        "            <Permissions>",
        "                <Permission Dir=\"D:\\Moorvale\\www\\guest\">",
        "                </Permission>",
        "            </Permissions>",
        "        </User>",
    };
    xml.insert(xml.begin() + 7, guest.begin(), guest.end());
    return xml;
}
constexpr std::size_t kGuestFirst = 7, kGuestEnd = 14, kOwnName = 14, kOwnDigest = 15, kPortLine = 2;

struct ValueCase {
    const char* label;
    std::string name;
    std::string password;
    std::string port;
    std::string refusal;  // the warning's text; empty: saved
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c) { return os << c.label; }

class SavedValues : public LarkspireSave, public ::testing::WithParamInterface<ValueCase> {
protected:
    std::vector<std::string> other_account_lines()
    {
        const auto l = xml_lines();
        return {l.begin() + kGuestFirst, l.begin() + kGuestEnd};
    }
};

const std::string kNoSave = "\r\nNothing has been saved.";
const std::string kBadName =
    "\r\n\r\nholds a character that the FTP server's configuration cannot take (& < > \" or a control character)." +
    kNoSave;
const std::string kBadPort = "\r\n\r\nis not a number from 1 to 65535." + kNoSave;
const std::string kOtherLineForm =
    "\r\n\r\nwould be read as a permission folder or an SSL file of the FTP server's configuration at the next "
    "start." +
    kNoSave;
const std::string kNotForMarkup =
    "\r\n\r\nholds a character that markup does not allow (U+FFFE, U+FFFF or a byte that is not UTF-8)." + kNoSave;
const std::string kPasswordNotForMarkup =
    "The user password holds a character that markup does not allow (a control character, U+FFFE, U+FFFF or a "
    "byte that is not UTF-8)." +
    kNoSave;

// Every value is typed (or pasted: the port edit's key filter does not see a paste) over the
// stored one; a refused save names the value and leaves both files as they were, and a saved one
// reads back the same after a restart, with the configuration still well-formed and the other
// account untouched.
TEST_P(SavedValues, AreRefusedWithAMessageOrReadBackAfterARestart)
{
    const ValueCase& c = GetParam();
    fakes.files.add_file(kIni, "[FTP]\r\nFTP_port=2121\r\n");
    fakes.files.add_file(kXml, crlf(two_accounts_xml()));
    start_clean();
    ASSERT_EQ(XmlCheck::fault(file(kXml)), "");
    const std::string xml_before = file(kXml);
    const std::string ini_before = file(kIni);
    const auto others_before = other_account_lines();
    win().LB_set_user_name->set_text(c.name);
    win().LB_set_user_password->set_text(c.password);
    win().Ed_port->set_text(c.port);

    save();

    EXPECT_EQ(XmlCheck::fault(file(kXml)), "");
    EXPECT_EQ(other_account_lines(), others_before);
    if (!c.refusal.empty()) {
        ASSERT_EQ(ui.events.size(), 1u);
        EXPECT_EQ(ui.events[0].kind, UiEvent::message_dialog);
        EXPECT_EQ(ui.events[0].caption, "Warning");
        EXPECT_EQ(ui.events[0].type, plat::DlgType::warning);
        EXPECT_EQ(ui.events[0].text, c.refusal);
        EXPECT_EQ(file(kXml), xml_before);
        EXPECT_EQ(file(kIni), ini_before);
        EXPECT_TRUE(writes().empty());
        EXPECT_EQ(mu::old_account_name, "zk_user");
        EXPECT_EQ(mu::old_account_password, "kq_wolf408");
        EXPECT_EQ(mu::old_ftp_port, "2121");
        return;
    }
    EXPECT_TRUE(ui.events.empty());
    const auto l = xml_lines();
    EXPECT_EQ(l[kOwnName], "        <User Name=\"" + c.name + "\">");
    EXPECT_EQ(l[kOwnDigest], "            <Option Name=\"Pass\">" + fakes.digest.md5_hex(c.password) + "</Option>");
    EXPECT_EQ(l[kPortLine], "        <Item name=\"Serverports\" type=\"string\">" + c.port + "</Item>");

    reset_unit_state();
    mu::zk_fz_init();
    EXPECT_EQ(mu::account_name, c.name);
    EXPECT_EQ(mu::account_password, c.password);
    EXPECT_EQ(mu::ftp_port, c.port);
    EXPECT_TRUE(mu::user_found);
}

INSTANTIATE_TEST_SUITE_P(
    Larkspire, SavedValues,
    ::testing::Values(
        ValueCase{"name_with_ampersand", "R&D", "kq_wolf408", "2121", "The user name\r\n\r\nR&D" + kBadName},
        ValueCase{"name_with_less_than", "a<b", "kq_wolf408", "2121", "The user name\r\n\r\na<b" + kBadName},
        ValueCase{"name_with_greater_than", "a>b", "kq_wolf408", "2121", "The user name\r\n\r\na>b" + kBadName},
        ValueCase{"name_with_double_quote", "a\"b", "kq_wolf408", "2121", "The user name\r\n\r\na\"b" + kBadName},
        ValueCase{"name_with_tab", "a\tb", "kq_wolf408", "2121", "The user name\r\n\r\na\tb" + kBadName},
        ValueCase{"name_empty", "", "kq_wolf408", "2121", "The user name cannot be empty." + kNoSave},
        ValueCase{"name_of_another_account", "guest", "kq_wolf408", "2121",
                  "The user name\r\n\r\nguest\r\n\r\nbelongs to another account of the FTP server." + kNoSave},
        // A bad port stops the whole save, also the account changes made with it.
        ValueCase{"port_zero", "anna", "abc", "0", "The port\r\n\r\n0" + kBadPort},
        ValueCase{"port_65536", "zk_user", "kq_wolf408", "65536", "The port\r\n\r\n65536" + kBadPort},
        ValueCase{"port_99999", "zk_user", "kq_wolf408", "99999", "The port\r\n\r\n99999" + kBadPort},
        ValueCase{"port_pasted_with_markup", "zk_user", "kq_wolf408", "9<&\"x", "The port\r\n\r\n9<&\"x" + kBadPort},
        ValueCase{"port_with_leading_zero", "zk_user", "kq_wolf408", "021", "The port\r\n\r\n021" + kBadPort},
        ValueCase{"port_empty", "zk_user", "kq_wolf408", "", "The port\r\n\r\n" + kBadPort},
        ValueCase{"password_with_line_break", "zk_user", "a\r\nb", "2121",
                  "The user password holds a line break, which zk_fz.ini cannot keep." + kNoSave},
        // A start-up would rewrite the account's line as an SSL item or take it for a permission
        // folder: the account would be gone.
        ValueCase{"name_read_as_the_ssl_key_item", "SSL Key file certificate.crt", "kq_wolf408", "2121",
                  "The user name\r\n\r\nSSL Key file certificate.crt" + kOtherLineForm},
        ValueCase{"name_read_as_the_ssl_certificate_item", "my SSL-Certificate_file: certificate.crt", "kq_wolf408",
                  "2121", "The user name\r\n\r\nmy SSL-Certificate_file: certificate.crt" + kOtherLineForm},
        ValueCase{"name_holding_permission_dir", "Permission Dir=C:\\Moorvale\\www", "kq_wolf408", "2121",
                  "The user name\r\n\r\nPermission Dir=C:\\Moorvale\\www" + kOtherLineForm},
        ValueCase{"name_with_u_ffff", "a\xEF\xBF\xBF", "kq_wolf408", "2121",
                  "The user name\r\n\r\na\xEF\xBF\xBF" + kNotForMarkup},
        ValueCase{"name_with_u_fffe", "\xEF\xBF\xBE", "kq_wolf408", "2121",
                  "The user name\r\n\r\n\xEF\xBF\xBE" + kNotForMarkup},
        ValueCase{"password_with_u_ffff", "zk_user", "pw\xEF\xBF\xBF", "2121", kPasswordNotForMarkup},
        ValueCase{"password_with_a_control_character", "zk_user", "p\x01w", "2121", kPasswordNotForMarkup},
        // Saved, and read back the same.
        ValueCase{"name_with_apostrophe", "it's", "kq_wolf408", "2121", ""},
        ValueCase{"name_with_blanks_around", " anna ", "kq_wolf408", "2121", ""},
        ValueCase{"name_in_single_quotes", "'anna'", "kq_wolf408", "2121", ""},
        ValueCase{"port_21", "zk_user", "kq_wolf408", "21", ""}, ValueCase{"port_1", "zk_user", "kq_wolf408", "1", ""},
        ValueCase{"port_65535", "zk_user", "kq_wolf408", "65535", ""},
        ValueCase{"password_quoted_with_blanks", "zk_user", "\" pw \"", "2121", ""},
        ValueCase{"password_in_quotes", "zk_user", "\"pw\"", "2121", ""},
        ValueCase{"password_with_blanks_around", "zk_user", " pw ", "2121", ""},
        ValueCase{"password_with_tab_at_the_end", "zk_user", "pw\t", "2121", ""},
        ValueCase{"password_of_one_quote", "zk_user", "\"", "2121", ""},
        ValueCase{"password_with_ini_markup", "zk_user", ";[pw]=x", "2121", ""},
        ValueCase{"password_empty", "zk_user", "", "2121", ""},
        // Near the refused ones, but no start-up rule takes them for another line.
        ValueCase{"name_naming_the_certificate", "certificate.crt", "kq_wolf408", "2121", ""},
        ValueCase{"name_naming_the_ssl_key_file", "SSL Key file", "kq_wolf408", "2121", ""},
        ValueCase{"name_naming_the_stack_folder", "Moorvale", "kq_wolf408", "2121", ""},
        // The password change finds the digest in the Pass option, not in the name that spells it.
        ValueCase{"name_spelling_the_password_digest", kDefaultDigest, "abc", "2121", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Which lines an account change may touch ----------------------------------------------------

struct ScopeCase {
    const char* label;
    std::string ini;                  // zk_fz.ini before the start ("": none)
    std::vector<std::string> xml;     // the server configuration before the start
    std::vector<std::string> after;   // and after the save
    std::string ini_after;            // "<missing>": still none
    bool read_only_at_start = false;  // the configuration cannot be written until the save
};

std::ostream& operator<<(std::ostream& os, const ScopeCase& c) { return os << c.label; }

class AccountChangeScope : public LarkspireSave, public ::testing::WithParamInterface<ScopeCase> {};

// The name, the password and the port all changed; everything the start-up would move is
// already in place, so whatever differs afterwards was written by the save.
TEST_P(AccountChangeScope, TouchesNoOtherAccountsLines)
{
    const ScopeCase& c = GetParam();
    if (!c.ini.empty()) fakes.files.add_file(kIni, c.ini);
    fakes.files.add_file(kXml, crlf(c.xml));
    ASSERT_EQ(XmlCheck::fault(crlf(c.xml)), "");
    if (c.read_only_at_start) fakes.files.set_fault(kXml, fakes::Fault::read_only);
    start();
    fakes.files.set_fault(kXml, fakes::Fault::none);
    win().LB_set_user_name->set_text("anna");
    win().LB_set_user_password->set_text("abc");
    win().Ed_port->set_text("2121");

    save();

    EXPECT_EQ(xml_lines(), c.after);
    EXPECT_EQ(XmlCheck::fault(file(kXml)), "");
    EXPECT_EQ(file(kIni), c.ini_after);
}

const std::string kGuestDigestLine = "<Option Name=\"Pass\">" + kDefaultDigest + "</Option>";
const std::string kAbcDigestLine = "<Option Name=\"Pass\">900150983cd24fb0d6963f7d28e17f72</Option>";
const std::string kPort21 = "<Item name=\"Serverports\" type=\"string\">21</Item>";
const std::string kPort2121 = "<Item name=\"Serverports\" type=\"string\">2121</Item>";

std::vector<std::string> one_account_xml(const std::string& port_line)
{
    return {"<FileZillaServer>", port_line, "<Users>",  "<User Name=\"zk_user\">",
            kGuestDigestLine,    "</User>", "</Users>", "</FileZillaServer>"};
}

INSTANTIATE_TEST_SUITE_P(
    Larkspire, AccountChangeScope,
    ::testing::Values(
        // The name occurs only in another account's path, and that account shares the password.
        ScopeCase{"other_accounts_but_none_of_this_one",
                  "",
                  {"<FileZillaServer>", kPort21, "<Users>", "<User Name=\"guest\">", kGuestDigestLine,
                   "<Permission Dir=\"D:\\Moorvale\\www\\zk_user\">", "</Permission>", "</User>", "</Users>",
                   "</FileZillaServer>"},
                  {"<FileZillaServer>", kPort2121, "<Users>", "<User Name=\"guest\">", kGuestDigestLine,
                   "<Permission Dir=\"D:\\Moorvale\\www\\zk_user\">", "</Permission>", "</User>", "</Users>",
                   "</FileZillaServer>"},
                  "[FTP]\r\nFTP_port=2121\r\n"},
        // A self-closing element is the whole element: the next account's digest is not its.
        ScopeCase{"self_closing_element_before_another_account",
                  "",
                  {"<FileZillaServer>", kPort21, "<Users>", "<User Name=\"zk_user\"/>", "<User Name=\"guest\">",
                   kGuestDigestLine, "</User>", "</Users>", "</FileZillaServer>"},
                  {"<FileZillaServer>", kPort2121, "<Users>", "<User Name=\"anna\"/>", "<User Name=\"guest\">",
                   kGuestDigestLine, "</User>", "</Users>", "</FileZillaServer>"},
                  "[FTP]\r\nAccount_Name=anna\r\nFTP_port=2121\r\n"},
        // The opening tag spans two lines, after another account with the same password.
        ScopeCase{"opening_tag_split_over_two_lines",
                  "",
                  {"<FileZillaServer>", kPort21, "<Users>", "<User Name=\"guest\">", kGuestDigestLine,
                   "<Permission Dir=\"D:\\Moorvale\\www\\zk_user\">", "</Permission>", "</User>", "<User",
                   "    Name=\"zk_user\">", kGuestDigestLine, "</User>", "</Users>", "</FileZillaServer>"},
                  {"<FileZillaServer>", kPort2121, "<Users>", "<User Name=\"guest\">", kGuestDigestLine,
                   "<Permission Dir=\"D:\\Moorvale\\www\\zk_user\">", "</Permission>", "</User>", "<User",
                   "    Name=\"anna\">", kAbcDigestLine, "</User>", "</Users>", "</FileZillaServer>"},
                  "[FTP]\r\nAccount_Name=anna\r\nAccount_password=abc\r\nFTP_port=2121\r\n"},
        // Two elements on one line: only the account's own part of it changes.
        ScopeCase{"two_accounts_on_one_line",
                  "",
                  {"<FileZillaServer>", kPort21,
                   "<Users><User Name=\"guest\">" + kGuestDigestLine + "</User><User Name=\"zk_user\">" +
                       kGuestDigestLine + "</User></Users>",
                   "</FileZillaServer>"},
                  {"<FileZillaServer>", kPort2121,
                   "<Users><User Name=\"guest\">" + kGuestDigestLine + "</User><User Name=\"anna\">" + kAbcDigestLine +
                       "</User></Users>",
                   "</FileZillaServer>"},
                  "[FTP]\r\nAccount_Name=anna\r\nAccount_password=abc\r\nFTP_port=2121\r\n"},
        // Account markup in a comment before the account and in CDATA inside it is no account.
        ScopeCase{
            "account_markup_in_a_comment_and_in_cdata",
            "",
            {"<FileZillaServer>", kPort21, "<!-- <User Name=\"zk_user\"> " + kGuestDigestLine + " -->", "<Users>",
             "<User Name=\"zk_user\">", "<Option Name=\"Comments\"><![CDATA[<User Name=\"x\"> </User>]]></Option>",
             kGuestDigestLine, "</User>", "</Users>", "</FileZillaServer>"},
            {"<FileZillaServer>", kPort2121, "<!-- <User Name=\"zk_user\"> " + kGuestDigestLine + " -->", "<Users>",
             "<User Name=\"anna\">", "<Option Name=\"Comments\"><![CDATA[<User Name=\"x\"> </User>]]></Option>",
             kAbcDigestLine, "</User>", "</Users>", "</FileZillaServer>"},
            "[FTP]\r\nAccount_Name=anna\r\nAccount_password=abc\r\nFTP_port=2121\r\n"},
        // Closing tags with blanks end their elements: another account's digest after a blank-closed
        // account that has none is not its.
        ScopeCase{"closing_tags_with_blanks",
                  "",
                  {"<FileZillaServer>", kPort21, "<Users>", "<User Name=\"zk_user\">", "</User >",
                   "<User Name=\"guest\">", kGuestDigestLine, "</User\t>", "</Users>", "</FileZillaServer>"},
                  {"<FileZillaServer>", kPort2121, "<Users>", "<User Name=\"anna\">", "</User >",
                   "<User Name=\"guest\">", kGuestDigestLine, "</User\t>", "</Users>", "</FileZillaServer>"},
                  "[FTP]\r\nAccount_Name=anna\r\nFTP_port=2121\r\n"},
        // Start-up ended at a bad safety time and OK went on: the account was never read and the
        // stored port is unknown, so nothing is saved.
        ScopeCase{"save_after_a_start_up_exception", "[FTP]\r\nFTP_port=21\r\n\r\n[TIMERS]\r\nFZ_StartSafetyTime=x\r\n",
                  one_account_xml(kPort21), one_account_xml(kPort21),
                  "[FTP]\r\nFTP_port=21\r\n\r\n[TIMERS]\r\nFZ_StartSafetyTime=x\r\n"},
        // Start-up found the account, then could not write the configuration; after OK the
        // account edits were never filled, so only the port is taken.
        ScopeCase{"save_after_a_start_up_exception_past_the_account_test", "", one_account_xml(kPort21),
                  one_account_xml(kPort2121), "[FTP]\r\nFTP_port=2121\r\n", true}),
    [](const auto& info) { return std::string(info.param.label); });

// The checker itself tells the faults apart that a save could bring into the file.
TEST(XmlCheck, FindsWhatMakesTheConfigurationUnreadable)
{
    EXPECT_EQ(XmlCheck::fault(crlf(shipped_xml_lines())), "");
    EXPECT_EQ(XmlCheck::fault("<?xml version=\"1.0\"?>\r\n<a x='1' y=\"&amp;&#38;&#x26;\"><!-- <b> --><c/>t</a>\r\n"),
              "");
    for (const char* bad :
         {"<a><User Name=\"R&D\"/></a>", "<a><User Name=\"a<b\"/></a>", "<a><User Name=\"a\"b\"/></a>",
          "<a><User Name=\"\xEF\xBF\xBF\"/></a>", "<a>\xEF\xBF\xBE</a>", "<a><b></a>", "<a></a><a></a>",
          "<a x=\"1\" x=\"2\"/>", "<a>R&D</a>", "<a x=1/>", "<a>\x01</a>", "<a>", "text"}) {
        EXPECT_NE(XmlCheck::fault(bad), "") << bad;
    }
}

}  // namespace
}  // namespace lark_test
