// A text file as a list of lines: loaded whole, edited line by line, saved whole.
#pragma once

#include <string>
#include <vector>

namespace plat {

enum class Bom { none, utf8, utf16le, utf16be };

struct TextStyle {
    // Recognise a UTF-8 / UTF-16 LE / UTF-16 BE byte-order mark, decode the text into UTF-8
    // lines and write it back in the same encoding with its mark. Off: the bytes pass through.
    bool keep_encoding = false;
    // Put the system's reason into EFOpenError / EFCreateError messages.
    bool reasons_in_errors = false;
};

struct LineList {
    std::vector<std::string> lines;
    Bom bom = Bom::none;
};

// Lines end at CR LF, a lone CR or a lone LF; a break at the very end makes no extra line.
std::vector<std::string> split_lines(const std::string& text);
LineList parse_text(const std::string& bytes, const TextStyle& style);
// Every line followed by CR LF, the last one too; the mark and encoding of `bom` first.
std::string render_text(const LineList& list);

// Through ports().files. Load raises EFOpenError; save replaces the file in one safe step and
// raises EFCreateError when it cannot.
LineList load_lines(const std::string& path, const TextStyle& style);
void save_lines(const std::string& path, const LineList& list, const TextStyle& style);

}  // namespace plat
