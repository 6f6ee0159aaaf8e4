// The Apache service test, its console command, the "?" information and the About box.
#include "errors.h"
#include "halvorn_fixture.h"
#include "strutils.h"

namespace halvorn_test {
namespace {

// Back-up folder of the stack laid out at C:\Moorvale, the default program folder; tests check
// that it is gone, or kept, after each click.
const std::string back_folder = "C:\\Moorvale\\core\\service_back";

// Each test calls start() itself, because several must remove, lock, link or add files before the
// program reads them.
class ConsoleTest : public HalvornTest {
protected:
    // Only lays out the files; nothing runs yet, so every test decides what the program sees at
    // start-up.
    void SetUp() override { lay_out_stack(); }
};

// Drives the routine directly rather than through the button: zk_init_globals reads the settings,
// then zk_run_apache_service_test builds and starts the console command.
TEST_F(ConsoleTest, TheConsoleCommandLine)
{
    // One scenario: the program path, the text of zk_config.ini (empty meaning no settings) and
    // the exact command line expected.
    struct Case {
        const char* program;
        const char* config_ini;
        const char* line;
    };
    // With no settings the service name is zk_apache plus "_1"; ApacheServiceName and AppNumber=2
    // give "web server (test)_2", so the name is always the setting, "_" and the number; a folder
    // with spaces stays inside the quotes.
    const Case cases[] = {
        {"C:\\Moorvale\\Halvorn.exe", "",
         "C:\\windows\\system32\\cmd.exe /T:B0 /K title \"Apache service test\" && "
         "\"C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe\" -k install -n \"zk_apache_1\" && "
         "\"C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe\" -k uninstall -n \"zk_apache_1\""},
        {"D:\\Web Stacks\\Moor vale\\Halvorn.exe", "",
         "C:\\windows\\system32\\cmd.exe /T:B0 /K title \"Apache service test\" && "
         "\"D:\\Web Stacks\\Moor vale\\core\\apache2\\bin\\httpd_z.exe\" -k install -n \"zk_apache_1\" && "
         "\"D:\\Web Stacks\\Moor vale\\core\\apache2\\bin\\httpd_z.exe\" -k uninstall -n \"zk_apache_1\""},
        {"C:\\Moorvale\\Halvorn.exe", "[SERVICE]\nApacheServiceName=web server (test)\n[APP]\nAppNumber=2",
         "C:\\windows\\system32\\cmd.exe /T:B0 /K title \"Apache service test\" && "
         "\"C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe\" -k install -n \"web server (test)_2\" && "
         "\"C:\\Moorvale\\core\\apache2\\bin\\httpd_z.exe\" -k uninstall -n \"web server (test)_2\""},
        // The interpreter takes backslashes as they stand; the program it starts reads the doubled
        // ones before the closing quote as one.
        {"C:\\Moorvale\\Halvorn.exe", "[APP]\nAppNumber=x\\\\",
         R"(C:\windows\system32\cmd.exe /T:B0 /K title "Apache service test" && )"
         R"("C:\Moorvale\core\apache2\bin\httpd_z.exe" -k install -n "zk_apache_x\\\\" && )"
         R"("C:\Moorvale\core\apache2\bin\httpd_z.exe" -k uninstall -n "zk_apache_x\\\\")"},
    };
    // Each pass clears the started list so index 0 is this pass's process, and rewrites the ini so
    // no setting carries over.
    for (const Case& c : cases) {
        ports.processes.started.clear();
        ports.system.program_path = c.program;
        ports.files.add_file(plat::extract_file_path(c.program) + "home\\zk_config\\zk_config.ini", c.config_ini);
        // Must follow the path and ini setup: the command line is built from the values this call
        // reads.
        sf::zk_init_globals();
        // An empty refusal means these values pass the check the next test exercises, so the
        // routine goes on to start the console.
        EXPECT_EQ(sf::zk_service_test_refusal(), "");
        sf::zk_run_apache_service_test();
        // ASSERT rather than EXPECT, so the reads of element 0 below never run on an empty list.
        ASSERT_EQ(ports.processes.started.size(), 1u);
        EXPECT_EQ(ports.processes.started[0].command_line, c.line);
        // A console of its own, waited for.
        EXPECT_EQ(ports.processes.started[0].options.no_console, plat::NoConsole::no);
        // The handler blocks until the console closes; the restore steps checked in later tests
        // rely on that wait.
        EXPECT_TRUE(ports.processes.started[0].options.wait_on_exit);
    }
}

// A program folder or service name that the interpreter would act on, or that holds a control
// character, must stop the test before any file is read, copied or written.
TEST_F(ConsoleTest, ValuesTheCommandInterpreterWouldActOnAreRefused)
{
    // message_part is the piece of the refusal naming the value and showing it; reason defaults to
    // the special-character wording.
    struct Case {
        std::string program;
        std::string service_name;  // ApacheServiceName in zk_config.ini
        std::string message_part;
        const char* reason = "treats specially (& | < > ^ % \").\r\nNothing has been changed.";
    };
    // Reason used for control characters; the character itself is shown as "?" in the quoted
    // value.
    const char* control = "\r\n\r\nholds a control character.\r\nNothing has been changed.";
    // The NUL case needs the length-taking std::string constructor, or the name would end at
    // "web"; the shown value is always the name followed by "_1".
    const Case cases[] = {
        // The command line would end at the NUL: the console would install "web" and never remove it.
        {"C:\\Moorvale\\Halvorn.exe", std::string("web\0part", 8), "Apache service name\r\n\r\nweb?part_1", control},
        {"C:\\Moorvale\\Halvorn.exe", "web\x1bpart", "web?part_1", control},
        {"C:\\R&D\\Halvorn.exe", "zk_apache",
         "Apache program path\r\n\r\nC:\\R&D\\core\\apache2\\bin\\httpd_z.exe\r\n"},
        {"C:\\100%\\Halvorn.exe", "zk_apache", "C:\\100%\\core"},
        {"C:\\a^b\\Halvorn.exe", "zk_apache", "C:\\a^b\\core"},
        {"C:\\Moorvale\\Halvorn.exe", "web&more", "Apache service name\r\n\r\nweb&more_1\r\n"},
        {"C:\\Moorvale\\Halvorn.exe", "a|b", "a|b_1"},
        {"C:\\Moorvale\\Halvorn.exe", "a<b", "a<b_1"},
        {"C:\\Moorvale\\Halvorn.exe", "a>b", "a>b_1"},
        {"C:\\Moorvale\\Halvorn.exe", "a^b", "a^b_1"},
        {"C:\\Moorvale\\Halvorn.exe", "%PATH%", "%PATH%_1"},
        {"C:\\Moorvale\\Halvorn.exe", "a\"b", "a\"b_1"},
    };
    // Each pass rebuilds the stack at the case's folder and clears events and started processes,
    // so boxes() and the checks see only this click.
    for (const Case& c : cases) {
        ports.processes.started.clear();
        ui.events.clear();
        ports.system.program_path = c.program;
        const std::string stack = plat::extract_file_path(c.program);
        ports.files.add_file(stack + "home\\zk_config\\zk_config.ini",
                             "[SERVICE]\nApacheServiceName=" + c.service_name + "\n");
        // All twelve configuration files exist, so a missing file cannot be the reason the test
        // stops.
        for (std::size_t i = 0; i < config_names.size(); ++i)
            ports.files.add_file(stack + config_names[i], stack_text(i));
        start();
        // Snapshot taken after start-up, so whatever start-up writes is not counted as a change
        // made by the click.
        const auto files = snapshot();
        // From here the click must log no file operation at all, not even a read.
        ports.files.log.clear();
        Main->Btn_apache_service_test->click();
        // Exactly one box: the refusal comes before the "All required configuration files exist."
        // message.
        ASSERT_EQ(boxes().size(), 1u) << c.program << " " << c.service_name;
        const std::string text = boxes()[0];
        // rfind with position 0 is a starts-with test.
        EXPECT_EQ(text.rfind("The Apache service test cannot run: the ", 0), 0u) << text;
        EXPECT_NE(text.find(c.message_part), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_TRUE(ports.processes.started.empty());
        EXPECT_EQ(snapshot(), files);
        // The refusal also comes before the back-up folder is made.
        EXPECT_FALSE(ports.files.dir_exists(stack + "core\\service_back"));
        EXPECT_TRUE(ports.files.log.empty()) << ::testing::PrintToString(ports.files.log);

        // The routine itself never starts such a command either.
        sf::zk_run_apache_service_test();
        EXPECT_TRUE(ports.processes.started.empty());
    }
}

// The missing-file message lists each absent path between blank lines; the program must keep
// running, with nothing written and no console started.
TEST_F(ConsoleTest, MissingFilesEndTheTestAfterTheirMessage)
{
    ports.files.remove(config(0));
    start();
    const auto files = snapshot();
    Main->Btn_apache_service_test->click();
    EXPECT_EQ(boxes(), std::vector<std::string>{"The following configuration files were not found:\r\n\r\n" +
                                                config(0) + "\r\n\r\nPlease resolve this issue and try again.\r\n"});
    EXPECT_EQ(snapshot(), files);
    EXPECT_TRUE(ports.processes.started.empty());
    EXPECT_FALSE(app.terminated());
}

// With the whole Apache folder gone the button is still enabled at start-up; the click ends at the
// missing-file message, not a refusal.
TEST_F(ConsoleTest, WithTheApacheFolderMissingTheTestStopsAtTheMissingFiles)
{
    ports.files.remove(at("core\\apache2"));
    start();
    EXPECT_TRUE(Main->Btn_apache_service_test->enabled());
    Main->Btn_apache_service_test->click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("The following configuration files were not found:", 0), 0u);
    EXPECT_TRUE(ports.processes.started.empty());
}

// A locked config(3) cannot be copied: the copy check reports back(3) missing, the new folder is
// deleted, and every configuration file still holds its original text, so no rewrite has happened.
TEST_F(ConsoleTest, ABackUpThatFailsDeletesTheNewFolder)
{
    ports.files.set_fault(config(3), fakes::Fault::locked);
    start();
    Main->Btn_apache_service_test->click();
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "All required configuration files exist.",
                           "The following back-up files were not found:\r\n\r\n" + back(3) +
                               "\r\n\r\nPlease resolve this issue and try again.\r\n",
                           "Back-up folder \"service_back\" will now be deleted.",
                       }));
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
    // 12 is the number of entries in config_names.
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i));
    EXPECT_TRUE(ports.processes.started.empty());
}

