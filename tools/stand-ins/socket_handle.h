// Owners for Winsock: the library's start-up and a socket.
#pragma once

#include <winsock2.h>

#include "handles.h"

namespace stand_in {

struct socket_invalid {
    template <typename T>
    static constexpr T value() noexcept
    {
        return INVALID_SOCKET;
    }
};
using unique_socket = win32::unique_any<SOCKET, &::closesocket, socket_invalid>;

class Winsock {
public:
    Winsock() : started_(::WSAStartup(MAKEWORD(2, 2), &data_) == 0) {}
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
    // Sockets are gone by then; a failing clean-up leaves nothing to undo.
    ~Winsock()
    {
        if (started_) static_cast<void>(::WSACleanup());
    }
    bool started() const { return started_; }

private:
    WSADATA data_{};
    bool started_;
};

}  // namespace stand_in
