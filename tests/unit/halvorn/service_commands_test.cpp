// The eight service commands: their command lines, the confirmation poll on the virtual clock,
// the failure texts and the exceptions that pass through them.
#include "errors.h"
#include "halvorn_fixture.h"

namespace halvorn_test {
namespace {

// Drives each of the eight service routines through a table that gives each its command line,
// pause, failure text and refusal text, with fake process, service and clock ports standing in for
// the system. Each parameterised test first calls prepare to put the service in the state opposite
// to the one its command waits for, optionally making the awaited state appear after n checks. It
// then runs the routine and compares the started command lines, the check count, the recorded
// sleeps and the message boxes. The fixed tests cover blanks and trailing backslashes on command
// lines, characters outside the ANSI code page, a failing running query and the use of sc.exe for
// the MySQL start and stop.
struct Command {
    const char* name;
    void (*routine)();
    const char* service;
    bool awaits_existence;  // install and remove poll zk_service_installed, the others the running state
    bool awaited;           // the state the command waits for: installed / running (true) or not
    // Expected text exactly as handed to the process port under the fixture's default root and
    // AppNumber 1; ValuesEndingInBackslashes rewrites its _1" ending and its default option file
    // path.
    const char* command_line;
    // Sleep taken before the first check; only the Apache start has one (2000 ms), and
    // expected_sleeps puts it ahead of the one-second sleeps.
    std::uint32_t pause_ms;
    const char* failure_text;
    const char* refused_text;  // the start of its refusal
};

// One row per routine; INSTANTIATE_TEST_SUITE_P below runs every test once per row, and the
// backslash test walks the rows again.
const Command commands[] = {
    {"install apache", sf::zk_install_apache_service, "zk_apache_1", true, true,
     "C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe -k install -n \"zk_apache_1\"", 0,
     "Failed to Install Apache as a service", "The Apache service cannot be installed"},
    {"uninstall apache", sf::zk_uninstall_apache_service, "zk_apache_1", true, false,
     "C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe -k uninstall -n \"zk_apache_1\"", 0,
     "Failed to Uninstall Apache service", "The Apache service cannot be removed"},
    {"start apache", sf::zk_start_apache_service, "zk_apache_1", false, true,
     "C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe -k start -n \"zk_apache_1\"", 2000,
     "Failed to start Apache service", "The Apache service cannot be started"},
    {"stop apache", sf::zk_stop_apache_service, "zk_apache_1", false, false,
     "C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe -k stop -n \"zk_apache_1\"", 0, "Failed to stop Apache service",
     "The Apache service cannot be stopped"},
    {"install mysql", sf::zk_install_mysql_service, "zk_mysql_1", true, true,
     "C:\\Moorvale\\core\\mysql\\bin\\mysqld_z.exe --install \"zk_mysql_1\" "
     "--defaults-file=\"C:\\Moorvale\\core\\mysql\\my.ini\"",
     0, " Failed to Install MYSQL as a service", "The MySQL service cannot be installed"},
    {"uninstall mysql", sf::zk_uninstall_mysql_service, "zk_mysql_1", true, false,
     "C:\\Moorvale\\core\\mysql\\bin\\mysqld_z.exe --remove \"zk_mysql_1\"", 0, "Failed to Uninstall MySQL service",
     "The MySQL service cannot be removed"},
    {"start mysql", sf::zk_start_mysql_service, "zk_mysql_1", false, true,
     "C:\\windows\\system32\\sc.exe start \"zk_mysql_1\"", 0, "Failed to start MySQL service",
     "The MySQL service cannot be started"},
    {"stop mysql", sf::zk_stop_mysql_service, "zk_mysql_1", false, false,
     "C:\\windows\\system32\\sc.exe stop \"zk_mysql_1\"", 0, "Failed to stop MySQL service",
     "The MySQL service cannot be stopped"},
};

class CommandTest : public HalvornTest, public ::testing::WithParamInterface<Command> {
protected:
    // Reloads the globals from the fixture's files before each parameter, so each routine sees the
    // default service names and paths.
    void SetUp() override { sf::zk_init_globals(); }

