// The service utility's main block.
#include <windows.h>

#include "about_form.h"
#include "application.h"
#include "main_form.h"
#include "win32_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    win32::install_ports();
    const auto widgets = win32::make_widget_set();
    plat::Application app(*widgets);
    // Forms laid out at 120 pixels per inch are scaled to the screen's density when created.
    app.scaled = true;
    app.exception_style = plat::ExceptionStyle::ok_abort;
    app.initialize();
    app.create_form(Main);
    app.create_form(About);
    app.run();
    return 0;
}
