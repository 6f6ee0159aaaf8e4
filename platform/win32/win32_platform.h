// The Windows side of the platform: what a program's main block needs.
#pragma once

#include <memory>

#include "application.h"

namespace win32 {

// Restricts the DLL search to the system folder and installs the real Windows ports into
// plat::ports(). Call first thing in the main block. (library brk_platform_win32)
void install_ports();

// The native widget set (library brk_ui_win32): real windows and controls for the forms, the message loop, the message
// box, the message dialog and the default exception dialog.
std::unique_ptr<plat::WidgetSet> make_widget_set();

}  // namespace win32
