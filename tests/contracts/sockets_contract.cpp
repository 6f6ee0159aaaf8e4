/*
 * Checks any Sockets port against its contract. bind_listen_ok must succeed on a free port and
 * release it again, and it must fail on a port the environment holds or on text that is no IPv4
 * address or port. ipv4_listeners must list a held port, with its owner where this side names
 * owners. hold keeps its sockets open until the environment ends, so a held port stays busy for
 * the rest of the test.
 */
#include "sockets_contract.h"

#include <algorithm>

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SocketsContract);

TEST_P(SocketsContract, FreePortBindsAndIsReleasedAgain)
{
    plat::Sockets& sockets = env().sockets();
    const std::string port = std::to_string(env().unused_port());
    for (const char* ip : {"0.0.0.0", "0.0.0.0", "127.0.0.1"}) {
        SCOPED_TRACE(ip);
        EXPECT_TRUE(sockets.bind_listen_ok(ip, port)) << "the previous test socket must have been closed";
    }
}

TEST_P(SocketsContract, HeldPortDoesNotBind)
{
    for (const char* ip : {"0.0.0.0", "127.0.0.1"}) {
        SCOPED_TRACE(ip);
        const std::uint16_t held = env().hold(ip);
        ASSERT_NE(held, 0);
        EXPECT_FALSE(env().sockets().bind_listen_ok(ip, std::to_string(held)));
    }
}

TEST_P(SocketsContract, TextThatIsNoAddressOrPortAnswersFalse)
{
    const std::string port = std::to_string(env().unused_port());
    struct Case {
        std::string ip, port;
    };
    for (const Case& c :
         {Case{"not an address", port}, Case{"256.0.0.1", port}, Case{"0.0.0.0", "abc"}, Case{"0.0.0.0", "65536"}}) {
        SCOPED_TRACE(c.ip + ":" + c.port);
        EXPECT_FALSE(env().sockets().bind_listen_ok(c.ip, c.port));
    }
}

TEST_P(SocketsContract, ListenerTableShowsAHeldPort)
{
    const std::uint16_t held = env().hold("127.0.0.1");
    ASSERT_NE(held, 0);
    const std::vector<plat::TcpListener> listeners = env().sockets().ipv4_listeners();
    const auto it = std::find_if(listeners.begin(), listeners.end(), [&](const plat::TcpListener& l) {
        return l.local_address == "127.0.0.1" && l.local_port == held;
    });
    ASSERT_NE(it, listeners.end()) << "127.0.0.1:" << held << " is not in the table";
    // The row is checked before the owner, so a missing row fails even on sides that skip the
    // owner check.
    const std::optional<std::uint32_t> owner = env().owner_pid();
    if (!owner) GTEST_SKIP() << "this side's listener table does not name owners";
    EXPECT_EQ(it->pid, *owner);
}