    // The service in the state opposite to the awaited one; `reach` makes the awaited state
    // hold right after the n-th check (0: it holds from the start).
    void prepare(const Command& c, int reach)
    {
        // Translates "the awaited state holds" into the fake's service entry. For install
        // (existence, awaited true) set(false) removes the service and set(true) adds it stopped;
        // for stop (running, awaited false) set(false) adds it running and set(true) adds it
        // stopped.
        auto set = [this, c](bool awaited) {
            const bool exists = c.awaits_existence ? awaited == c.awaited : true;
            const bool running = c.awaits_existence ? false : awaited == c.awaited;
            if (exists) {
                ports.services.add(c.service, running);
            } else {
                ports.services.remove(c.service);
            }
        };
        set(reach == 0);
        // The fake runs the callback once the n-th check has been answered, so with reach 60 the
        // 61st check is the first to see the awaited state.
        if (reach > 0) ports.services.after_checks(c.service, reach, [set] { set(true); });
    }

    // Sleeps the routine should record: pause_ms first when nonzero, then one 1000 ms sleep per
    // check that did not see the state; start apache with 60 gives 2000 followed by sixty 1000s.
    std::vector<std::uint32_t> expected_sleeps(const Command& c, int sleeps_of_a_second) const
    {
        std::vector<std::uint32_t> sleeps;
        if (c.pause_ms) sleeps.push_back(c.pause_ms);
        sleeps.insert(sleeps.end(), sleeps_of_a_second, 1000u);
        return sleeps;
    }
};

TEST_P(CommandTest, StartsItsProgramOnceWithoutConsoleOrWait)
{
    const Command& c = GetParam();
    // Reach 0 lets the poll end at its first check, so only the launch itself is under test here.
    prepare(c, 0);
    c.routine();
    ASSERT_EQ(ports.processes.started.size(), 1u);
    EXPECT_EQ(ports.processes.started[0].command_line, c.command_line);
    EXPECT_EQ(ports.processes.started[0].options.no_console, plat::NoConsole::no_window);
    EXPECT_FALSE(ports.processes.started[0].options.wait_on_exit);
}

TEST_P(CommandTest, AStateAlreadyReachedEndsAtTheFirstCheck)
{
    const Command& c = GetParam();
    prepare(c, 0);
    c.routine();
    EXPECT_EQ(ports.services.checks(c.service), 1);
    // One check and no one-second sleep: the poll checks before it sleeps, so a state already held
    // costs only pause_ms.
    EXPECT_EQ(ports.clock.sleeps, expected_sleeps(c, 0));
    EXPECT_TRUE(boxes().empty());
}

TEST_P(CommandTest, TheStateReachedAtThe61stCheckIsSuccess)
{
    const Command& c = GetParam();
    prepare(c, 60);
    c.routine();
    EXPECT_EQ(ports.services.checks(c.service), 61);
    // 61 checks but only 60 one-second sleeps: a sleep follows each check that misses the state,
    // and the 61st check sees it.
    EXPECT_EQ(ports.clock.sleeps, expected_sleeps(c, 60));
    EXPECT_TRUE(boxes().empty());
}

TEST_P(CommandTest, NeverReachedShowsTheFailureTextAfter61ChecksAnd61Sleeps)
{
    const Command& c = GetParam();
    prepare(c, 61);  // too late: after the last check
    c.routine();
    EXPECT_EQ(ports.services.checks(c.service), 61);
    // With the state never reached, each of the 61 checks is followed by a sleep, the last one
    // included, before the failure box appears.
    EXPECT_EQ(ports.clock.sleeps, expected_sleeps(c, 61));
    EXPECT_EQ(boxes(), std::vector<std::string>{c.failure_text});
    EXPECT_EQ(ports.processes.started.size(), 1u);  // never a second attempt
}

TEST_P(CommandTest, AProgramThatCannotBeStartedRaisesWithoutAnyCheck)
{
    const Command& c = GetParam();
    prepare(c, 0);
    // The next launch fails with code 2, which the routine carries after the command line in the
    // EProcess text; nothing is polled or slept afterwards.
    ports.processes.fail_next_start(2);
    try {
        c.routine();
        FAIL() << "no exception";
    } catch (const plat::EProcess& e) {
        EXPECT_EQ(std::string(e.what()), std::string("Failed to execute ") + c.command_line + " : 2");
    }
    EXPECT_EQ(ports.services.checks(c.service), 0);
    EXPECT_TRUE(ports.clock.sleeps.empty());
    EXPECT_TRUE(boxes().empty());
}

TEST_P(CommandTest, AQuoteOrAControlCharacterInAValueOnItsCommandLineRunsNothing)
{
    const Command& c = GetParam();
    // Decides which values stand on this command's line: the Apache name on the four Apache lines,
    // the MySQL name on the four MySQL lines, the option file only on the MySQL install line.
    const bool apache = std::string(c.name).find("apache") != std::string::npos;
    const bool mysql_install = std::string(c.name) == "install mysql";
    struct Bad {
        std::string ini;  // zk_config.ini
        const char* what;
        std::string shown;
        bool on_line;  // the value stands on this command's line
    };
    // Two values hold a double quote that would end the quoting early and two a control character,
    // shown as ? in the refusal; the second entry takes an explicit length of 37 (10 + 18 + 3 + 1
    // + 4 + 1) so the embedded NUL and the rest of its line reach the file.
    const Bad bads[] = {
        {"[SERVICE]\nApacheServiceName=x\" -k uninstall -n \"victim\n", "Apache service name",
         "x\" -k uninstall -n \"victim_1", apache},
        {std::string("[SERVICE]\nApacheServiceName=web\0part\n", 37), "Apache service name", "web?part_1", apache},
        {"[SERVICE]\nMySQLServiceName=db\" --remove \"victim\n", "MySQL service name", "db\" --remove \"victim_1",
         !apache},
        {"[SERVICE]\nMySQLServiceName=db\tname\n", "MySQL service name", "db?name_1", !apache},
        {"[MYSQL]\ndefaults-file=C:\\my.ini\" --init-file=\"C:\\x.sql\n", "MySQL option file",
         "C:\\my.ini\" --init-file=\"C:\\x.sql", mysql_install},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.ini);
        // Each entry starts from cleared event and process logs and reloads the globals from its
        // own ini file.
        ui.events.clear();
        ports.processes.started.clear();
        write_ini("home\\zk_config\\zk_config.ini", bad.ini);
        sf::zk_init_globals();
        // A bad value that is not on this command's line must not stop it: the command runs once
        // and shows no box.
        if (!bad.on_line) {
            prepare(c, 0);
            c.routine();
            EXPECT_EQ(ports.processes.started.size(), 1u);
            EXPECT_TRUE(boxes().empty());
            continue;
        }
        // The check count taken before the call must not move, proving that a refused command
        // neither launches nor polls.
        const int checks = ports.services.checks(c.service);
        c.routine();
        EXPECT_TRUE(ports.processes.started.empty());
        EXPECT_EQ(ports.services.checks(c.service), checks) << "no wait either";
        EXPECT_EQ(boxes(),
                  std::vector<std::string>{std::string(c.refused_text) + ": the " + bad.what + "\r\n\r\n" + bad.shown +
                                           "\r\n\r\nholds a double quote or a control character.\r\n"
                                           "Nothing has been changed."});
    }
}

// Each parameter's test name comes from the row name with blanks turned to underscores, e.g.
// start_apache.
INSTANTIATE_TEST_SUITE_P(Commands, CommandTest, ::testing::ValuesIn(commands), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (ch == ' ') ch = '_';
    }
    return name;
});

