// The real Windows side of each port (see ports.h for what each operation promises).
// win32::install_ports() installs one of each; tests may also create them directly.
#pragma once

#include "ports.h"

namespace win32 {

class System final : public plat::System {
public:
    std::string program_file_path() override;
    std::string system_folder() override;
};

}  // namespace win32
