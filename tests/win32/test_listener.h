// A listening TCP socket of the test itself, on a port the system chooses.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace w32test {

class Listener {
public:
    // Port 0 in the zeroed address lets the system pick one, which getsockname reads back; on any
    // failure the socket is closed and WSAStartup undone here, since a throwing constructor never
    // runs the destructor.
    explicit Listener(const std::string& ip)
    {
        WSADATA data{};
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
        started_ = true;
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        int length = sizeof address;
        if (socket_ == INVALID_SOCKET || ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1 ||
            ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket_, 1) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            const int error = ::WSAGetLastError();
            close();
            ::WSACleanup();
            throw std::runtime_error("test listener on " + ip + " failed: " + std::to_string(error));
        }
        // sin_port is in network byte order.
        port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        close();
        if (started_) ::WSACleanup();
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Can be called more than once, as the handle is reset after closing; the destructor calls it
    // again.
    void close()
    {
        if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    std::uint16_t port = 0;

private:
    // Lets the destructor pair WSACleanup with a WSAStartup that succeeded.
    bool started_ = false;
    SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace w32test
