// The FTP controller's main block.
#include <windows.h>

#include "application.h"
#include "main_unit.h"
#include "win32_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The ports go in before anything else, since the form's start-up handler reaches files,
    // processes and settings through plat::ports().
    win32::install_ports();
    const auto widgets = win32::make_widget_set();
    plat::Application app(*widgets);
    app.exception_style = plat::ExceptionStyle::ok_cancel_risk;
    app.initialize();
    app.create_form(main_unit::main);
    app.run();
    return 0;
}
