// The program's own dialog boxes: the message box and the message dialog (MessageBoxW), and the
// default exception dialog, which needs button pairs MessageBoxW does not offer (OK + Abort).
#pragma once

#include <windows.h>

#include <string>

#include "application.h"

namespace win32::ui {

// The text, one OK button; caption as given. Raises EOSError when the box cannot be shown.
void show_message_box(HWND owner, const std::string& caption, const std::string& text, plat::DlgType type);

// The exception dialog: an error icon, the text and two buttons (OK + Abort, or OK + Cancel).
// Closing it by the close box or Escape counts as Cancel in the OK + Cancel style and as OK in
// the OK + Abort style (which has no Cancel).
plat::ExceptionAnswer show_exception_dialog(HWND owner, const std::string& caption, const std::string& text,
                                            plat::ExceptionStyle style);

}  // namespace win32::ui
