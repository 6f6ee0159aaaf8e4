// "Save changes": the account name, its password (as MD5 digest) and the port, carried into
// "FileZilla Server.xml" and zk_fz.ini.
#include "larkspire_fixture.h"

#include "text_file.h"

namespace lark_test {
namespace {

using fakes::UiEvent;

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
    EXPECT_EQ(writes(), (std::vector<std::string>{"replace " + kXml, "replace " + kIni}));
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
              (std::vector<std::string>{"replace " + kXml, "replace " + kIni, "replace " + kXml, "replace " + kIni}));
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
    bool name_saved;             // in both files and the state
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.label; }

class SaveFailure : public LarkspireSave, public ::testing::WithParamInterface<FailureCase> {};

// What earlier blocks saved stays saved; the failing block and the later ones change nothing.
TEST_P(SaveFailure, StopsAtTheFailingBlock)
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
    EXPECT_EQ(mu::account_name, c.name_saved ? "anna" : "zk_user");
    EXPECT_EQ(mu::old_account_name, c.name_saved ? "anna" : "zk_user");
    EXPECT_EQ(mu::old_account_password, "kq_wolf408");
    EXPECT_EQ(mu::old_ftp_port, "21");
    if (!c.remove_xml) {
        const auto l = xml_lines();
        EXPECT_EQ(l[7], c.name_saved ? "        <User Name=\"anna\">" : "        <User Name=\"zk_user\">");
        EXPECT_EQ(l[8], "            <Option Name=\"Pass\">" + kDefaultDigest + "</Option>");
        EXPECT_EQ(l[2], "        <Item name=\"Serverports\" type=\"string\">21</Item>");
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

}  // namespace
}  // namespace lark_test
