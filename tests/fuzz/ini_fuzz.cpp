// The INI reader and writer over arbitrary file bytes and names.
//
// Reading is checked against the reading rules written out a second time, plainly. Writing is
// checked by what must hold afterwards: the written value reads back, every other value of the
// file reads as before, a second identical write changes no byte, and the file is in the
// written form (CR LF after every line, stripped lines, no doubled empty lines, its byte-order
// mark and encoding kept). Those only hold for names and values that the written form can
// carry: no line breaks, no blanks at the ends, a key that cannot pass for a comment or a
// section, a value not in a pair of quotes (the reader would take them off), and in a UTF-16
// file only valid UTF-8.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "check.h"
#include "errors.h"
#include "ini_file.h"
#include "ports.h"
#include "unicode.h"

namespace {

const std::string path = "C:\\stack\\zk.ini";
const std::string utf8_bom = "\xEF\xBB\xBF";
const std::string utf16le_bom = "\xFF\xFE";
const std::string utf16be_bom = "\xFE\xFF";

// Just enough of a file system for the INI file: whole files in a map.
class Files : public plat::FileSystem {
public:
    std::map<std::string, std::string> files;

    bool file_exists(const std::string& p) override { return files.count(p) != 0; }
    bool dir_exists(const std::string&) override { return false; }
    bool is_link(const std::string&) override { return false; }
    std::string read_file(const std::string& p) override
    {
        auto it = files.find(p);
        if (it == files.end()) throw plat::EFOpenError(p);
        return it->second;
    }
    void write_file(const std::string& p, const std::string& bytes) override { files[p] = bytes; }
    void replace_file(const std::string& p, const std::string& bytes) override { files[p] = bytes; }
    bool delete_file(const std::string& p) override { return files.erase(p) != 0; }
    bool rename_file(const std::string&, const std::string&) override { return false; }
    bool copy_file(const std::string&, const std::string&) override { return false; }
    bool force_directories(const std::string&) override { return false; }
    bool delete_directory(const std::string&, bool) override { return false; }
    std::vector<std::string> find_exe_files(const std::string&) override { return {}; }
};

// --- The reading rules, a second time ---------------------------------------------------------

bool blank_or_control(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string strip(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && blank_or_control(s[b])) ++b;
    while (e > b && blank_or_control(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool same_ci(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

struct RefSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;  // stripped key, stripped raw value
};

// The byte-order mark a file begins with ("" for none) and its text as UTF-8.
std::string mark_of(const std::string& bytes)
{
    for (const std::string& mark : {utf8_bom, utf16le_bom, utf16be_bom}) {
        if (bytes.rfind(mark, 0) == 0) return mark;
    }
    return {};
}

std::string text_of(const std::string& bytes)
{
    const std::string mark = mark_of(bytes);
    const std::string body = bytes.substr(mark.size());
    if (mark == utf16le_bom || mark == utf16be_bom) return plat::utf16_to_utf8(body, mark == utf16be_bom);
    return body;
}

std::vector<RefSection> ref_parse(const std::string& file)
{
    const std::string bytes = text_of(file);
    // Every CR LF, lone CR and lone LF made one LF, then cut at the LFs.
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            text += bytes[i];
        }
    }
    std::vector<RefSection> sections;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = strip(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
        } else if (!sections.empty() && line.find('=') != std::string::npos) {
            const std::size_t eq = line.find('=');
            sections.back().keys.emplace_back(strip(line.substr(0, eq)), strip(line.substr(eq + 1)));
        }
    }
    return sections;
}

std::string ref_read(const std::vector<RefSection>& sections, const std::string& section, const std::string& key,
                     const std::string& def)
{
    for (const RefSection& s : sections) {
        if (!same_ci(s.name, section)) continue;
        for (const auto& [k, v] : s.keys) {
            if (!same_ci(k, key)) continue;
            const bool quoted = v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0];
            return quoted ? v.substr(1, v.size() - 2) : v;
        }
        return def;  // only the first section of a name is searched
    }
    return def;
}

// --- Helpers ----------------------------------------------------------------------------------