// The folder appears after start-up, so the button is still enabled; with two boxes and no
// deletion message, the folder and back(0) are kept.
TEST_F(ConsoleTest, ABackUpFolderThatWasThereBeforeIsNeverDeleted)
{
    start();
    // It comes into being after the last refresh, incomplete, and its missing copy cannot be made.
    ports.files.add_file(back(0), "the only stack form");
    ports.files.set_fault(config(3), fakes::Fault::locked);
    Main->Btn_apache_service_test->click();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0], "All required configuration files exist.");
    EXPECT_EQ(boxes()[1].rfind("The following back-up files were not found:\r\n\r\n" + back(3) + "\r\n", 0), 0u);
    EXPECT_EQ(ports.files.bytes(back(0)), "the only stack form");
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i));
    EXPECT_TRUE(ports.processes.started.empty());
}

// Runs twice: a linked back-up folder first, then a configuration file replaced by a link; in
// both, the targets under C:\Elsewhere must be untouched.
TEST_F(ConsoleTest, ALinkInPlaceOfTheBackUpFolderOrAFileIsRefused)
{
    ports.files.add_file("C:\\Elsewhere\\folder\\keep.txt", "not the stack's");
    ports.files.add_file("C:\\Elsewhere\\target.conf", "not the stack's");
    for (const bool folder : {true, false}) {
        ui.events.clear();
        if (folder) {
            ports.files.add_link(back_folder, "C:\\Elsewhere\\folder", true);
        } else {
            ports.files.remove(config(2));
            ports.files.add_link(config(2), "C:\\Elsewhere\\target.conf", false);
        }
        start();
        // A linked folder disables the button as any back-up folder does; it may come after the
        // last refresh.
        EXPECT_EQ(Main->Btn_apache_service_test->enabled(), !folder);
        // Forced on so the click reaches the link check even when the linked folder disabled the
        // button.
        Main->Btn_apache_service_test->set_enabled(true);
        const auto before = snapshot();
        Main->Btn_apache_service_test->click();
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].find((folder ? back_folder : config(2)) + "\r\n\r\nis a link to another place"),
                  std::string::npos)
            << boxes()[0];
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(ports.files.list("C:\\Elsewhere\\folder"),
                  std::vector<std::string>{"C:\\Elsewhere\\folder\\keep.txt"});
        EXPECT_EQ(ports.files.bytes("C:\\Elsewhere\\target.conf"), "not the stack's");
        EXPECT_TRUE(ports.processes.started.empty());
        // Removes the folder link so the second pass meets only the file link.
        if (folder) ports.files.remove(back_folder);
    }
}

