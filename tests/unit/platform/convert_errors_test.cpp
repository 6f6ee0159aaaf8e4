/*
 * Checks str_to_int and the exact what() texts of the error classes. str_to_int accepts an
 * optional sign followed by decimal digits, with leading zeros allowed, within the signed 32-bit
 * range. Anything else throws EConvertError quoting the text, including empty text, blanks, a lone
 * sign, a fraction, hex or an out-of-range value. The file errors are checked both without a
 * reason and with a reason appended after ": ".
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "convert.h"
#include "errors.h"

namespace {

TEST(StrToInt, AcceptsDecimalSigned32BitIntegers)
{
    const std::pair<const char*, std::int32_t> cases[] = {
        {"30", 30},
        {"0", 0},
        {"-15", -15},
        {"+7", 7},
        {"007", 7},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(plat::str_to_int(text), value) << text;
}

TEST(StrToInt, RefusesEverythingElseQuotingTheText)
{
    // "2147483648" is one past the largest value and "-2147483649" one below the smallest, so the
    // range ends are exact.
    const char* const cases[] = {
        "",  "abc", "30s", "3 0",        " 30",         "30 ",  "-",
        "+", "--1", "1.5", "2147483648", "-2147483649", "0x1F", "99999999999999999999999",
    };
    for (const char* text : cases) {
        try {
            plat::str_to_int(text);
            ADD_FAILURE() << "no error for \"" << text << "\"";
        } catch (const plat::EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + std::string(text) + "\" is an invalid integer");
        }
    }
}

TEST(Errors, MessagesAreTheExactTexts)
{
    // With code 0 the text passed in is dropped and a fixed generic message is given instead;
    // other codes put the code and the text on two lines joined by CRLF.
    EXPECT_STREQ(plat::EOSError(0, "ignored").what(), "An operating system call failed.");
    EXPECT_STREQ(plat::EOSError(5, "Access is denied.").what(), "System error, (OS Code 5):\r\nAccess is denied.");
    EXPECT_EQ(plat::EOSError(1060, "x").code(), 1060u);

    EXPECT_STREQ(plat::EFOpenError("C:\\a b\\x.xml").what(), "Unable to open file \"C:\\a b\\x.xml\"");
    EXPECT_STREQ(plat::EFOpenError("C:\\x.ini", "Access is denied.").what(),
                 "Unable to open file \"C:\\x.ini\": Access is denied.");
    EXPECT_STREQ(plat::EFCreateError("C:\\x.ini").what(), "Unable to create file \"C:\\x.ini\"");
    EXPECT_STREQ(plat::EFCreateError("C:\\x.ini", "There is not enough space on the disk.").what(),
                 "Unable to create file \"C:\\x.ini\": There is not enough space on the disk.");
    EXPECT_EQ(plat::EFCreateError("p", "r").path(), "p");
    EXPECT_EQ(plat::EFCreateError("p", "r").reason(), "r");

    EXPECT_STREQ(plat::EConvertError("").what(), "\"\" is an invalid integer");
    EXPECT_STREQ(plat::EProcess("\"C:\\a b\\FileZilla Server.exe\" /start", 2).what(),
                 "Failed to execute \"C:\\a b\\FileZilla Server.exe\" /start : 2");
}

}  // namespace
