// What the FTP controller's routine files share: the server configuration as lines, the warning
// and the look at the process list.
#pragma once

#include <string>
#include <vector>

#include "ports.h"
#include "text_file.h"

namespace main_unit {

// The server configuration is edited as lines of bytes: nothing is decoded or re-encoded, so
// the UTF-8 paths we write and the file's other text stay exactly as they are. The file may
// hold thousands of accounts, of which an edit changes a few lines: the others are written
// back from the text as it was read.
plat::TextLines load_xml();
void save_xml(const plat::TextLines& lines);

void warn(const std::string& text);

// Whether the list holds a process of that program file name.
bool runs(const std::vector<plat::ProcessEntry>& processes, const std::string& name);

}  // namespace main_unit