using CommandLineTest = HalvornTest;

TEST_F(CommandLineTest, BlanksInTheStackPathAndTheServiceName)
{
    // A stack root with a blank makes the httpd and mysqld program paths quoted as a whole, while
    // sc.exe, taken from system_dir, stays unquoted.
    ports.system.program_path = "D:\\My Stack\\Halvorn.exe";
    ports.system.system_dir = "C:\\Windows\\System32";
    ports.files.add_file("D:\\My Stack\\home\\zk_config\\zk_config.ini",
                         "[SERVICE]\nApacheServiceName=web server\nMySQLServiceName=data base\n");
    // A second program file in the MySQL bin folder; the install line names it in place of
    // mysqld_z.exe.
    ports.files.add_file("D:\\My Stack\\core\\mysql\\bin\\mysqld_maria.exe", "MZ");
    sf::zk_init_globals();
    // Service names keep their blanks inside the quotes and still get the _1 suffix.
    ports.services.add("web server_1", true);
    ports.services.add("data base_1", true);
    sf::zk_install_apache_service();
    sf::zk_stop_mysql_service();
    ports.services.set_running("data base_1", false);
    sf::zk_install_mysql_service();
    EXPECT_EQ(command_lines(), (std::vector<std::string>{
                                   "\"D:\\My Stack\\core\\apache2\\bin\\httpd_z.exe\" -k install -n \"web server_1\"",
                                   "C:\\Windows\\System32\\sc.exe stop \"data base_1\"",
                                   "\"D:\\My Stack\\core\\mysql\\bin\\mysqld_maria.exe\" --install \"data base_1\" "
                                   "--defaults-file=\"D:\\My Stack\\core\\mysql\\my.ini\"",
                               }));
}

