// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>
//
#include <iphlpapi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "handles.h"
#include "system_error.h"
#include "system_library.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace win32 {

namespace {

// Only Larkspire's port check uses sockets and the listener table: the two DLLs are loaded
// there, not at every program's start.
struct Winsock {
    decltype(&::WSAStartup) startup = nullptr;
    decltype(&::GetAddrInfoW) get_addr_info = nullptr;
    decltype(&::FreeAddrInfoW) free_addr_info = nullptr;
    decltype(&::socket) open = nullptr;
    decltype(&::bind) bind = nullptr;
    decltype(&::listen) listen = nullptr;
    decltype(&::closesocket) close = nullptr;
    bool ready = false;  // every function found, and Winsock started
};

// Winsock is started once for the program's life; WSACleanup at exit would buy nothing.
const Winsock& winsock()
{
    static const Winsock loaded = [] {
        Winsock w;
        const wchar_t* const dll = L"ws2_32.dll";
        WSADATA data{};
        w.ready = find_system_function(w.startup, dll, "WSAStartup") &&
                  find_system_function(w.get_addr_info, dll, "GetAddrInfoW") &&
                  find_system_function(w.free_addr_info, dll, "FreeAddrInfoW") &&
                  find_system_function(w.open, dll, "socket") && find_system_function(w.bind, dll, "bind") &&
                  find_system_function(w.listen, dll, "listen") && find_system_function(w.close, dll, "closesocket") &&
                  w.startup(MAKEWORD(2, 2), &data) == 0;
        return w;
    }();
    return loaded;
}

int close_socket(SOCKET s) { return winsock().close(s); }
void free_addr_info(ADDRINFOW* info) { winsock().free_addr_info(info); }

struct invalid_socket {
    template <typename T>
    static constexpr T value() noexcept
    {
        return INVALID_SOCKET;
    }
};
using unique_socket = unique_any<SOCKET, &close_socket, invalid_socket>;
using unique_addrinfo = unique_any<ADDRINFOW*, &free_addr_info>;

// A number beyond the last port would be taken modulo 65536 by some resolvers, and the test
// would then answer for another port.
bool beyond_last_port(const std::string& port)
{
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long value = 0;
    for (const char digit : port) value = std::min(value * 10 + static_cast<unsigned long>(digit - '0'), 65536ul);
    return value > 65535;
}

// The table keeps the port in the low 16 bits, in network byte order.
std::uint16_t port_number(DWORD table_port)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&table_port);
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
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
    const Winsock& ws = winsock();
    if (!ws.ready) return false;
    if (beyond_last_port(port)) return false;
    ADDRINFOW hints{};
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    unique_addrinfo found;
    if (ws.get_addr_info(to_wide(ip).c_str(), to_wide(port).c_str(), &hints, found.put()) != 0 || !found) return false;
    const ADDRINFOW& address = *found.get();

    // Default socket options: an address that another socket holds must make the bind fail.
    const unique_socket socket(ws.open(address.ai_family, address.ai_socktype, address.ai_protocol));
    if (!socket) return false;
    if (ws.bind(socket.get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) == SOCKET_ERROR) return false;
    return ws.listen(socket.get(), SOMAXCONN) != SOCKET_ERROR;
}

std::vector<plat::TcpListener> Sockets::ipv4_listeners()
{
    // The function, or why it is missing.
    static const auto lookup = [] {
        std::pair<decltype(&::GetExtendedTcpTable), DWORD> found{nullptr, 0};
        if (!find_system_function(found.first, L"iphlpapi.dll", "GetExtendedTcpTable")) found.second = ::GetLastError();
        return found;
    }();
    const auto get_table = lookup.first;
    if (!get_table) throw_os_error(lookup.second);
    // The table can grow between the call that sizes it and the one that fills it.
    std::vector<unsigned char> buffer;
    ULONG size = 0;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < 5 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size > 0 ? size : sizeof(MIB_TCPTABLE_OWNER_PID));
        size = static_cast<ULONG>(buffer.size());
        result = get_table(buffer.data(), &size, TRUE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0);
    }
    if (result != NO_ERROR) throw_os_error(result);

    std::vector<plat::TcpListener> listeners;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID& row = table->table[i];
        listeners.push_back({dotted(row.dwLocalAddr), port_number(row.dwLocalPort), row.dwOwningPid});
    }
    return listeners;
}

}  // namespace win32
