// The Sockets contract and what a side provides to run it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "contract_support.h"
#include "ports.h"

namespace contracts {

class SocketsEnv {
public:
    virtual ~SocketsEnv() = default;
    virtual plat::Sockets& sockets() = 0;
    // Listens with a TCP socket of its own on the IPv4 address (dotted text) and a free port, and
    // keeps it until the environment ends; answers the port, 0 when it cannot.
    virtual std::uint16_t hold(const std::string& ip) = 0;
    // A port that no socket holds at the moment.
    virtual std::uint16_t unused_port() = 0;
    // The process id the listener table gives for the sockets hold() made; nothing when this
    // side's table does not name owners (Wine reads every owner as 0).
    virtual std::optional<std::uint32_t> owner_pid() = 0;
};

}  // namespace contracts

class SocketsContract : public contracts::ContractTest<contracts::SocketsEnv> {};
