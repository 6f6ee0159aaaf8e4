// The fake service manager's own logic: counting checks per name and running the changes a test
// schedules after them, and the failures it raises on demand.
#include <gtest/gtest.h>

#include "errors.h"
#include "fake_service_manager.h"

namespace {

using fakes::FakeServiceManager;

// Checks the fake service manager's bookkeeping. service_exists and service_running count as
// checks of a name in any letter case, while running and exists only read state. A change set with
// after_checks runs once its check is answered, so that check still sees the old state. A check
// that raises still counts, and the fault setters decide which call fails and with what message.
TEST(FakeServiceManager, ChangeRunsRightAfterTheNthCheckOfThatName)
{
    FakeServiceManager scm;
    scm.add("Apache_1");
    scm.add("MySQL_1");
    // The name is given in lower case, yet checks of Apache_1 in any case count toward it. The
    // first check and the APACHE_1 check make two, so set_running fires right after the APACHE_1
    // answer.
    scm.after_checks("apache_1", 2, [&] { scm.set_running("Apache_1", true); });
    scm.after_checks("Apache_1", 3, [&] { scm.remove("Apache_1"); });

    EXPECT_FALSE(scm.service_running("Apache_1"));
    EXPECT_TRUE(scm.service_exists("MySQL_1")) << "another name's check does not count";
    EXPECT_FALSE(scm.service_running("APACHE_1")) << "the second check is answered before the change";
    // running and exists do not count as checks, which is why the count for Apache_1 ends at 4
    // rather than 6.
    EXPECT_TRUE(scm.running("Apache_1"));
    EXPECT_TRUE(scm.service_exists("Apache_1"));
    EXPECT_FALSE(scm.exists("Apache_1"));
    EXPECT_FALSE(scm.service_exists("Apache_1"));
    EXPECT_EQ(scm.checks("Apache_1"), 4);
    EXPECT_EQ(scm.checks("MySQL_1"), 1);
    EXPECT_EQ(scm.checks("other"), 0);
}

TEST(FakeServiceManager, ARaisingCheckCountsAndItsChangeRunsFirst)
{
    FakeServiceManager scm;
    // No svc exists yet, so the first check raises; the add still runs, and the next check finds
    // svc running.
    scm.after_checks("svc", 1, [&] { scm.add("svc", true); });
    EXPECT_THROW(scm.service_running("svc"), plat::EOSError);
    EXPECT_EQ(scm.checks("svc"), 1);
    EXPECT_TRUE(scm.service_running("svc"));
}

TEST(FakeServiceManager, FailuresOnDemand)
{
    struct Case {
        const char* what;
        std::function<void(FakeServiceManager&)> arrange;
        bool exists;
        std::string running_error;  // empty: service_running answers false
    };
    const std::string denied = "System error, (OS Code 5):\r\nAccess is denied.";
    const Case cases[] = {
        {"plain", [](FakeServiceManager&) {}, true, ""},
        {"missing", [](FakeServiceManager& s) { s.remove("svc"); }, false,
         "System error, (OS Code 1060):\r\nThe specified service does not exist as an installed service."},
        {"manager unavailable", [](FakeServiceManager& s) { s.set_manager_unavailable(true); }, false, denied},
        {"unqueryable", [](FakeServiceManager& s) { s.set_unqueryable("svc", 5); }, false, denied},
        {"query fails", [](FakeServiceManager& s) { s.fail_running_query("svc", 0); }, true,
         "An operating system call failed."},
        {"cleared",
         [](FakeServiceManager& s) {
             s.set_unqueryable("svc", 5);
             s.clear_faults("svc");
         },
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeServiceManager scm;
        scm.add("svc");
        c.arrange(scm);
        EXPECT_EQ(scm.service_exists("svc"), c.exists);
        // A case with an empty running_error must not raise and must answer false. Any other case
        // must raise EOSError with exactly that text.
        try {
            EXPECT_FALSE(scm.service_running("svc"));
            EXPECT_EQ(c.running_error, "");
        } catch (const plat::EOSError& e) {
            EXPECT_EQ(e.what(), c.running_error);
        }
    }
}

}  // namespace
