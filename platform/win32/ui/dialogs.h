// The programs' own boxes: the message box and the message dialog, and the default exception
// dialog (whose button pairs MessageBoxW does not offer: OK + Abort). Laid out by us, in the UI
// font at the box's density, so that their text is drawn whole in the font the programs' windows
// use (the system's box takes the system's message font and, under Wine, cuts lines that draw
// wider than they measure). The system's box stands in when ours cannot be made.
//
// A box lies wholly in the work area of its owner's monitor: centred over the owner where it fits
// there, moved into the work area where it does not, centred on it when the owner is minimised or
// hidden. Its text wraps within a width, breaking inside a run without blanks that is wider; a text
// taller than the work area leaves scrolls, so that the buttons stay in view. The text is a
// read-only edit that looks like a label: the person can select it and copy it. Moved to a monitor
// of another density, a box is laid out again for it, at the place Windows suggests.
#pragma once

#include <windows.h>

#include <string>

#include "application.h"

namespace win32::ui {

// The text, one OK button, the icon of the type (none for custom); caption as given. Raises EOSError
// when no box can be shown.
void show_message_box(HWND owner, const std::string& caption, const std::string& text, plat::DlgType type);

// The exception dialog: an error icon, the text and two buttons (OK + Abort, or OK + Cancel).
// Closing it by the close box or Escape counts as Cancel in the OK + Cancel style and as OK in
// the OK + Abort style (which has no Cancel).
plat::ExceptionAnswer show_exception_dialog(HWND owner, const std::string& caption, const std::string& text,
                                            plat::ExceptionStyle style);

}  // namespace win32::ui
