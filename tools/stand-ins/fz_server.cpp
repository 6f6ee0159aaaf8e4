// Stands in for "FileZilla Server.exe" in the tests and the demo. Started with -compat -start,
// it takes the port of the "Serverports" item of the "FileZilla Server.xml" beside it, listens on
// that port on every IPv4 address and greets each connection, until it is ended. It has no
// window and no console (the FTP controller starts it detached); an exit code tells why it
// could not serve.
#include <windows.h>
#include <winsock2.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "socket_handle.h"
#include "stand_in.h"

namespace {

enum exit_code : int {
    failed = 1,
    not_asked_to_start = 2,  // the command line lacks -start
    no_port = 3,             // no readable "Serverports" item
    cannot_listen = 4,
};

constexpr std::string_view port_item = "<Item name=\"Serverports\" type=\"string\">";
constexpr std::string_view item_end = "</Item>";

// The port of the first line holding the item, or 0 when there is no such line or its value is
// not a port.
int server_port(const std::filesystem::path& xml)
{
    std::ifstream in(xml, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find(port_item);
        if (at == std::string::npos) continue;
        const std::string_view rest = std::string_view(line).substr(at + port_item.size());
        int port = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
        const std::string_view after(end, static_cast<std::size_t>(rest.data() + rest.size() - end));
        if (error != std::errc{} || port < 1 || port > 65535 || !after.starts_with(item_end)) return 0;
        return port;
    }
    return 0;
}

int serve(int port)
{
    const stand_in::Winsock winsock;
    if (!winsock.started()) return cannot_listen;
    const stand_in::unique_socket listener(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!listener) return cannot_listen;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<u_short>(port));
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return cannot_listen;
    if (::listen(listener.get(), SOMAXCONN) != 0) return cannot_listen;
    constexpr std::string_view greeting = "220 FileZilla Server stand-in ready\r\n";
    for (;;) {
        const stand_in::unique_socket client(::accept(listener.get(), nullptr, nullptr));
        if (!client) {
            const int error = ::WSAGetLastError();
            if (error == WSAECONNRESET || error == WSAEINTR) continue;  // the caller gave up first
            return cannot_listen;
        }
        // A peer that has already gone needs no greeting.
        static_cast<void>(::send(client.get(), greeting.data(), static_cast<int>(greeting.size()), 0));
    }
}

int run()
{
    const auto args = stand_in::arguments();
    if (std::find(args.begin(), args.end(), L"-start") == args.end()) return not_asked_to_start;
    const int port = server_port(stand_in::program_path().parent_path() / L"FileZilla Server.xml");
    if (port == 0) return no_port;
    return serve(port);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        return run();
    } catch (const std::exception&) {
        return failed;  // no console to tell: the exit code says it
    }
}
