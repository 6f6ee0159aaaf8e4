#include <gtest/gtest.h>

#include "command_line.h"
#include "errors.h"
#include "fake_ports.h"

namespace {

TEST(CommandLine, QuotesAnElementOnlyWhenItHoldsABlankAndNoQuote)
{
    const std::pair<const char*, const char*> cases[] = {
        {"sc.exe", "sc.exe"},  // no blank: unchanged
        {"C:\\Moorvale\\core\\x.exe", "C:\\Moorvale\\core\\x.exe"},
        {"C:\\a b\\x.exe", "\"C:\\a b\\x.exe\""},  // blank, no quote: quoted
        {" ", "\" \""},
        {"\"zk apache_1\"", "\"zk apache_1\""},            // already quoted: unchanged
        {"binPath= \"C:\\a b\\httpd.exe\" -k runservice",  // a quote anywhere: unchanged
         "binPath= \"C:\\a b\\httpd.exe\" -k runservice"},
        {"a\tb", "a\tb"},  // only the blank counts
        {"", ""},
        // Wrapped: backslashes before the closing quote doubled, all others as they are.
        {R"(C:\a b\)", R"("C:\a b\\")"},
        {R"(C:\a b\\)", R"("C:\a b\\\\")"},
        {R"(\\srv\a b\\c)", R"("\\srv\a b\\c")"},
        {R"(no\blank\)", R"(no\blank\)"},  // not wrapped: no quote for it to escape
    };
    for (const auto& [element, quoted] : cases) EXPECT_EQ(plat::quote_element(element), quoted) << element;
}

// What a program gets back from Windows' splitting is the value itself: a quote closes only
// after an even run of backslashes.
TEST(CommandLine, QuoteArgumentDoublesTheBackslashesBeforeEveryQuote)
{
    const std::pair<const char*, const char*> cases[] = {
        {"zk_mysql_1", R"("zk_mysql_1")"},
        {"", R"("")"},
        {R"(zk_mysql_x\)", R"("zk_mysql_x\\")"},     // one trailing backslash
        {R"(zk_mysql_x\\)", R"("zk_mysql_x\\\\")"},  // two
        {R"(C:\my dir\)", R"("C:\my dir\\")"},
        {R"(\\srv\share)", R"("\\srv\share")"},  // not before a quote: as they are
        {R"(a"b)", R"("a\"b")"},                 // a quote inside gets its backslash,
        {R"(a\"b)", R"("a\\\"b")"},              // and the run before it is doubled
        {R"(a\\"b\)", R"("a\\\\\"b\\")"},
    };
    for (const auto& [value, quoted] : cases) EXPECT_EQ(plat::quote_argument(value), quoted) << value;
}

TEST(CommandLine, ExecutableThenEachParameterAfterOneBlank)
{
    EXPECT_EQ(plat::build_command_line("C:\\a b\\x.exe", {"-k", "\"svc 1\"", "two words"}),
              "\"C:\\a b\\x.exe\" -k \"svc 1\" \"two words\"");
    EXPECT_EQ(plat::build_command_line("netstat", {}), "netstat");
    EXPECT_EQ(plat::build_command_line("cmd", {"/c", ""}), "cmd /c ");
    // Windows reads a quoted program name up to the next quote: nothing in it is escaped.
    EXPECT_EQ(plat::build_command_line(R"(C:\a b\)", {R"(C:\c d\)"}), R"("C:\a b\" "C:\c d\\")");
}

TEST(Process, StartsTheBuiltCommandLineThroughTheProcessPort)
{
    fakes::FakePorts fake;
    fake.processes.on_start = [](const fakes::StartedProcess&) { return 3u; };

    plat::Process p;
    p.executable = "C:\\Moorvale\\fz server\\FileZilla Server.exe";
    p.parameters = {"/start"};
    p.options = {plat::NoConsole::detached, false};
    EXPECT_EQ(p.execute(), 0u);  // not waited for: no exit code
    p.options.wait_on_exit = true;
    EXPECT_EQ(p.execute(), 3u);

    ASSERT_EQ(fake.processes.started.size(), 2u);
    EXPECT_EQ(fake.processes.started[0].command_line, "\"C:\\Moorvale\\fz server\\FileZilla Server.exe\" /start");
    EXPECT_EQ(fake.processes.started[0].options.no_console, plat::NoConsole::detached);
    EXPECT_TRUE(fake.processes.started[1].options.wait_on_exit);

    fake.processes.fail_next_start(2);
    try {
        p.execute();
        ADD_FAILURE() << "no EProcess";
    } catch (const plat::EProcess& e) {
        EXPECT_STREQ(e.what(), "Failed to execute \"C:\\Moorvale\\fz server\\FileZilla Server.exe\" /start : 2");
    }
}

}  // namespace
