#include "ini_file.h"

#include "errors.h"
#include "ports.h"
#include "strutils.h"
#include "text_file.h"

namespace plat {

namespace {
bool is_section(const std::string& line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

std::string unquote(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

struct Entry {
    std::string key;         // for a kept line: the whole line
    std::string value;       // as written, quotes included
    bool kept_line = false;  // a ";" comment, or a line without "=", written back as it stands
};

struct Section {
    std::string name;
    std::vector<Entry> entries;
};

struct Model {
    std::vector<std::string> leading_comments;  // ";" lines before the first section
    std::vector<Section> sections;
};

// The file as the reader and the writer both see it: stripped lines, empty ones skipped, and
// nothing before the first section but its comments.
Model parse(const std::vector<std::string>& raw)
{
    Model model;
    for (const std::string& raw_line : raw) {
        const std::string line = trim(raw_line);
        if (line.empty()) continue;
        if (is_section(line)) {
            model.sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        if (model.sections.empty()) {
            if (line.front() == ';') model.leading_comments.push_back(line);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (line.front() == ';' || eq == std::string::npos) {
            model.sections.back().entries.push_back({line, {}, true});
        } else {
            model.sections.back().entries.push_back({trim(line.substr(0, eq)), trim(line.substr(eq + 1)), false});
        }
    }
    return model;
}

constexpr std::size_t none = static_cast<std::size_t>(-1);

// The first section of that name (ASCII case ignored): later ones of the same name are never
// searched.
std::size_t find_section(const Model& model, const std::string& name)
{
    for (std::size_t i = 0; i < model.sections.size(); ++i) {
        if (same_text_ci(model.sections[i].name, name)) return i;
    }
    return none;
}

std::size_t find_key(const Section& section, const std::string& key)
{
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
        const Entry& e = section.entries[i];
        if (!e.kept_line && same_text_ci(e.key, key)) return i;
    }
    return none;
}

std::vector<std::string> render(const Model& model)
{
    std::vector<std::string> out = model.leading_comments;
    for (std::size_t i = 0; i < model.sections.size(); ++i) {
        if (i > 0) out.emplace_back();
        const Section& s = model.sections[i];
        out.push_back("[" + s.name + "]");
        for (const Entry& e : s.entries) out.push_back(e.kept_line ? e.key : e.key + "=" + e.value);
    }
    return out;
}
}  // namespace

IniFile::IniFile(const std::string& path, bool reasons_in_errors) : path_(path), reasons_(reasons_in_errors)
{
    if (!ports().files->file_exists(path)) return;
    // A file saved by an editor that marks its encoding (Notepad can save UTF-16) would otherwise
    // hide its first section behind the mark, or read as no section at all, and a write would
    // drop what it could not read.
    LineList text = load_lines(path, {.keep_encoding = true, .reasons_in_errors = reasons_});
    lines_ = std::move(text.lines);
    bom_ = text.bom;
}

std::string IniFile::read_string(const std::string& section, const std::string& key,
                                 const std::string& default_value) const
{
    const Model model = parse(lines_);
    const std::size_t si = find_section(model, section);
    if (si == none) return default_value;
    const Section& s = model.sections[si];
    const std::size_t ki = find_key(s, key);
    return ki == none ? default_value : unquote(s.entries[ki].value);
}

void IniFile::write_string(const std::string& section, const std::string& key, const std::string& value)
{
    Model model = parse(lines_);
    std::size_t si = find_section(model, section);
    if (si == none) {
        model.sections.push_back({section, {}});
        si = model.sections.size() - 1;
    }
    Section& s = model.sections[si];
    const std::size_t ki = find_key(s, key);
    if (ki != none) {
        s.entries[ki].value = trim(value);  // the key keeps the spelling it has in the file
    } else {
        s.entries.push_back({trim(key), trim(value), false});
    }

    LineList out{render(model), bom_};
    try {
        ports().files->replace_file(path_, render_text(out));
    } catch (const EFCreateError&) {
        if (reasons_) throw;
        throw EFCreateError(path_);
    }
    lines_ = std::move(out.lines);
}

}  // namespace plat