// A value that ends in backslashes must not escape the quote that closes it: the rest of the
// line would reach the elevated program as arguments of their own.
TEST_F(CommandLineTest, ValuesEndingInBackslashesStayOneArgumentEach)
{
    write_ini("home\\zk_config\\zk_config.ini",
              "[APP]\nAppNumber=x\\\n[MYSQL]\ndefaults-file=C:\\my.ini --remove zk_victim_1\n");
    sf::zk_init_globals();
    // Present from the start, so the install's wait ends at its first check.
    ports.services.add("zk_mysql_x\\");
    sf::zk_install_mysql_service();
    // The trailing backslash is doubled before the closing quote, so it stays literal and the
    // quote still closes the argument; the option file value stays inside one pair of quotes.
    EXPECT_EQ(command_lines(),
              std::vector<std::string>{R"(C:\Moorvale\core\mysql\bin\mysqld_z.exe --install )"
                                       R"("zk_mysql_x\\" --defaults-file="C:\my.ini --remove zk_victim_1")"});

    // Every command, with one and with two backslashes at the end of the name and of the option file.
    struct Case {
        const char* app_number;
        const char* defaults_file;
        const char* name_end;  // how the names end on the line
        const char* file_end;  // how the option file ends on the line
    };
    // One trailing backslash becomes two on the line and two become four; the option file, holding
    // a blank, ends in the same doubled form.
    const Case cases[] = {
        {R"(x\)", R"(C:\my dir\)", R"(_x\\")", R"(C:\my dir\\")"},
        {R"(x\\)", R"(C:\my dir\\)", R"(_x\\\\")", R"(C:\my dir\\\\")"},
    };
    for (const Case& k : cases) {
        write_ini("home\\zk_config\\zk_config.ini", std::string("[APP]\nAppNumber=") + k.app_number +
                                                        "\n[MYSQL]\ndefaults-file=" + k.defaults_file + "\n");
        sf::zk_init_globals();
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(c.name) + " " + k.app_number);
            ports.processes.started.clear();
            // The launch fails after the line is recorded, so each routine throws before polling
            // and leaves exactly one process entry.
            ports.processes.fail_next_start();  // only its command line is of interest here
            EXPECT_THROW(c.routine(), plat::EProcess);
            ASSERT_EQ(command_lines().size(), 1u);
            std::string expected = c.command_line;
            // Swaps the expected _1 and closing quote for the case's ending; the default option
            // file path appears only on the MySQL install line, so the second replace changes that
            // row alone.
            expected.replace(expected.find("_1\""), 3, k.name_end);
            const std::string default_file = R"(C:\Moorvale\core\mysql\my.ini")";
            const auto file = expected.find(default_file);
            if (file != std::string::npos) expected.replace(file, default_file.size(), k.file_end);
            EXPECT_EQ(command_lines()[0], expected);
        }
    }
}

