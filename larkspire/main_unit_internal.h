// What the FTP controller's routine files share: the server configuration as lines, the warning
// and the look at the process list.
#pragma once

#include <string>
#include <string_view>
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

// Whether a start-up would take the line for a permission folder or an SSL item and rewrite it.
bool taken_for_a_start_up_line_form(std::string_view line);

// A save that broke off between "FileZilla Server.xml" and zk_fz.ini (a file that could not be
// written, or the program ended) left a note of the values it was writing: zk_fz.ini is given
// each of them that the configuration now holds, and the note goes. Nothing when there is none.
void finish_interrupted_save();

// Whether the list holds a process of that program file name.
bool runs(const std::vector<plat::ProcessEntry>& processes, const std::string& name);

}  // namespace main_unit