// on_start runs while the fake console is open, so it sees the files as they are mid-test.
TEST_F(ConsoleTest, TheFullRoad)
{
    start();
    const auto files = snapshot();
    bool rewritten_while_open = true;
    ports.processes.on_start = [&](const fakes::StartedProcess&) {
        // The console is open: the files hold absolute values, the copies lie in the folder.
        for (std::size_t i = 0; i < 12; ++i) {
            // While the console is open, none of the twelve files may still hold "${", and each
            // back-up copy must match the stack's original text.
            rewritten_while_open &= ports.files.bytes(config(i)).value().find("${") == std::string::npos;
            rewritten_while_open &= ports.files.bytes(back(i)) == stack_text(i);
        }
        // Three boxes come before the console: both existence checks and the rewrite notice.
        EXPECT_EQ(boxes().size(), 3u);
        // The exit code 1 does not stop the restore: five boxes still follow.
        return 1u;  // the install failed in the console: the test goes on all the same
    };
    Main->Btn_apache_service_test->click();
    EXPECT_TRUE(rewritten_while_open);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "All required configuration files exist.",
                           "All required backed-up configuration files exist.",
                           "Original configuration updated.\r\nVariables replaced with absolute paths.",
                           "If any errors were reported, fix them.\r\nOtherwise, the service will not run.",
                           "Restored back-up files.\r\nRemoved back-up files and folder.",
                       }));
    EXPECT_EQ(ports.processes.started.size(), 1u);
    EXPECT_EQ(snapshot(), files);  // every file back byte for byte, the folder gone
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
    EXPECT_TRUE(Main->Btn_apache_service_test->enabled());  // the handler redraws nothing
}

