// INI files: read whole at open, values looked up by section and key (ASCII case ignored),
// and written back whole when a value is written.
#pragma once

#include <string>
#include <vector>

#include "text_file.h"

namespace plat {

class IniFile {
public:
    // Reads the whole file through ports().files. A missing file reads as empty; a file that
    // exists but cannot be read raises EFOpenError (with the system's reason in its message
    // when reasons_in_errors). A byte-order mark at the start is not part of the first line: a
    // file that begins with a UTF-16 LE or BE mark is read as that encoding (as Windows reads
    // one), a file without a mark byte for byte.
    explicit IniFile(const std::string& path, bool reasons_in_errors = false);

    // The rules: every line stripped of blanks and control characters at both ends, empty lines
    // skipped, ";" lines are comments, "[name]" opens a section, other lines in a section are cut
    // at the first "=" into a stripped key and value; lines before the first section hold no
    // values. The first section of that name and in it the first key of that name win. A present
    // key gives its value, even when empty. A value of two or more characters that begins and
    // ends with the same quote (" or ') loses that one pair.
    std::string read_string(const std::string& section, const std::string& key, const std::string& default_value) const;

    // Stores the value and rewrites the whole file at once (ports().files->replace_file): each
    // section as "[name]" and its "key=value" lines in order, ";" lines kept where they stood
    // (also before the first section), lines of a section without "=" kept as they stand, one
    // empty line between two sections, other empty lines and other lines before the first
    // section dropped, every line and every key and value stripped, CR LF after every line, in
    // the file's encoding with its mark when it had one. An existing key keeps its spelling; a missing key
    // goes to the end of its section; a missing section is added with the key at the end.
    // Raises EFCreateError when the file cannot be written.
    void write_string(const std::string& section, const std::string& key, const std::string& value);

private:
    std::string path_;
    bool reasons_;
    std::vector<std::string> lines_;  // the file's lines as read (raw), without its mark
    Bom bom_ = Bom::none;             // the file's mark and encoding, which a write keeps
};

}  // namespace plat