bool has_break(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// What UTF-16 can carry: text that is valid UTF-8.
bool survives_utf16(const std::string& text)
{
    return plat::utf16_to_utf8(plat::utf8_to_utf16(text, false), false) == text;
}

bool writable(const std::string& section, const std::string& key, const std::string& value, bool utf16)
{
    if (has_break(section) || has_break(key) || has_break(value)) return false;
    if (utf16 && !(survives_utf16(section) && survives_utf16(key) && survives_utf16(value))) return false;
    if (strip(key) != key || strip(value) != value) return false;
    if (key.find('=') != std::string::npos) return false;
    if (!key.empty() && (key[0] == ';' || key[0] == '[')) return false;
    const bool quoted = value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
    return !quoted;
}

// The file as written: the mark it had, then in its encoding lines each ended by CR LF,
// stripped, with no empty line at the start, the end, or next to another.
void check_written_form(const std::string& bytes, const std::string& mark)
{
    CHECK(mark_of(bytes) == mark);
    const std::string body = text_of(bytes);
    CHECK(body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0);
    std::size_t start = 0;
    bool previous_empty = true;
    while (start < body.size()) {
        const std::size_t end = body.find("\r\n", start);
        CHECK(end != std::string::npos);
        const std::string line = body.substr(start, end - start);
        CHECK(!has_break(line));
        CHECK(strip(line) == line);
        CHECK(!(line.empty() && previous_empty));
        previous_empty = line.empty();
        start = end + 2;
    }
    CHECK(!previous_empty);
}

std::string pick_name(FuzzedDataProvider& in, const std::vector<RefSection>& sections, bool section_name,
                      std::size_t section_index)
{
    // Mostly a name the file holds (so that the found roads are taken), sometimes a new one.
    if (!sections.empty() && in.ConsumeBool()) {
        const RefSection& s = sections[section_index % sections.size()];
        if (section_name) return in.ConsumeBool() ? s.name : s.name + "x";
        if (!s.keys.empty()) return s.keys[in.ConsumeIntegral<std::size_t>() % s.keys.size()].first;
    }
    return in.ConsumeRandomLengthString(24);
}

// Each read parses the whole file again, so only the first few names are asked for.
template <class F>
void for_some_keys(const std::vector<RefSection>& sections, F f)
{
    int budget = 48;
    for (const RefSection& s : sections) {
        for (const auto& kv : s.keys) {
            if (budget-- == 0) return;
            f(s.name, kv.first);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool file_exists = in.ConsumeIntegral<std::uint8_t>() != 0;
    const std::size_t section_index = in.ConsumeIntegral<std::uint8_t>();
    const std::string value = in.ConsumeRandomLengthString(24);
    const std::string file_name_tail = in.ConsumeRandomLengthString(8);
    const std::string content_and_names = in.ConsumeRemainingBytesAsString();
    // The file's bytes also choose the names, so that the names it holds are asked for often.
    FuzzedDataProvider names(reinterpret_cast<const std::uint8_t*>(content_and_names.data()), content_and_names.size());
    const std::vector<RefSection> ref = ref_parse(file_exists ? content_and_names : std::string());
    const std::string section = pick_name(names, ref, true, section_index);
    const std::string key = pick_name(names, ref, false, section_index);

    static Files files;
    files.files.clear();
    plat::ports().files = &files;
    const std::string file = path + file_name_tail;
    if (file_exists) files.files[file] = content_and_names;

    // Reading.
    const plat::IniFile ini(file);
    const std::string def = "\x01(default)";
    CHECK(ini.read_string(section, key, def) == ref_read(ref, section, key, def));
    for_some_keys(ref, [&](const std::string& s, const std::string& k) {
        CHECK(ini.read_string(s, k, def) == ref_read(ref, s, k, def));
    });

    // Writing.
    plat::IniFile writer(file);
    writer.write_string(section, key, value);
    const std::string mark = file_exists ? mark_of(content_and_names) : std::string();
    if (!writable(section, key, value, mark.size() == 2)) return 0;
    const std::string once = files.files.at(file);
    check_written_form(once, mark);

    const plat::IniFile reread(file);
    CHECK(reread.read_string(section, key, def) == value);
    CHECK(writer.read_string(section, key, def) == value);
    for_some_keys(ref, [&](const std::string& s, const std::string& k) {
        if (same_ci(s, section) && same_ci(k, key)) return;
        CHECK(reread.read_string(s, k, def) == ref_read(ref, s, k, def));
    });

    plat::IniFile(file).write_string(section, key, value);
    CHECK(files.files.at(file) == once);
    return 0;
}
