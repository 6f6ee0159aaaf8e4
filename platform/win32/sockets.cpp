// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>
//
#include <iphlpapi.h>

#include <algorithm>
#include <string>

#include "handles.h"
#include "system_error.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace win32 {

namespace {
struct invalid_socket {
    template <typename T>
    static constexpr T value() noexcept
    {
        return INVALID_SOCKET;
    }
};
using unique_socket = unique_any<SOCKET, &::closesocket, invalid_socket>;
using unique_addrinfo = unique_any<ADDRINFOW*, &::FreeAddrInfoW>;

// Winsock is started once for the program's life; WSACleanup at exit would buy nothing.
bool winsock_ready()
{
    static const bool ready = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

// A number beyond the last port would be taken modulo 65536 by some resolvers, and the test
// would then answer for another port.
bool beyond_last_port(const std::string& port)
{
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long value = 0;
    for (const char digit : port) value = std::min(value * 10 + static_cast<unsigned long>(digit - '0'), 65536ul);
    return value > 65535;
}

std::string dotted(DWORD network_order_address)
{
    const auto* octets = reinterpret_cast<const unsigned char*>(&network_order_address);
    return std::to_string(octets[0]) + '.' + std::to_string(octets[1]) + '.' + std::to_string(octets[2]) + '.' +
           std::to_string(octets[3]);
}
}  // namespace

bool Sockets::bind_listen_ok(const std::string& ip, const std::string& port)
{
    if (!winsock_ready()) return false;
    if (beyond_last_port(port)) return false;
    ADDRINFOW hints{};
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    unique_addrinfo found;
    if (::GetAddrInfoW(to_wide(ip).c_str(), to_wide(port).c_str(), &hints, found.put()) != 0 || !found) return false;
    const ADDRINFOW& address = *found.get();

    // Default socket options: an address that another socket holds must make the bind fail.
    const unique_socket socket(::socket(address.ai_family, address.ai_socktype, address.ai_protocol));
    if (!socket) return false;
    if (::bind(socket.get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) == SOCKET_ERROR) return false;
    return ::listen(socket.get(), SOMAXCONN) != SOCKET_ERROR;
}

std::vector<plat::TcpListener> Sockets::ipv4_listeners()
{
    // The table can grow between the call that sizes it and the one that fills it.
    std::vector<unsigned char> buffer;
    ULONG size = 0;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < 5 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size > 0 ? size : sizeof(MIB_TCPTABLE_OWNER_PID));
        size = static_cast<ULONG>(buffer.size());
        result = ::GetExtendedTcpTable(buffer.data(), &size, TRUE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0);
    }
    if (result != NO_ERROR) throw_os_error(result);

    std::vector<plat::TcpListener> listeners;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID& row = table->table[i];
        listeners.push_back({dotted(row.dwLocalAddr), ::ntohs(static_cast<u_short>(row.dwLocalPort)), row.dwOwningPid});
    }
    return listeners;
}

}  // namespace win32
