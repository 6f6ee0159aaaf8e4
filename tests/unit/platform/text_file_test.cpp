/*
 * Checks how plat turns file bytes into lines and back. split_lines ends a line at CR LF, a lone
 * CR or a lone LF. parse_text also reads a byte order mark and decodes UTF-16 to UTF-8 when the
 * style's first flag is set, and render_text writes every line followed by CR LF in the encoding
 * the mark names. TextLines keeps lines as views into the loaded bytes, and rewrite_text edits
 * only the lines that hold a marker; both must write what a LineList writes. load_lines and
 * save_lines go through a fakes::FakePorts file port, and the style's second flag adds the
 * system's text to their errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "fake_ports.h"
#include "text_file.h"

namespace {

using Lines = std::vector<std::string>;
using plat::Bom;

// First flag on: the mark is read and the text decoded; second flag off: file errors carry no
// system text.
const plat::TextStyle keep{true, false};          // Halvorn's configuration files
// Both flags off: a mark stays as bytes of the first line, and nothing is decoded.
const plat::TextStyle bytes_as_is{false, false};  // Larkspire's server configuration

TEST(TextFile, LinesEndAtCrLfLoneCrAndLoneLf)
{
    // A break ends a line rather than separating two lines, so a final break adds no empty line,
    // while two breaks in a row give an empty one; a NUL byte is ordinary text.
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},  // a final break makes no extra line
        {"a\n", {"a"}},
        {"a\r", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\n\nb\n", {"a", "", "b"}},  // empty lines are lines of their own
        {"a\n\r", {"a", ""}},          // LF then CR: two breaks
        {"a\r\r\n", {"a", ""}},        // CR then CR LF: two breaks
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(plat::split_lines(text), lines) << testing::PrintToString(text);
}

TEST(TextFile, SaveWritesCrLfAfterEveryLine)
{
    // Every line, the last one included, is followed by CR LF; one empty line still writes a
    // break, and no lines write nothing.
    EXPECT_EQ(plat::render_text({{"a", "", "b"}, Bom::none}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(plat::render_text({{""}, Bom::none}), "\r\n");
    EXPECT_EQ(plat::render_text({{}, Bom::none}), "");
    // A file read with LF-only breaks and no final break comes back with CR LF everywhere.
    EXPECT_EQ(plat::render_text(plat::parse_text("x\ny\n\nz", keep)), "x\r\ny\r\n\r\nz\r\n");
}

struct RoundTrip {
    const char* name;
    std::string bytes;  // a file as a save writes it: every line ended by CR LF
    Bom bom;
    Lines lines;  // as the program sees them (UTF-8)
};

TEST(TextFile, MarkAndEncodingSurviveLoadAndSaveByteForByte)
{
    // Each case's bytes are exactly what a save writes, so parsing then rendering must return them
    // unchanged; UTF-16 lines come out as UTF-8, with a surrogate pair becoming a single four-byte
    // sequence.
    const RoundTrip cases[] = {
        {"empty file", "", Bom::none, {}},
        {"no mark, any bytes",
         std::string("\xE9t\xE9\r\n\xFF\x00\r\n", 9),
         Bom::none,
         {"\xE9t\xE9", std::string("\xFF\x00", 2)}},
        {"UTF-8 mark only", "\xEF\xBB\xBF", Bom::utf8, {}},
        {"UTF-8",
         "\xEF\xBB\xBFListen ${AP_PORT}\r\n\r\n\xC3\xA9\r\n",
         Bom::utf8,
         {"Listen ${AP_PORT}", "", "\xC3\xA9"}},
        {"UTF-16 LE mark only", "\xFF\xFE", Bom::utf16le, {}},
        {"UTF-16 LE",
         std::string("\xFF\xFE"
                     "a\0\xE9\0\r\0\n\0=\xD8\x00\xDE\r\0\n\0",
                     18),
         Bom::utf16le,
         {"a\xC3\xA9", "\xF0\x9F\x98\x80"}},
        {"UTF-16 BE", std::string("\xFE\xFF\0a\0\xE9\0\r\0\n\0\r\0\n", 14), Bom::utf16be, {"a\xC3\xA9", ""}},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::LineList list = plat::parse_text(c.bytes, keep);
        EXPECT_EQ(list.bom, c.bom);
        EXPECT_EQ(list.lines, c.lines);
        // Equality covers the mark too: a file holding only a mark renders as that mark with no
        // break, since it has no lines.
        EXPECT_EQ(plat::render_text(list), c.bytes);
    }
}

TEST(TextFile, EditedLinesAreWrittenInTheFileEncoding)
{
    // A big-endian UTF-16 file with one LF-ended line; after the edit, the new UTF-8 text is
    // written as 16-bit units, with the character above the basic plane as a surrogate pair.
    plat::LineList list = plat::parse_text(std::string("\xFE\xFF\0x\0\n", 6), keep);
    list.lines[0] = "\xC3\xA9\xF0\x9F\x98\x80";  // U+00E9 U+1F600
    EXPECT_EQ(plat::render_text(list), std::string("\xFE\xFF\0\xE9\xD8\x3D\xDE\x00\0\r\0\n", 12));
    // Changing only bom switches the output to little-endian: the mark and every unit, the CR LF
    // included, swap their byte order.
    list.bom = Bom::utf16le;
    EXPECT_EQ(plat::render_text(list), std::string("\xFF\xFE\xE9\0\x3D\xD8\x00\xDE\r\0\n\0", 12));
}

// Lines kept as views into the loaded text and the one-pass rewrite write what the line list
// writes: every break made CR LF, changed lines in their places, a UTF-16 file in its encoding.
TEST(TextFile, ViewsAndTheOnePassRewriteWriteWhatTheListWrites)
{
    // Six lines, ended by CR LF, LF, CR, CR LF, CR LF and nothing; the fifth line is empty.
    const std::string bytes = "a\r\nb x\nc\rx\r\n\r\nd";
    plat::TextLines views(bytes);
    ASSERT_EQ(views.size(), 6u);
    EXPECT_EQ(views[3], "x");
    EXPECT_EQ(views.render(), "a\r\nb x\r\nc\r\nx\r\n\r\nd\r\n");
    // set replaces a line by index; index 4 is set twice and only its last value, E, is written.
    views.set(1, "B");
    views.set(4, "e");
    views.set(4, "E");
    EXPECT_EQ(views.render(), "a\r\nB\r\nc\r\nx\r\nE\r\nd\r\n");

    // Only the lines that hold the marker are handed to the edit.
    std::vector<std::string> handed;
    // Records each line it is given, puts the line with every x uppercased into changed, and
    // returns true.
    const auto upper_x = [&](std::string_view line, std::string& changed) {
        handed.emplace_back(line);
        changed.assign(line);
        for (char& c : changed) c = c == 'x' ? 'X' : c;
        return true;
    };
    // Only "b x" and "x" hold the marker, so only they reach the edit; every line, edited or not,
    // is written with CR LF.
    EXPECT_EQ(plat::rewrite_text(bytes, keep, "x", upper_x), "a\r\nb X\r\nc\r\nX\r\n\r\nd\r\n");
    EXPECT_EQ(handed, (Lines{"b x", "x"}));
    // A little-endian UTF-16 file is edited as decoded text and written back with its mark in
    // UTF-16, its LF becoming CR LF.
    EXPECT_EQ(plat::rewrite_text(std::string("\xFF\xFE"
                                             "a\0x\0\n\0",
                                             8),
                                 keep, "x", upper_x),
              std::string("\xFF\xFE"
                          "a\0X\0\r\0\n\0",
                          10));
    EXPECT_EQ(plat::rewrite_text("\xEF\xBB\xBFx\ny", keep, "x", upper_x), "\xEF\xBB\xBFX\r\ny\r\n");
}

TEST(TextFile, WithoutEncodingTheBytesPassThrough)
{
    const std::string mark = "\xEF\xBB\xBF";
    // With bytes_as_is the UTF-8 mark is not recognised: bom stays none, the mark bytes open the
    // first line, and render writes them back unchanged.
    const plat::LineList utf8 = plat::parse_text(mark + "a\nb", bytes_as_is);
    EXPECT_EQ(utf8.bom, Bom::none);
    EXPECT_EQ(utf8.lines, (Lines{mark + "a", "b"}));
    EXPECT_EQ(plat::render_text(utf8), mark + "a\r\nb\r\n");

    const std::string utf16(
        "\xFF\xFE"
        "a\0",
        4);
    // A UTF-16 file is not decoded either; it holds no LF byte, so all its bytes, NUL included,
    // form a single line.
    EXPECT_EQ(plat::parse_text(utf16, bytes_as_is).lines, Lines{utf16});
}

TEST(TextFile, LoadAndSaveGoThroughTheFilePortWithTheExactErrors)
{
    fakes::FakePorts fake;
    const std::string path = "C:\\Moorvale\\fz_server\\fz_portable\\FileZilla Server.xml";
    // LF breaks and no final break; the save below writes both lines with CR LF.
    fake.files.add_file(path, "<a>\n<b>");

    plat::LineList list = plat::load_lines(path, bytes_as_is);
    EXPECT_EQ(list.lines, (Lines{"<a>", "<b>"}));
    list.lines[1] = "<c>";
    plat::save_lines(path, list, bytes_as_is);
    EXPECT_EQ(fake.files.bytes(path), "<a>\r\n<c>\r\n");
    EXPECT_EQ(fake.files.log.back(), "replace " + path);  // one safe step, not truncate-and-write

    const std::string missing = "C:\\Moorvale\\none.conf";
    // Returns the message of the EFOpenError raised for the missing file, or a marker text when
    // nothing is raised, so both styles can be compared.
    const auto open_error = [&](const plat::TextStyle& style) {
        try {
            plat::load_lines(missing, style);
        } catch (const plat::EFOpenError& e) {
            return std::string(e.what());
        }
        return std::string("(nothing raised)");
    };
    EXPECT_EQ(open_error(bytes_as_is), "Unable to open file \"" + missing + "\"");
    // With the second flag set, the message adds a colon and the system's text for the error after
    // the quoted path.
    EXPECT_EQ(open_error({true, true}),
              "Unable to open file \"" + missing + "\": The system cannot find the file specified.");

    // The target becomes read-only, so the next save must raise EFCreateError.
    fake.files.set_fault(path, fakes::Fault::read_only);
    const auto create_error = [&](const plat::TextStyle& style) {
        try {
            plat::save_lines(path, {{"x"}, Bom::none}, style);
        } catch (const plat::EFCreateError& e) {
            return std::string(e.what());
        }
        return std::string("(nothing raised)");
    };
    EXPECT_EQ(create_error(bytes_as_is), "Unable to create file \"" + path + "\"");
    EXPECT_EQ(create_error({true, true}), "Unable to create file \"" + path + "\": Access is denied.");
    // A failed save leaves the earlier contents in place.
    EXPECT_EQ(fake.files.bytes(path), "<a>\r\n<c>\r\n");
}

}  // namespace
