/*
 * Each sleep is recorded, advances the virtual time, and then calls the hook.
 */
#include "virtual_clock.h"

namespace fakes {

void VirtualClock::sleep_ms(std::uint32_t ms)
{
    sleeps.push_back(ms);
    now_ms += ms;
    if (on_sleep) on_sleep(now_ms);
}

}  // namespace fakes
