// The FTP controller's window, its state and its routines.
#pragma once

#include <cstdint>
#include <string>

#include "widgets.h"

namespace main_unit {

class Tmain : public plat::Form {
public:
    Tmain();

    plat::Control* Btn_save_user;
    plat::Control* Btn_fz_start_stop;
    plat::Control* Btn_fzi_start_stop;
    plat::Control* Ed_port;
    plat::Control* GB_config_user;
    plat::Control* Label1;
    plat::Control* LB_set_user_name;
    plat::Control* LB_set_user_password;
    plat::Control* Panel_fz_start_stop_indicator;
    plat::Control* Panel_fzi_start_stop_indicator;

    void FormCreate();
    void FormShow();
    void FormWindowStateChange();
    void Ed_portKeyPress(char& Key);
    void Btn_fz_start_stopClick();
    void Btn_fzi_start_stopClick();
    void Btn_save_userClick();
};

// The one window; set before its create handler runs.
extern Tmain* main;

// The window's layout, in screen pixels.
extern const plat::FormDef tmain_form;

}  // namespace main_unit
