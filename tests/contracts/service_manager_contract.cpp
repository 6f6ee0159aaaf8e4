/*
 * Checks any ServiceManager port against its contract. For a name no service has, service_exists
 * answers false and service_running raises EOSError. Both then follow a test service through
 * creation, start, stop and deletion, and through the two pending states. The environment moves
 * the services by its own means and returns only once the service manager shows the new state, so
 * the port's answers are read right after each step without waiting.
 */
#include "service_manager_contract.h"

#include "errors.h"

namespace {
constexpr std::uint32_t service_does_not_exist = 1060;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServiceManagerContract);

TEST_P(ServiceManagerContract, UnknownServiceDoesNotExistAndItsStateQueryRaises)
{
    plat::ServiceManager& scm = env().services();
    const std::string name = env().fresh_name();
    EXPECT_FALSE(scm.service_exists(name));
    try {
        scm.service_running(name);
        ADD_FAILURE() << "no exception";
    } catch (const plat::EOSError& e) {
        // The message joins a fixed prefix that holds the code with the environment's system text
        // for that code; code() is checked as well.
        EXPECT_EQ(e.what(), "System error, (OS Code 1060):\r\n" + env().system_text(service_does_not_exist));
        EXPECT_EQ(e.code(), service_does_not_exist);
    }
}

TEST_P(ServiceManagerContract, FollowsAServiceThroughItsLife)
{
    plat::ServiceManager& scm = env().services();
    // A stack's service name may hold letters beyond ASCII: the names reach the system as UTF-16.
    for (const std::string& name : {env().fresh_name(), env().fresh_name() + " \xC3\xA9t\xC3\xA9 \xE6\x97\xA5"}) {
        SCOPED_TRACE(name);
        // GTEST_SKIP leaves the whole test, so a skip on the first name also skips the second.
        if (!env().create_service(name)) GTEST_SKIP() << "this side cannot create a service";
        EXPECT_TRUE(scm.service_exists(name));
        EXPECT_FALSE(scm.service_running(name));

        ASSERT_TRUE(env().start_service(name));
        EXPECT_TRUE(scm.service_exists(name));
        EXPECT_TRUE(scm.service_running(name));

        ASSERT_TRUE(env().stop_service(name));
        EXPECT_FALSE(scm.service_running(name));

        ASSERT_TRUE(env().delete_service(name));
        EXPECT_FALSE(scm.service_exists(name));
        // After deletion the state query must raise again, just as it does for a name that never
        // existed.
        EXPECT_THROW(scm.service_running(name), plat::EOSError);
    }
}

TEST_P(ServiceManagerContract, APendingServiceExistsButIsNotRunning)
{
    using Pending = contracts::ServicesEnv::Pending;
    plat::ServiceManager& scm = env().services();
    for (const Pending state : {Pending::start, Pending::stop}) {
        SCOPED_TRACE(state == Pending::start ? "start pending" : "stop pending");
        const std::string name = env().fresh_name();
        // Each pending state must count as existing but not running; a skip on the start state
        // also skips the stop state.
        if (!env().hold_pending(name, state)) GTEST_SKIP() << "this side cannot hold a service in a pending state";
        EXPECT_TRUE(scm.service_exists(name));
        EXPECT_FALSE(scm.service_running(name));
    }
}
