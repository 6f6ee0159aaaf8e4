/*
 * Checks IniFile's reading and writing against the file store of fakes::FakePorts. read() puts
 * content in a file and reads one key through a new IniFile. after_write() writes one key through
 * a single object, keeps what that same object then reads back, and returns the file's bytes. The
 * tests cover how lines, names, quotes and sections are read, missing, locked and read-only files,
 * byte-order marks, and how a write rewrites the whole file with CRLF endings.
 */
#include <gtest/gtest.h>

#include <string>

#include "errors.h"
#include "fake_ports.h"
#include "ini_file.h"
#include "unicode.h"

namespace {

const std::string ini_path = "C:\\Moorvale\\fz_server\\fz_portable\\zk_fz.ini";

class IniFileTest : public testing::Test {
protected:
    fakes::FakePorts fake;
    // Set only by after_write, from the same object that made the write.
    std::string last_read_back;  // what the writing object read back right after its write

    std::string read(const std::string& content, const std::string& section, const std::string& key,
                     const std::string& def = "(default)")
    {
        fake.files.add_file(ini_path, content);
        // The locked-file test shows the constructor already reads the file, so each call here
        // sees the content just added.
        return plat::IniFile(ini_path).read_string(section, key, def);
    }

    // The file's bytes after one write into a file that held `content` (nullptr: no file).
    std::string after_write(const char* content, const std::string& section, const std::string& key,
                            const std::string& value)
    {
        // With nullptr the store is left as it is; WritingRules removes the file first, so there
        // nullptr means no file.
        if (content) fake.files.add_file(ini_path, content);
        plat::IniFile ini(ini_path);
        ini.write_string(section, key, value);
        last_read_back = ini.read_string(section, key, "(default)");
        // "(no file)" appears only when the write left no file behind.
        return fake.files.bytes(ini_path).value_or("(no file)");
    }
};

TEST_F(IniFileTest, ReadingRules)
{
    // Line endings are mixed on purpose: "[Service]" ends in LF alone and its key in CR alone. The
    // later "[APP]" is still seen as a section header, so any of CRLF, LF or CR ends a line.
    const std::string file =
        "; comment before the sections\r\n"
        "orphan=before the first section\r\n"
        "[APP]\r\n"
        "  AppNumber = 3 \r\n"
        "empty=\r\n"
        " \t spaced\t=\t two words \t\r\n"
        "dq=\"zk mysql\"\r\n"
        "sq='zk apache'\r\n"
        "one=\"\r\n"
        "pair=''\r\n"
        "mixed=\"x'\r\n"
        "inner=a\"b\"\r\n"
        "eq=a=b\r\n"
        ";commented=1\r\n"
        "a line without equals\r\n"
        "\r\n"
        "AppNumber=4\r\n"
        "[Service]\n"
        "MySQLServiceName=zk_mysql\r"
        "[APP]\r\n"
        "second=only in the second section of that name\r\n"
        "[ TIMERS ]\r\n"
        "t=1\r\n";
    // Names and values are stripped of blanks and tabs, so "  AppNumber = 3 " gives key
    // "AppNumber" and value "3". Quotes are removed only when the value starts and ends with the
    // same kind: dq and sq lose them, while mixed, inner and the lone quote in one keep theirs.
    struct {
        const char* section;
        const char* key;
        const char* value;
    } const cases[] = {
        {"APP", "AppNumber", "3"},  // stripped; the first of two keys wins
        {"app", "APPNUMBER", "3"},  // names ignore letter case
        {"APP", "empty", ""},       // present and empty: not the default
        {"APP", "spaced", "two words"},
        {"APP", "dq", "zk mysql"},
        {"APP", "sq", "zk apache"},
        {"APP", "one", "\""},  // one quote alone stays
        {"APP", "pair", ""},
        {"APP", "mixed", "\"x'"},
        {"APP", "inner", "a\"b\""},
        {"APP", "eq", "a=b"},  // cut at the first "="
        {"APP", ";commented", "(default)"},
        {"APP", "commented", "(default)"},
        {"APP", "a line without equals", "(default)"},
        {"APP", "orphan", "(default)"},  // lines before the first section hold no values
        {"APP", "second", "(default)"},  // only the first section of a name is searched
        {"SERVICE", "mysqlservicename", "zk_mysql"},
        {"Missing", "AppNumber", "(default)"},
        {"TIMERS", "t", "(default)"},  // the section's name is the text between the brackets
        {" TIMERS ", "t", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(file, c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsNotCreated)
{
    EXPECT_EQ(plat::IniFile(ini_path).read_string("FTP", "FTP_port", "21"), "21");
    EXPECT_FALSE(fake.files.file_exists(ini_path));
}

TEST_F(IniFileTest, UnreadableFileRaisesTheOpenError)
{
    fake.files.add_file(ini_path, "[FTP]\r\n");
    // Fault::locked makes the read fail in the constructor. The one-argument form raises the plain
    // open error; passing true adds the system's reason text.
    fake.files.set_fault(ini_path, fakes::Fault::locked);
    try {
        plat::IniFile ini(ini_path);
        ADD_FAILURE() << "no error";
    } catch (const plat::EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to open file \"" + ini_path + "\"");
    }
    try {
        plat::IniFile ini(ini_path, true);
        ADD_FAILURE() << "no error";
    } catch (const plat::EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to open file \"" + ini_path +
                                             "\": The process cannot access the file because it is being used by "
                                             "another process.");
    }
}

TEST_F(IniFileTest, AUtf8MarkDoesNotHideTheFirstSection)
{
    // The mark is dropped before the first line is parsed, so "[FTP]" is still taken as a section.
    EXPECT_EQ(read("\xEF\xBB\xBF[FTP]\r\nFTP_port=2121\r\n", "FTP", "FTP_port"), "2121");
}

TEST_F(IniFileTest, Utf16FilesWithAMarkAreReadAndWrittenBackInTheirEncoding)
{
    // For each byte order the file starts with its mark, and values come back as UTF-8. A write
    // re-encodes the whole file in the same order with the same mark. The expected bytes show that
    // rewrite: a blank line before [TIMERS], LF turned into CRLF, and a final CRLF added.
    for (const bool big_endian : {false, true}) {
        SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
        const auto utf16 = [&](const std::string& text) {
            return (big_endian ? "\xFE\xFF" : "\xFF\xFE") + plat::utf8_to_utf16(text, big_endian);
        };
        fake.files.add_file(ini_path, utf16("; saved by Notepad\r\n[FTP]\r\nFTP_port=2121\r\n"
                                            "Account_Name=J\xC3\xB6rg\r\n[TIMERS]\nT=1"));
        EXPECT_EQ(plat::IniFile(ini_path).read_string("FTP", "FTP_port", "21"), "2121");
        EXPECT_EQ(plat::IniFile(ini_path).read_string("FTP", "Account_Name", ""), "J\xC3\xB6rg");
        EXPECT_EQ(after_write(nullptr, "FTP", "Account_Name", "Zo\xC3\xAB"),
                  utf16("; saved by Notepad\r\n[FTP]\r\nFTP_port=2121\r\nAccount_Name=Zo\xC3\xAB\r\n\r\n"
                        "[TIMERS]\r\nT=1\r\n"));
        EXPECT_EQ(last_read_back, "Zo\xC3\xAB");
    }
    // Without a mark the bytes are taken as they stand, as Windows takes them: no section is found.
    EXPECT_EQ(read(plat::utf8_to_utf16("[FTP]\r\nFTP_port=2121\r\n", false), "FTP", "FTP_port"), "(default)");
}

struct WriteCase {
    const char* name;
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
    // Needed where the stored value differs from the one given, as " 21\t" reads back as "21".
    const char* read_back = nullptr;  // nullptr: the value itself
};

TEST_F(IniFileTest, WritingRules)
{
    // In the first case, "ftp" matches "  [FTP]  " regardless of case. The header is written back
    // stripped, and the key keeps its spelling ftp_PORT with only its value replaced. Comments
    // stay, empty lines inside a section go, and exactly one empty line comes before each later
    // section.
    const WriteCase cases[] = {
        {"replace: spelling kept, lines stripped, comments kept, other empty lines dropped",
         "; top\n\n  [FTP]  \n ftp_PORT = 21 \n\n;c\nAccount_Name=zk_user\n\n\n[TIMERS]\nFZ_StartSafetyTime=30\n",
         "ftp", "FTP_port", "2121",
         "; top\r\n[FTP]\r\nftp_PORT=2121\r\n;c\r\nAccount_Name=zk_user\r\n\r\n[TIMERS]\r\nFZ_StartSafetyTime=30\r\n"},
        {"new key at the end of its section", "[FTP]\nFTP_port=21\n[TIMERS]\nT=1", "FTP", "Account_password", "kq",
         "[FTP]\r\nFTP_port=21\r\nAccount_password=kq\r\n\r\n[TIMERS]\r\nT=1\r\n"},
        {"new section at the end after one empty line", "[TIMERS]\r\nT=1\r\n", "FTP", "FTP_port", "21",
         "[TIMERS]\r\nT=1\r\n\r\n[FTP]\r\nFTP_port=21\r\n"},
        {"no file: created with the section and the key alone", nullptr, "FTP", "Account_Name", "me",
         "[FTP]\r\nAccount_Name=me\r\n"},
        {"empty file", "", "FTP", "FTP_port", "21", "[FTP]\r\nFTP_port=21\r\n"},
        {"lines before the first section dropped, their comments kept", "orphan=1\n; note\n[FTP]\nx=1", "FTP", "x", "2",
         "; note\r\n[FTP]\r\nx=2\r\n"},
        {"quotes kept as written, none added", "[FTP]\nAccount_Name=\"old\"\nAccount_password='p w'", "FTP",
         "Account_Name", "new name", "[FTP]\r\nAccount_Name=new name\r\nAccount_password='p w'\r\n"},
        {"first key and first section of a name take the value", "[FTP]\nk=1\nk=2\n[ftp]\nk=3", "ftp", "K", "9",
         "[FTP]\r\nk=9\r\nk=2\r\n\r\n[ftp]\r\nk=3\r\n"},
        {"present value emptied", "[FTP]\r\nAccount_password=kq\r\n", "FTP", "Account_password", "",
         "[FTP]\r\nAccount_password=\r\n"},
        {"blanks around the new value dropped", "[FTP]\r\n", "FTP", "FTP_port", " 21\t", "[FTP]\r\nFTP_port=21\r\n",
         "21"},
        {"a line without '=' stays", "[FTP]\nfree text\nk=1", "FTP", "k", "2", "[FTP]\r\nfree text\r\nk=2\r\n"},
        {"UTF-8 mark kept, first section not lost", "\xEF\xBB\xBF[FTP]\nk=1\n[TIMERS]\nT=1\n", "FTP", "k", "2",
         "\xEF\xBB\xBF[FTP]\r\nk=2\r\n\r\n[TIMERS]\r\nT=1\r\n"},
    };
    // Each case starts from no file. The value is checked through the writing object and through a
    // new IniFile, so the file and the writer's own view must agree.
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake.files.remove(ini_path);
        const std::string expected = c.read_back ? c.read_back : c.value;
        EXPECT_EQ(after_write(c.before, c.section, c.key, c.value), c.after);
        EXPECT_EQ(last_read_back, expected) << "the writing object";
        EXPECT_EQ(plat::IniFile(ini_path).read_string(c.section, c.key, "(default)"), expected) << "a new reader";
    }
}

TEST_F(IniFileTest, ThreeWritesInARowKeepEachOther)
{
    // Each write uses a new object, so each must read what the one before wrote. New keys are
    // appended in order at the end of [FTP], before the empty line and [TIMERS].
    fake.files.add_file(ini_path, "[FTP]\r\nFTP_port=21\r\n\r\n[TIMERS]\r\nFZ_StopSafetyTime=15\r\n");
    plat::IniFile(ini_path).write_string("FTP", "Account_Name", "anna");
    plat::IniFile(ini_path).write_string("FTP", "Account_password", "secret");
    plat::IniFile(ini_path).write_string("FTP", "FTP_port", "2121");
    EXPECT_EQ(fake.files.bytes(ini_path),
              "[FTP]\r\nFTP_port=2121\r\nAccount_Name=anna\r\nAccount_password=secret\r\n\r\n[TIMERS]\r\n"
              "FZ_StopSafetyTime=15\r\n");
}

TEST_F(IniFileTest, UnwritableFileRaisesTheCreateErrorAndKeepsItsContent)
{
    fake.files.add_file(ini_path, "[FTP]\r\nFTP_port=21\r\n");
    // With Fault::read_only the constructor can still read, but the write fails with the plain
    // create error, and the file's bytes are left as they were.
    fake.files.set_fault(ini_path, fakes::Fault::read_only);
    plat::IniFile ini(ini_path);
    try {
        ini.write_string("FTP", "FTP_port", "2121");
        ADD_FAILURE() << "no error";
    } catch (const plat::EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to create file \"" + ini_path + "\"");
    }
    EXPECT_EQ(fake.files.bytes(ini_path), "[FTP]\r\nFTP_port=21\r\n");
}

}  // namespace
