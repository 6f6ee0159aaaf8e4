#pragma once

#include <set>
#include <string>
#include <vector>

#include "ports.h"

namespace fakes {

class FakeSockets : public plat::Sockets {
public:
    // Ports (as text, compared exactly) that some socket already holds: bind_listen_ok fails.
    // It fails as well for an address that is not dotted IPv4 or a port that is not 0 to 65535.
    std::set<std::string> held_ports;
    // The recorded table of IPv4 TCP listeners, in the system's order.
    std::vector<plat::TcpListener> listeners;
    // Every bind_listen_ok call as "ip:port".
    std::vector<std::string> bind_attempts;

    bool bind_listen_ok(const std::string& ip, const std::string& port) override;
    std::vector<plat::TcpListener> ipv4_listeners() override { return listeners; }
};

}  // namespace fakes