// A click queued while the console is open is delivered after the handler returns; only one
// process is ever started and no back-up folder is left.
TEST_F(ConsoleTest, AClickMadeWhileTheConsoleIsOpenIsNotActedOnAfterwards)
{
    start();
    ports.processes.on_start = [this](const fakes::StartedProcess&) {
        // Queues the click only on the first start, so a second run could not queue another.
        if (ports.processes.started.size() == 1) {
            ui.pending_input.push_back([] { Main->Btn_apache_service_test->click(); });
        }
        return 0u;
    };
    Main->Btn_apache_service_test->click();
    ui.deliver_pending_input();  // the message loop, once the handler has returned
    EXPECT_EQ(ports.processes.started.size(), 1u);
    EXPECT_FALSE(ports.files.dir_exists(back_folder));
}

// Making config(6) read-only mid-run makes its restore fail; the last box lists it, and its
// back-up copy keeps the original text.
TEST_F(ConsoleTest, ARestoreThatKeepsTheFolderIsNotReportedAsDone)
{
    start();
    ports.processes.on_start = [&](const fakes::StartedProcess&) {
        ports.files.set_fault(config(6), fakes::Fault::read_only);
        return 0u;
    };
    Main->Btn_apache_service_test->click();
    ASSERT_EQ(boxes().size(), 5u);
    EXPECT_EQ(boxes()[3], "If any errors were reported, fix them.\r\nOtherwise, the service will not run.");
    EXPECT_EQ(
        boxes()[4].rfind("The following configuration files could not be restored:\r\n\r\n" + config(6) + "\r\n", 0),
        0u);
    EXPECT_EQ(ports.files.bytes(back(6)), stack_text(6));
}

