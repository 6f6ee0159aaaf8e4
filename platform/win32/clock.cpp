/*
 * Blocks the calling thread for the given number of milliseconds.
 */
#include <windows.h>

#include "win32_ports.h"

namespace win32 {

void Clock::sleep_ms(std::uint32_t ms) { ::Sleep(ms); }

}  // namespace win32
