#include "fake_sockets.h"

namespace fakes {

bool FakeSockets::bind_listen_ok(const std::string& ip, const std::string& port)
{
    bind_attempts.push_back(ip + ":" + port);
    return held_ports.count(port) == 0;
}

}  // namespace fakes
