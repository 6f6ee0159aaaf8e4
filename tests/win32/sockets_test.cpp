// The real socket port, beyond the contract suite: a real listening socket held by the test.
#include "test_listener.h"
//
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "win32_ports.h"

namespace {

using w32test::Listener;

TEST(SocketsTest, TextsThatNameNoIPv4AddressOrPortAnswerFalse)
{
    win32::Sockets sockets;
    // (Addresses out of range, names as ports and ports beyond 65535 are in the contract suite.)
    const std::pair<const char*, const char*> cases[] = {
        {"localhost", "2121"},  // numeric hosts only
        {"::1", "2121"},        // IPv4 only
        {"", "2121"},
        {"0.0.0.0", "-1"},
    };
    for (const auto& [ip, port] : cases) EXPECT_FALSE(sockets.bind_listen_ok(ip, port)) << ip << " " << port;
}

TEST(SocketsTest, TheListenerTableShowsTheTestsSocket)
{
    Listener any("0.0.0.0");
    Listener local("127.0.0.1");
    win32::Sockets sockets;
    const auto table = sockets.ipv4_listeners();
    const auto find = [&](const std::string& address, std::uint16_t port) {
        return std::find_if(table.begin(), table.end(), [&](const plat::TcpListener& l) {
            return l.local_address == address && l.local_port == port;
        });
    };
    const auto first = find("0.0.0.0", any.port);
    const auto second = find("127.0.0.1", local.port);
    ASSERT_NE(first, table.end());
    ASSERT_NE(second, table.end());
    // The order netstat shows: by local address, then port.
    EXPECT_LT(first, second);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(), [](const plat::TcpListener& a, const plat::TcpListener& b) {
        auto key = [](const plat::TcpListener& l) {
            unsigned long address = 0;
            ::inet_pton(AF_INET, l.local_address.c_str(), &address);
            return std::make_pair(ntohl(address), l.local_port);
        };
        return key(a) < key(b);
    }));
}

}  // namespace
