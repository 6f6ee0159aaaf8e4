#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ports.h"

namespace fakes {

// Sleeps take no real time: each is recorded and moves the virtual time on.
class VirtualClock : public plat::Clock {
public:
    std::vector<std::uint32_t> sleeps;
    std::uint64_t now_ms = 0;
    // Called after each sleep with the new virtual time.
    std::function<void(std::uint64_t now_ms)> on_sleep;

    void sleep_ms(std::uint32_t ms) override;
};

}  // namespace fakes
