// The real socket port: a real listening socket held by the test.
#include <winsock2.h>
#include <ws2tcpip.h>
//
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_support.h"
#include "win32_ports.h"

namespace {

// A socket of the test listening on the address, on a port the system chooses.
class Listener {
public:
    explicit Listener(const char* ip)
    {
        WSADATA data{};
        started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, ip, &address.sin_addr);
        int length = sizeof address;
        if (socket_ == INVALID_SOCKET || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_, 1) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("test listener failed: " + std::to_string(::WSAGetLastError()));
        }
        port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        close();
        if (started_) ::WSACleanup();
    }
    void close()
    {
        if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    std::uint16_t port = 0;

private:
    bool started_ = false;
    SOCKET socket_ = INVALID_SOCKET;
};

TEST(SocketsTest, BindListenFailsWhileAnotherSocketHoldsThePort)
{
    win32::Sockets sockets;
    for (const char* ip : {"0.0.0.0", "127.0.0.1"}) {
        SCOPED_TRACE(ip);
        Listener held(ip);
        const std::string port = std::to_string(held.port);
        EXPECT_FALSE(sockets.bind_listen_ok(ip, port));
        held.close();
        EXPECT_TRUE(sockets.bind_listen_ok(ip, port));
        // The test's own socket was closed again: the port is still free.
        EXPECT_TRUE(sockets.bind_listen_ok(ip, port));
    }
}

TEST(SocketsTest, TextsThatNameNoIPv4AddressOrPortAnswerFalse)
{
    win32::Sockets sockets;
    const std::pair<const char*, const char*> cases[] = {
        {"localhost", "2121"},  // numeric hosts only
        {"::1", "2121"},        // IPv4 only
        {"300.1.1.1", "2121"}, {"", "2121"},         {"0.0.0.0", "no-such-service-name"},
        {"0.0.0.0", "-1"},     {"0.0.0.0", "70000"},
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

TEST(SocketsTest, TheListenerTableNamesTheOwningProcess)
{
    if (w32test::running_under_wine()) {
        GTEST_SKIP() << "Wine 8 reads every socket's owner as process 0 (only its server holds the sockets); "
                        "the owner is checked only when this runs on Windows";
    }
    Listener held("127.0.0.1");
    win32::Sockets sockets;
    const auto table = sockets.ipv4_listeners();
    const auto row = std::find_if(table.begin(), table.end(), [&](const plat::TcpListener& l) {
        return l.local_address == "127.0.0.1" && l.local_port == held.port;
    });
    ASSERT_NE(row, table.end());
    EXPECT_EQ(row->pid, ::GetCurrentProcessId());
}

}  // namespace
