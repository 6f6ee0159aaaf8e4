#include "main_form.h"

TMain* Main = nullptr;

void TMain::FormCreate() {}
void TMain::FormClose(plat::CloseAction&) {}
void TMain::Btn_apache_install_uninstallClick() {}
void TMain::Btn_apache_start_stopClick() {}
void TMain::Btn_mysql_install_uninstallClick() {}
void TMain::Btn_mysql_start_stopClick() {}
void TMain::Btn_apache_service_testClick() {}
void TMain::Button2Click() {}
void TMain::Button1Click() {}
