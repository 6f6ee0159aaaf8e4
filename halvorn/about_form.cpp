#include "about_form.h"

TAbout* About = nullptr;

void TAbout::FormCreate() {}
