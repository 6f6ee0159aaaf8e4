// The service panel: the window's Apache and MySQL groups drawn from the state of their services.
#include "main_form.h"
#include "ports.h"
#include "service_functions.h"
#include "service_internal.h"
#include "widgets.h"

namespace service_functions {

bool zk_service_installed(const std::string& name) { return plat::ports().services->service_exists(name); }

bool zk_service_running(const std::string& name) { return plat::ports().services->service_running(name); }

namespace {

// Holds one service's settings and controls for a single refresh. folder and service_name refer to
// the global settings, and name_caption is built for each call, so zk_refresh_service_panel makes
// each group afresh as a temporary.
struct ServiceGroup {
    const std::string& folder;
    const std::string& service_name;
    plat::Control* group;
    plat::Control* install_button;
    plat::Control* install_indicator;
    plat::Control* start_button;
    plat::Control* start_indicator;
    std::string name_caption;
    const char* missing_caption;
};

void draw_row(const ServiceGroup& g, bool install_enabled, const char* install_caption, plat::Color install_color,
              bool start_enabled, const char* start_caption, plat::Color start_color)
{
    g.install_button->set_enabled(install_enabled);
    g.install_button->set_caption(install_caption);
    g.install_indicator->set_color(install_color);
    g.start_button->set_enabled(start_enabled);
    g.start_button->set_caption(start_caption);
    g.start_indicator->set_color(start_color);
}

// There are four outcomes. A missing folder grays both indicators and disables both buttons,
// leaving their captions as last drawn. A service not installed offers only install. An installed,
// stopped one offers uninstall and run. A running one offers only stop, with both indicators lime.
void refresh_group(const ServiceGroup& g)
{
    if (files().dir_exists(g.folder)) {
        g.group->set_caption(g.name_caption);
        if (zk_service_installed(g.service_name)) {
            draw_row(g, true, "Uninstall service", plat::clLime, true, "Run service", plat::clRed);
            // The running check is made only after a positive installed check, and it redraws the
            // stopped row just drawn. Uninstall stays disabled while the service runs.
            if (zk_service_running(g.service_name)) {
                draw_row(g, false, "Uninstall service", plat::clLime, true, "Stop service", plat::clLime);
            }
        } else {
            draw_row(g, true, "Install service", plat::clRed, false, "Run service", plat::clRed);
        }
    } else {
        g.group->set_caption(g.missing_caption);
        g.install_button->set_enabled(false);
        g.start_button->set_enabled(false);
        g.install_indicator->set_color(plat::clGray);
        g.start_indicator->set_color(plat::clGray);
    }
}

}  // namespace

void zk_refresh_service_panel()
{
    refresh_group({apache_folder, apache_service_name, Main->GB_apache, Main->Btn_apache_install_uninstall,
                   Main->P_apache_install_indicator, Main->Btn_apache_start_stop, Main->P_apache_start_indicator,
                   "Apache Service name:  " + apache_service_name, "Apache server NOT installed"});
    refresh_group({mysql_folder, mysql_service_name, Main->GB_mysql, Main->Btn_mysql_install_uninstall,
                   Main->P_mysql_install_indicator, Main->Btn_mysql_start_stop, Main->P_mysql_start_indicator,
                   db_server_text + " Service name:  " + mysql_service_name, "MySQL or MariaDB server NOT installed"});
    // The test button is disabled only while the back-up folder and the Apache folder both exist.
    // With no back-up folder, or no Apache folder, it stays enabled.
    const bool test_blocked = files().dir_exists(service_back_folder) && files().dir_exists(apache_folder);
    Main->Btn_apache_service_test->set_enabled(!test_blocked);
}

}  // namespace service_functions
