#include "ini_file.h"

#include "errors.h"
#include "ports.h"
#include "strutils.h"
#include "text_file.h"

namespace plat {

namespace {
bool is_section(const std::string& line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

std::string section_name(const std::string& line) { return line.substr(1, line.size() - 2); }

std::string unquote(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

struct Entry {
    std::string key;
    std::string value;
    bool comment = false;  // a ";" line (or one without "=") kept as it stands, in `key`
};

struct Section {
    std::string name;
    std::vector<Entry> entries;
};

// The file as sections of stripped entries, in the form the writer puts back.
std::vector<Section> parse(const std::vector<std::string>& raw)
{
    std::vector<Section> sections;
    for (const std::string& raw_line : raw) {
        const std::string line = trim(raw_line);
        if (line.empty()) continue;
        if (is_section(line)) {
            sections.push_back({section_name(line), {}});
            continue;
        }
        if (sections.empty()) continue;
        if (line.front() == ';') {
            sections.back().entries.push_back({line, {}, true});
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            sections.back().entries.push_back({line, {}, true});  // not a value: kept as it stands
        } else {
            sections.back().entries.push_back({trim(line.substr(0, eq)), trim(line.substr(eq + 1)), false});
        }
    }
    return sections;
}
}  // namespace

IniFile::IniFile(const std::string& path, bool reasons_in_errors) : path_(path), reasons_(reasons_in_errors)
{
    FileSystem& fs = *ports().files;
    if (!fs.file_exists(path)) return;
    try {
        lines_ = split_lines(fs.read_file(path));
    } catch (const EFOpenError&) {
        if (reasons_) throw;
        throw EFOpenError(path);
    }
}

std::string IniFile::read_string(const std::string& section, const std::string& key,
                                 const std::string& default_value) const
{
    bool in_wanted = false;
    bool seen_wanted = false;
    for (const std::string& raw_line : lines_) {
        const std::string line = trim(raw_line);
        if (line.empty()) continue;
        if (is_section(line)) {
            if (seen_wanted) return default_value;  // only the first section of that name counts
            in_wanted = same_text_ci(section_name(line), section);
            seen_wanted = in_wanted;
            continue;
        }
        if (!in_wanted || line.front() == ';') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (same_text_ci(trim(line.substr(0, eq)), key)) return unquote(trim(line.substr(eq + 1)));
    }
    return default_value;
}

void IniFile::write_string(const std::string& section, const std::string& key, const std::string& value)
{
    std::vector<Section> sections = parse(lines_);
    Section* target = nullptr;
    for (Section& s : sections) {
        if (same_text_ci(s.name, section)) {
            target = &s;
            break;
        }
    }
    if (!target) {
        sections.push_back({section, {}});
        target = &sections.back();
    }
    Entry* entry = nullptr;
    for (Entry& e : target->entries) {
        if (!e.comment && same_text_ci(e.key, key)) {
            entry = &e;
            break;
        }
    }
    if (entry) {
        entry->value = trim(value);
    } else {
        target->entries.push_back({trim(key), trim(value), false});
    }

    std::vector<std::string> out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0) out.emplace_back();
        out.push_back("[" + sections[i].name + "]");
        for (const Entry& e : sections[i].entries) {
            out.push_back(e.comment ? e.key : e.key + "=" + e.value);
        }
    }
    std::string bytes;
    for (const std::string& line : out) bytes += line + "\r\n";
    try {
        ports().files->replace_file(path_, bytes);
    } catch (const EFCreateError&) {
        if (reasons_) throw;
        throw EFCreateError(path_);
    }
    lines_ = std::move(out);
}

}  // namespace plat
