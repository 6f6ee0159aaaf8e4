/*
 * Decides a bind-and-listen attempt from the text of the address and port and from a set of held
 * ports, recording every attempt first, whatever the answer.
 */
#include "fake_sockets.h"

#include <cstdlib>

namespace fakes {

namespace {
// Decimal digits only, at most `max` in value.
bool number_up_to(const std::string& text, unsigned long max)
{
    // Texts longer than five characters are refused before conversion, so "065535" fails while
    // "00080" is read as 80.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return std::strtoul(text.c_str(), nullptr, 10) <= max;
}

bool dotted_ipv4(const std::string& text)
{
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.', start);
        const bool last = part == 3;
        // Parts one to three must end at a dot and the fourth must not; "1.2.3" and "1.2.3.4."
        // both fail.
        if (last != (dot == std::string::npos)) return false;
        if (!number_up_to(text.substr(start, last ? std::string::npos : dot - start), 255)) return false;
        start = dot + 1;
    }
    return true;
}
}  // namespace

bool FakeSockets::bind_listen_ok(const std::string& ip, const std::string& port)
{
    bind_attempts.push_back(ip + ":" + port);
    if (!dotted_ipv4(ip) || !number_up_to(port, 65535)) return false;
    // Held ports are compared as text, so holding "80" does not block "080".
    return held_ports.count(port) == 0;
}

}  // namespace fakes
