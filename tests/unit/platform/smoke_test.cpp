/*
 * Checks that build_command_line quotes only elements holding a blank and no quote.
 */
#include <gtest/gtest.h>

#include "command_line.h"

TEST(CommandLine, QuotesOnlyElementsWithABlankAndNoQuote)
{
    EXPECT_EQ(plat::build_command_line("C:\\a b\\x.exe", {"-k", "\"svc 1\"", "two words"}),
              "\"C:\\a b\\x.exe\" -k \"svc 1\" \"two words\"");
}