// The MySQL program reads its command line in the system's ANSI code page, where Windows hands
// it a look-alike for a character the code page lacks: a full-width quote or reverse solidus
// would become the quote or backslash that the quoting was meant to hold off, an ideographic
// space a blank that splits the program path. Such a value refuses the two commands that run
// the MySQL program; sc.exe reads its command line whole and runs.
TEST_F(CommandLineTest, ACharacterTheCodePageLacksRefusesTheMySqlProgramsCommands)
{
    struct Case {
        const char* folder;  // the stack's root
        const char* ini;     // zk_config.ini
        const char* what;
        const char* value;  // as the refusal shows it
    };
    // Each case puts a character outside the code page into one value: the service name directly,
    // the service name through AppNumber, the option file, or the stack's root and so the MySQL
    // program path.
    const Case cases[] = {
        {"C:\\Moorvale", "[SERVICE]\nMySQLServiceName=db\xEF\xBC\x82 --remove \xEF\xBC\x82victim\n",
         "MySQL service name", "db\xEF\xBC\x82 --remove \xEF\xBC\x82victim_1"},
        {"C:\\Moorvale", "[APP]\nAppNumber=x\xEF\xBC\xBC\n[MYSQL]\ndefaults-file=C:\\my.ini --remove victim\n",
         "MySQL service name", "zk_mysql_x\xEF\xBC\xBC"},
        {"C:\\Moorvale", "[MYSQL]\ndefaults-file=C:\\my\xCA\xBA.ini\n", "MySQL option file", "C:\\my\xCA\xBA.ini"},
        {"C:\\Web\xE3\x80\x80Stack", "", "MySQL program path",
         "C:\\Web\xE3\x80\x80Stack\\core\\mysql\\bin\\mysqld_z.exe"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ini);
        // Each case sets its own root and ini before reloading, so the service name is read back
        // from mysql_service_name rather than spelled here.
        ports.system.program_path = std::string(k.folder) + "\\Halvorn.exe";
        ports.files.add_file(std::string(k.folder) + "\\home\\zk_config\\zk_config.ini", k.ini);
        sf::zk_init_globals();
        const std::string service = sf::mysql_service_name;
        // The service exists and is stopped, so a command that got past the character check would
        // launch.
        ports.services.add(service, false);
        const std::pair<void (*)(), const char*> refused[] = {{sf::zk_install_mysql_service, "installed"},
                                                              {sf::zk_uninstall_mysql_service, "removed"}};
        for (const auto& [routine, done] : refused) {
            // The option file stands on the install's command line only.
            if (std::string(k.what) == "MySQL option file" && routine == sf::zk_uninstall_mysql_service) continue;
            ui.events.clear();
            ports.processes.started.clear();
            routine();
            EXPECT_TRUE(ports.processes.started.empty()) << done;
            EXPECT_EQ(boxes(), std::vector<std::string>{std::string("The MySQL service cannot be ") + done + ": the " +
                                                        k.what + "\r\n\r\n" + k.value +
                                                        "\r\n\r\nholds a character that the system's code page "
                                                        "does not have, so the MySQL program would not read it as "
                                                        "written.\r\nNothing has been changed."});
        }
        ui.events.clear();
        ports.processes.started.clear();
        // The sc.exe start carries the same service name on its line and still launches once.
        sf::zk_start_mysql_service();
        EXPECT_EQ(ports.processes.started.size(), 1u) << "sc.exe reads its command line whole";
    }

    // A character of the code page is no reason to refuse.
    ports.system.program_path = "C:\\M\xC3\xBCller\\Halvorn.exe";
    ports.files.add_file("C:\\M\xC3\xBCller\\home\\zk_config\\zk_config.ini",
                         "[SERVICE]\nMySQLServiceName=d\xC3\xA9p\xC3\xB4t\n");
    sf::zk_init_globals();
    ports.services.add(sf::mysql_service_name, false);
    ui.events.clear();
    ports.processes.started.clear();
    // Here the root and the service name hold only characters of the code page, so the install
    // launches and shows no box.
    sf::zk_install_mysql_service();
    EXPECT_EQ(ports.processes.started.size(), 1u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CommandLineTest, ARunningQueryThatFailsPassesThroughWithoutTheFailureText)
{
    sf::zk_init_globals();
    ports.services.add("zk_apache_1");
    // The fake refuses the running query after the third check, so the fourth check raises
    // EOSError with code 1060 and the start passes it on without its failure box; the sleeps show
    // the 2000 ms pause and one second after each of the first three checks.
    ports.services.after_checks("zk_apache_1", 3, [this] { ports.services.fail_running_query("zk_apache_1", 1060); });
    EXPECT_THROW(sf::zk_start_apache_service(), plat::EOSError);
    EXPECT_EQ(ports.services.checks("zk_apache_1"), 4);
    EXPECT_EQ(ports.clock.sleeps, (std::vector<std::uint32_t>{2000, 1000, 1000, 1000}));
    EXPECT_TRUE(boxes().empty());

    // No service of that name at all: the stop raises at its first check.
    ports.services.remove("zk_mysql_1");
    EXPECT_THROW(sf::zk_stop_mysql_service(), plat::EOSError);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CommandLineTest, TheMySqlStartAndStopRunScWhateverTheProgramIsCalled)
{
    // A differently named program in the MySQL bin folder; every recorded start and stop line must
    // still begin with the sc.exe path.
    ports.files.add_file(at("core\\mysql\\bin\\mysqld_mariadb.exe"), "MZ");
    sf::zk_init_globals();
    ports.services.add("zk_mysql_1", false);
    sf::zk_stop_mysql_service();
    ports.services.set_running("zk_mysql_1", true);
    sf::zk_start_mysql_service();
    for (const auto& line : command_lines()) EXPECT_EQ(line.rfind("C:\\windows\\system32\\sc.exe ", 0), 0u) << line;
}

}  // namespace
}  // namespace halvorn_test
