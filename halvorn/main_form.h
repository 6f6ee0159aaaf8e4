// The service utility's main window.
#pragma once

#include "widgets.h"

class TMain : public plat::Form {
public:
    TMain();

    plat::Control* Btn_apache_install_uninstall;
    plat::Control* Btn_apache_service_test;
    plat::Control* Btn_apache_start_stop;
    plat::Control* Btn_mysql_install_uninstall;
    plat::Control* Btn_mysql_start_stop;
    plat::Control* Button1;
    plat::Control* Button2;
    plat::Control* GB_apache;
    plat::Control* GB_mysql;
    plat::Control* GroupBox1;
    plat::Control* Image1;
    plat::Control* P_apache_install_indicator;
    plat::Control* P_apache_start_indicator;
    plat::Control* P_mysql_install_indicator;
    plat::Control* P_mysql_start_indicator;

    void FormCreate();
    void FormClose(plat::CloseAction& CloseAction);
    void Btn_apache_install_uninstallClick();
    void Btn_apache_start_stopClick();
    void Btn_mysql_install_uninstallClick();
    void Btn_mysql_start_stopClick();
    void Btn_apache_service_testClick();
    void Button2Click();
    void Button1Click();
};

// The one main window; set before its create handler runs.
extern TMain* Main;

// The window's layout, at 120 pixels per inch.
extern const plat::FormDef tmain_form;