// A locked file placed in the folder keeps it from being removed: the twelve files are still
// restored, the back-up copies are deleted, and only held.log remains.
TEST_F(ConsoleTest, AFolderThatCannotBeRemovedIsNotReportedAsRemoved)
{
    start();
    ports.processes.on_start = [&](const fakes::StartedProcess&) {
        // Another program puts a file into the folder and holds it.
        ports.files.add_file(back_folder + "\\held.log", "x");
        ports.files.set_fault(back_folder + "\\held.log", fakes::Fault::locked);
        return 0u;
    };
    Main->Btn_apache_service_test->click();
    ASSERT_EQ(boxes().size(), 5u);
    EXPECT_EQ(boxes()[4],
              "Restored back-up files.\r\nThe back-up folder C:\\Moorvale\\core\\service_back could not "
              "be removed: another program may be using a file in it.");
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(ports.files.bytes(config(i)), stack_text(i)) << i;
    EXPECT_EQ(ports.files.list(back_folder), std::vector<std::string>{back_folder + "\\held.log"});
}

// The locked zk_user.ini leaves config_file_list empty, yet the click must still end with the
// folder removed and every file as before.
TEST_F(ConsoleTest, AfterAStartUpWithoutFileListsTheTestLeavesNoFolderBehind)
{
    // A locked zk_user.ini stops the start-up before the lists (the person answers OK).
    write_ini("home\\zk_config\\zk_user.ini", "[USER]\n");
    ports.files.set_fault(at("home\\zk_config\\zk_user.ini"), fakes::Fault::locked);
    start();
    ASSERT_EQ(exception_texts().size(), 1u);
    ASSERT_TRUE(sf::config_file_list.empty());
    const auto files = snapshot();
    Main->Btn_apache_service_test->click();
    EXPECT_EQ(boxes().back(), "Restored back-up files.\r\nRemoved back-up files and folder.");
    EXPECT_FALSE(ports.files.dir_exists(back_folder)) << "it would keep the test button disabled for good";
    EXPECT_EQ(snapshot(), files);
}

// The console start fails, and dispatch reports the exception: the three earlier boxes were shown,
// the files stay rewritten and the folder stays.
TEST_F(ConsoleTest, AConsoleThatCannotBeStartedLeavesTheFilesRewrittenAndTheFolder)
{
    start();
    ports.processes.fail_next_start(2);
    app.dispatch([] { Main->Btn_apache_service_test->click(); });
    ASSERT_EQ(exception_texts().size(), 1u);
    EXPECT_EQ(exception_texts()[0].rfind("Failed to execute C:\\windows\\system32\\cmd.exe /T:B0 /K ", 0), 0u);
    EXPECT_EQ(boxes().size(), 3u);
    EXPECT_TRUE(ports.files.dir_exists(back_folder));
    EXPECT_EQ(ports.files.bytes(config(0)).value().find("${"), std::string::npos);
}

