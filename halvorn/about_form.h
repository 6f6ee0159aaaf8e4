// The About box.
#pragma once

#include "widgets.h"

class TAbout : public plat::Form {
public:
    TAbout();

    // The constructor binds each to the form's control of the same name.
    plat::Control* Image1;
    plat::Control* Label1;
    plat::Control* Label2;
    plat::Control* Label4;
    plat::Control* Bevel1;

    // Runs as the form's on_create handler.
    void FormCreate();
};

extern TAbout* About;

extern const plat::FormDef tabout_form;
