// zk_fz.ini saved as UTF-16 with a byte-order mark (as Notepad can save it): read at start-up
// as Windows reads it, and written back by "Save changes" in its encoding.
#include "larkspire_fixture.h"
#include "unicode.h"

namespace lark_test {
namespace {

class LarkspireIniEncoding : public LarkspireTest, public ::testing::WithParamInterface<bool> {
protected:
    std::string utf16(const std::string& text) const
    {
        const bool big_endian = GetParam();
        return (big_endian ? "\xFE\xFF" : "\xFF\xFE") + plat::utf8_to_utf16(text, big_endian);
    }
};

TEST_P(LarkspireIniEncoding, ReadAtStartUpAndSavedBackInItsEncoding)
{
    fakes.files.add_file(kIni, utf16("[FTP]\r\nFTP_port=21\r\nAccount_Name=zk_user\r\n"
                                     "Account_password=s3cret\r\n[TIMERS]\r\nFZ_StopSafetyTime=20\r\n"));
    start_clean();
    EXPECT_EQ(mu::account_name, "zk_user");
    EXPECT_EQ(mu::account_password, "s3cret");
    EXPECT_EQ(mu::fz_stop_safety_time, 20);
    EXPECT_EQ(win().Ed_port->text(), "21");

    win().Ed_port->set_text("2121");
    click(win().Btn_save_user);

    EXPECT_EQ(file(kIni), utf16("[FTP]\r\nFTP_port=2121\r\nAccount_Name=zk_user\r\nAccount_password=s3cret\r\n\r\n"
                                "[TIMERS]\r\nFZ_StopSafetyTime=20\r\n"));
    EXPECT_TRUE(ui.events.empty());
}

INSTANTIATE_TEST_SUITE_P(Marks, LarkspireIniEncoding, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

}  // namespace
}  // namespace lark_test