// With a back-up folder present the test button is disabled, but Button2 still shows the
// information text and changes no file.
TEST_F(ConsoleTest, TheInformationDialog)
{
    ports.files.add_dir(back_folder);
    start();
    ASSERT_FALSE(Main->Btn_apache_service_test->enabled());
    const auto files = snapshot();
    Main->Button2->click();
    const auto dialogs = ui.texts(fakes::UiEvent::message_dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    const std::vector<std::string> lines = {
        "Errors in Apache configuration files will prevent Apache running as a service.",
        "",
        "Apache service test performs the following:",
        "1) Check configuration files exist",
        "2) Create back-up folder and copy files",
        "3) Check all back-up files exist",
        "4) Replace variables with absolute paths",
        "5) Open a command window",
        "6) Install Apache service",
        "7) Performs Apache configuration test",
        "8) Uninstall Apache service (close window when done)",
        "9) Restore original files from back-up",
        "10) Delete back-up files and folder",
        "",
        "Closing above command window returns to the Brackwell Service utility.",
        "",
        "If any errors were reported, you must fix them before the service ",
        "can be installed and started from the Brackwell Service utility.",
    };
    std::vector<std::string> shown;
    std::string rest = dialogs[0];
    // Each CRLF found ends one line, which is then erased from rest; whatever follows the last
    // CRLF is left in rest.
    for (std::size_t at = rest.find("\r\n"); at != std::string::npos; at = rest.find("\r\n")) {
        shown.push_back(rest.substr(0, at));
        rest.erase(0, at + 2);
    }
    EXPECT_EQ(shown, lines);
    EXPECT_EQ(rest, "");  // the last line ends in CRLF too
    const fakes::UiEvent& event = ui.events.back();
    EXPECT_EQ(event.caption, "Apache service test information");
    EXPECT_EQ(event.type, plat::DlgType::custom);
    EXPECT_EQ(snapshot(), files);
}

// The About box is hidden until shown, never appears in the taskbar, and shows the same two labels
// on each of two clicks.
TEST_F(ConsoleTest, TheAboutBoxShowsTheSameTextsEachTime)
{
    start();
    EXPECT_EQ(About->caption(), "About");
    EXPECT_FALSE(About->visible());
    EXPECT_EQ(About->show_in_taskbar(), plat::ShowInTaskBar::never);
    const std::string label1 = About->Label1->caption();
    EXPECT_EQ(label1, "Kestrane Tessaline \r\nHalvorn 2.5.1");
    const std::string label2 = About->Label2->caption();
    std::vector<std::string> lines;
    for (std::size_t from = 0, at; (at = label2.find("\r\n", from)) != std::string::npos; from = at + 2) {
        lines.push_back(label2.substr(from, at - from));
    }
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_NE(lines[0].find("Halvorn"), std::string::npos);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "People / developers who have contributed to Brackwell:");
    for (std::size_t i = 3; i < 9; ++i) {
        EXPECT_EQ(lines[i].rfind("- ", 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].back(), ')') << lines[i];
        EXPECT_NE(lines[i].find(" ("), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(label2.size(), label2.rfind("\r\n") + 2);

    const std::string apache_caption = Main->GB_apache->caption();
    int shown = 0;
    // Each modal show is counted and checked, then closed at once, so each click returns with the
    // box hidden again.
    ui.on_show_modal = [&](plat::Form& form) {
        ++shown;
        EXPECT_EQ(&form, About);
        EXPECT_TRUE(About->visible());
        EXPECT_EQ(About->Label1->caption(), label1);
        EXPECT_EQ(About->Label2->caption(), label2);
        form.close();
    };
    Main->Button1->click();
    Main->Button1->click();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(About->visible());
    // Showing the box leaves the main form's Apache group caption as it was and shows no message
    // box.
    EXPECT_EQ(Main->GB_apache->caption(), apache_caption);
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace halvorn_test
