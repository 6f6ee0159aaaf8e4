// A text file as a list of lines: loaded whole, edited line by line, saved whole.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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

// The lines of a text, cut as split_lines cuts them, for a large file edited in a few places:
// a line nobody changed stays a view into the text as loaded and is written back from there,
// so the file is not cut into a string per line. The bytes pass through as they are (no mark
// is recognised).
class TextLines {
public:
    TextLines() = default;
    explicit TextLines(std::string text);

    std::size_t size() const { return lines_.size(); }
    // Valid until the line is set again.
    std::string_view operator[](std::size_t i) const { return lines_[i]; }
    void set(std::size_t i, std::string line);
    // Every line followed by CR LF, the last one too.
    std::string render() const;

private:
    std::unique_ptr<const std::string> text_;  // on the heap: the views stay valid when this moves
    std::vector<std::string_view> lines_;
    std::deque<std::string> changed_;  // a deque never moves what it holds
};

// As load_lines and save_lines with the bytes passed through; the errors are theirs.
TextLines load_text_lines(const std::string& path, const TextStyle& style);
void save_text_lines(const std::string& path, const TextLines& lines, const TextStyle& style);

// Hands each line of the file's bytes that holds `marker` (none when it is empty), without its
// break, to `edit`, which answers true and puts the line's new text into `changed` when the line
// changes, and gives the result with CR LF after every line: the bytes that parse_text, an edit
// of those lines and render_text give, mark and encoding included, made in one pass into one
// buffer. The other lines are not handed out one by one: those that already end in CR LF are
// copied as whole stretches.
using LineEdit = std::function<bool(std::string_view line, std::string& changed)>;
std::string rewrite_text(const std::string& bytes, const TextStyle& style, const std::string& marker,
                         const LineEdit& edit);
// The same on a file, loaded and saved as load_lines and save_lines do.
void rewrite_lines(const std::string& path, const TextStyle& style, const std::string& marker, const LineEdit& edit);

}  // namespace plat
