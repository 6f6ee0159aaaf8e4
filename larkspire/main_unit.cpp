#include "main_unit.h"

namespace main_unit {

Tmain* main = nullptr;

void Tmain::FormCreate() {}
void Tmain::FormShow() {}
void Tmain::FormWindowStateChange() {}
void Tmain::Ed_portKeyPress(char&) {}
void Tmain::Btn_fz_start_stopClick() {}
void Tmain::Btn_fzi_start_stopClick() {}
void Tmain::Btn_save_userClick() {}

}  // namespace main_unit
