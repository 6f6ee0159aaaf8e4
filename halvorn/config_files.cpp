// The configuration files around the Apache service: existence test, back-up, rewrite, restore.
//
// The back-up folder holds, beside the copies, a record of which file each copy belongs to:
//
//   Halvorn back-up record
//   <state> TAB <copy's name> TAB <configuration file below the root folder>
//   ...
//
// The state is "-" while the copy is not trusted (being made, or its file already back), or the
// MD5 digest of the bytes its file is recorded to hold: the copy is then the only good version of
// its file for as long as the file holds exactly those bytes. The record is written before the
// copies it names are made, its digests before their files are rewritten, and an entry leaves it
// only after its copy has been deleted; the record itself goes last. So a program ended between
// any two writes leaves a folder in which no copy is trusted that should not be, and no copy
// exists that the record does not name. Restore, service test and the next installation go by
// the record, not by today's file lists. A folder without a record was made by an older Halvorn
// and is treated as it always was.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.h"
#include "service_functions.h"
#include "service_internal.h"
#include "text_file.h"

namespace service_functions {

namespace {

// Halvorn's configuration files report the system's reason in their errors.
const plat::TextStyle config_text_style{.keep_encoding = true, .reasons_in_errors = true};

// A message box text: the heading, an empty line, one path per line, an empty line, the request.
std::string path_list_message(const char* heading, const std::string& paths, const std::string& closing)
{
    return std::string(heading) + "\r\n\r\n" + paths + "\r\n" + closing + "\r\n";
}

// A copy holds the same bytes as its source; a copy or source that cannot be read proves nothing.
bool same_bytes(const std::string& copy, const std::string& source)
{
    if (!files().file_exists(copy)) return false;
    try {
        return files().read_file(copy) == files().read_file(source);
    } catch (const plat::EFOpenError&) {
        return false;
    }
}

std::optional<std::string> bytes_of(const std::string& path)
{
    try {
        return files().read_file(path);
    } catch (const plat::EFOpenError&) {
        return std::nullopt;
    }
}

std::string digest(const std::string& bytes) { return plat::ports().digest->md5_hex(bytes); }

bool is_digest(const std::string& text)
{
    return text.size() == 32 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A name of one folder entry: no separator, drive or control character, not "." or "..".
bool plain_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos &&
           !breaks_command_line(name) && !name_key(name).empty();
}

// --- the record ---

const std::string record_heading = "Halvorn back-up record";

struct Entry {
    std::string state;  // "-" or the digest its file is recorded to hold
    std::string copy;   // the copy's name in the back-up folder
    std::string file;   // the configuration file, below the root folder
    bool trusted() const { return state != "-"; }
};
using Record = std::vector<Entry>;

std::string record_path() { return service_back_folder + "\\" + record_name; }
std::string copy_path(const Entry& entry) { return service_back_folder + "\\" + entry.copy; }
std::string file_path(const Entry& entry) { return root_folder + "\\" + entry.file; }

// The record's entries, or why it cannot be read.
struct LoadedRecord {
    Record entries;
    std::string trouble;  // empty when it was read
};

LoadedRecord read_record()
{
    LoadedRecord loaded;
    if (files().is_link(record_path())) {
        loaded.trouble = "it is a link to another place";
        return loaded;
    }
    std::string text;
    try {
        text = files().read_file(record_path());
    } catch (const plat::EFOpenError& e) {
        loaded.trouble = e.reason().empty() ? "it cannot be opened" : e.reason();
        return loaded;
    }
    const std::vector<std::string> lines = plat::split_lines(text);
    if (lines.empty() || lines[0] != record_heading) {
        loaded.trouble = "it is not a back-up record of Halvorn";
        return loaded;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const auto first = line.find('\t');
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        Entry entry;
        if (second != std::string::npos && line.find('\t', second + 1) == std::string::npos) {
            entry = {line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)};
        }
        // Only what Halvorn writes: a file below the root folder, a copy directly in the folder.
        bool valid = (entry.state == "-" || is_digest(entry.state)) && plain_name(entry.copy) &&
                     !taken_for_own_file(entry.copy) && !entry.file.empty();
        for (std::size_t from = 0; valid && from <= entry.file.size();) {
            const auto cut = std::min(entry.file.find('\\', from), entry.file.size());
            valid = plain_name(entry.file.substr(from, cut - from));
            from = cut + 1;
        }
        for (const Entry& other : loaded.entries) valid = valid && name_key(other.copy) != name_key(entry.copy);
        if (!valid) {
            loaded.entries.clear();
            loaded.trouble = "its line " + std::to_string(i + 1) + " is not one that Halvorn writes";
            return loaded;
        }
        loaded.entries.push_back(std::move(entry));
    }
    return loaded;
}

// Written like a copy: under a temporary name, swapped in whole, and read back. Raises the
// file-create error that names the record when it could not be.
void write_record(const Record& record)
{
    if (files().is_link(record_path())) throw plat::EFCreateError(record_path(), "it is a link to another place");
    std::string text = record_heading + "\r\n";
    for (const Entry& entry : record) text += entry.state + "\t" + entry.copy + "\t" + entry.file + "\r\n";
    files().replace_file(record_path(), text);
    if (bytes_of(record_path()) != text) {
        throw plat::EFCreateError(record_path(), "it did not read back as it was written");
    }
}

bool try_write_record(const Record& record)
{
    try {
        write_record(record);
        return true;
    } catch (const plat::Exception&) {
        return false;
    }
}

// The state of the back-up folder.
enum class Folder {
    none,      // no back-up folder
    linked,    // a link stands in its place
    recorded,  // made by this Halvorn: the record says what it holds
    older,     // made by an older Halvorn: copies without a record
    fresh,     // no record and no copy: a folder left empty
};

Folder folder_state()
{
    if (files().is_link(service_back_folder)) return Folder::linked;
    if (!files().dir_exists(service_back_folder)) return Folder::none;
    if (files().file_exists(record_path()) || files().is_link(record_path()) || files().dir_exists(record_path())) {
        return Folder::recorded;
    }
    for (const std::string& back : back_file_list) {
        if (files().file_exists(back)) return Folder::older;
    }
    return Folder::fresh;
}

std::string nothing_changed(const std::string& why) { return why + "\r\n\r\nNothing has been changed."; }

std::string link_refusal(const std::string& what, const std::string& path)
{
    return nothing_changed("The " + what + "\r\n\r\n" + path +
                           "\r\n\r\nis a link to another place (a symbolic link or a junction). Halvorn writes and "
                           "deletes only inside the stack's folder, so it does not use it. Please put a plain " +
                           (what == "back-up folder" ? "folder there, or none." : "file there."));
}

std::string unreadable_record(const std::string& trouble)
{
    return nothing_changed("The back-up record " + record_path() + " cannot be used: " + trouble +
                           ".\r\nIt tells which configuration file each copy in the back-up folder belongs to.");
}

// The configuration file of list entry i, below the root folder.
std::string below_root(std::size_t i) { return config_file_list[i].substr(root_folder.size() + 1); }

std::string copy_name(std::size_t i) { return plat::extract_file_name(back_file_list[i]); }

// --- putting copies back by the record ---

// What a restore by the record left to tell, one list of paths for each message.
struct RestoreReport {
    std::string not_restored;  // could not be written, read, or found
    std::string changed;       // changed after the rewrite: left as they are
    std::string copy_missing;  // rewritten, and their copies gone
    bool record_unwritten = false;
    bool failed() const
    {
        return !not_restored.empty() || !changed.empty() || !copy_missing.empty() || record_unwritten;
    }
};

void tell(const RestoreReport& report)
{
    if (!report.not_restored.empty()) {
        show_message(path_list_message("The following configuration files could not be restored:", report.not_restored,
                                       "The back-up folder " + service_back_folder +
                                           " has been kept with their copies. Please resolve this issue and "
                                           "restore them from there."));
    }
    if (!report.changed.empty()) {
        show_message(path_list_message(
            "The following configuration files were changed after they were rewritten, so they have been left as "
            "they are:",
            report.changed,
            "Their copies from before the rewrite are kept in the back-up folder " + service_back_folder +
                ". Please compare each file with its copy, keep what you want, and delete the copy."));
    }
    if (report.record_unwritten) {
        show_message("The back-up record " + record_path() +
                     " could not be written, so the back-up folder has been kept as it is.");
    }
    if (!report.copy_missing.empty()) {
        show_message(path_list_message(
            "The following configuration files were not restored:", report.copy_missing,
            "Their copies are missing from the back-up folder " + service_back_folder + ", so they stay as they are."));
    }
}

// Puts every trusted copy back over its file, where the file still holds what the record says,
// and tells the person about every file it could not put back. Answers the entries that stay.
Record put_back(const Record& record, RestoreReport& report)
{
    Record kept, done;
    for (const Entry& entry : record) {
        const std::string path = file_path(entry);
        if (!entry.trusted()) {
            done.push_back(entry);
            continue;
        }
        if (files().is_link(path) || !files().file_exists(path)) {
            report.not_restored += path + "\r\n";
            kept.push_back(entry);
            continue;
        }
        const auto now = bytes_of(path);
        if (!files().file_exists(copy_path(entry))) {
            if (now && digest(*now) == entry.state) report.copy_missing += path + "\r\n";
            done.push_back(entry);
            continue;
        }
        const auto copy = bytes_of(copy_path(entry));
        if (!now || !copy) {
            report.not_restored += path + "\r\n";
            kept.push_back(entry);
        } else if (*now == *copy) {
            done.push_back(entry);
        } else if (digest(*now) != entry.state) {
            report.changed += path + "\r\n";
            kept.push_back(entry);
        } else {
            try {
                files().replace_file(path, *copy);
                done.push_back(entry);
            } catch (const plat::Exception&) {
                report.not_restored += path + "\r\n";
                kept.push_back(entry);
            }
        }
    }
    // The copies of the files that are back lose their trust first, then go, and leave the
    // record only once they are gone.
    Record untrusted = kept;
    for (Entry entry : done) {
        entry.state = "-";
        untrusted.push_back(entry);
    }
    const bool trust_ends = std::any_of(done.begin(), done.end(), [](const Entry& e) { return e.trusted(); });
    if (trust_ends && !try_write_record(untrusted)) {
        report.record_unwritten = true;
        return record;
    }
    Record remaining = kept;
    for (const Entry& entry : untrusted) {
        if (entry.trusted()) continue;
        const std::string temp = copying_name(copy_path(entry));
        if (files().file_exists(temp)) files().delete_file(temp);
        if (files().file_exists(copy_path(entry))) files().delete_file(copy_path(entry));
        if (files().file_exists(copy_path(entry)) || files().file_exists(temp)) remaining.push_back(entry);
    }
    if (remaining.size() != untrusted.size()) try_write_record(remaining);
    return remaining;
}

// Deletes a recorded folder whose record names nothing that stays: the record last of all
// Halvorn's files, then whatever else the folder holds.
void remove_recorded_folder(const Record& remaining)
{
    if (!remaining.empty()) return;
    if (files().file_exists(record_path()) && !files().delete_file(record_path())) return;
    files().delete_directory(service_back_folder, true);
    files().delete_directory(service_back_folder, false);
}

}  // namespace

bool taken_for_own_file(const std::string& name)
{
    const std::string key = name_key(name);
    if (key == record_name || key.ends_with(".copying")) return true;
    // "<name>.new<digits>-<digits>.tmp" or ".old...": a replacement's temporary file.
    if (!key.ends_with(".tmp")) return false;
    const std::string_view rest(key.data(), key.size() - 4);
    const auto dash = rest.rfind('-');
    if (dash == std::string_view::npos) return false;
    const auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::size_t start = dash;
    while (start > 0 && rest[start - 1] >= '0' && rest[start - 1] <= '9') --start;
    const std::string_view before = rest.substr(0, start);
    return digits(rest.substr(dash + 1)) && digits(rest.substr(start, dash - start)) &&
           (before.ends_with(".new") || before.ends_with(".old"));
}

std::vector<std::size_t> distinct_entries()
{
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < config_file_list.size(); ++i) {
        const bool seen = std::any_of(entries.begin(), entries.end(), [&](std::size_t j) {
            return name_key(config_file_list[j]) == name_key(config_file_list[i]);
        });
        if (!seen) entries.push_back(i);
    }
    return entries;
}

bool zk_backup_recorded() { return folder_state() == Folder::recorded; }

std::string zk_config_refusal(ConfigRoad road)
{
    if (road == ConfigRoad::install && config_file_list.empty()) {
        return nothing_changed(
            "The Apache service cannot be installed: the settings were not all read at start-up, so the "
            "configuration files to rewrite are not known.\r\nPlease resolve the issue and start Halvorn again.");
    }
    const Folder folder = folder_state();
    if (folder == Folder::linked) return link_refusal("back-up folder", service_back_folder);
    std::vector<std::string> paths;
    if (folder == Folder::recorded) {
        const LoadedRecord record = read_record();
        if (!record.trouble.empty()) return unreadable_record(record.trouble);
        for (const Entry& entry : record.entries) {
            if (entry.trusted()) paths.push_back(file_path(entry));
        }
    }
    if (road != ConfigRoad::removal || folder != Folder::recorded) {
        for (std::size_t i : distinct_entries()) paths.push_back(config_file_list[i]);
    }
    for (const std::string& path : paths) {
        if (files().is_link(path)) return link_refusal("configuration file", path);
    }
    return {};
}

bool zk_config_files_exist()
{
    bool result = true;
    std::string missing;
    for (std::size_t i : distinct_entries()) {
        if (!files().file_exists(config_file_list[i])) {
            result = false;
            missing += config_file_list[i] + "\r\n";
        }
    }
    if (!result) {
        show_message(path_list_message("The following configuration files were not found:", missing,
                                       "Please resolve this issue and try again."));
    }
    return result;
}

namespace {

// Makes the back-up copy of entry i. It stands under its final name only once it holds every
// byte of its source: it is made under the temporary name, read back, then renamed, which never
// replaces a file of the final name. A copy that fails leaves nothing behind.
bool make_copy(std::size_t i)
{
    const std::string temp = copying_name(back_file_list[i]);
    if (files().copy_file(config_file_list[i], temp) && same_bytes(temp, config_file_list[i]) &&
        files().rename_file(temp, back_file_list[i])) {
        return true;
    }
    if (files().file_exists(temp)) files().delete_file(temp);
    return false;
}

// The back-up of a folder made by an older Halvorn, or of none, as it always was: the back-up
// folder is made when it is missing, and every copy in it. An existing folder holds the copies
// of an earlier back-up, made while the configuration files were in their stack form: no copy in
// it is ever replaced. One left incomplete (a back-up that failed part-way, a deletion that
// stopped) only gets its missing copies, so that no configuration file is rewritten without a
// copy to restore it from. Answers the entries still without a copy, or nothing when the folder
// cannot be made.
std::optional<std::vector<std::size_t>> back_up_unrecorded()
{
    const bool folder_existed = files().dir_exists(service_back_folder);
    if (!folder_existed && !files().force_directories(service_back_folder)) return std::nullopt;
    std::vector<std::size_t> missing;
    for (std::size_t i : distinct_entries()) {
        // Left by a program that was ended while it copied.
        const std::string temp = copying_name(back_file_list[i]);
        if (files().file_exists(temp)) files().delete_file(temp);
        if (folder_existed && files().file_exists(back_file_list[i])) continue;
        if (!make_copy(i)) missing.push_back(i);
    }
    return missing;
}

void tell_missing_copies(const std::vector<std::size_t>& missing)
{
    std::string paths;
    for (std::size_t i : missing) paths += back_file_list[i] + "\r\n";
    show_message(path_list_message("The following back-up files were not found:", paths,
                                   "Please resolve this issue and try again."));
}

// The back-up by the record. Copies that an earlier run left are first put back where they came
// from (the service is not installed on the roads that back up), then a copy of every listed file
// is made anew, named in the record before it is made.
bool back_up_recorded(Record record)
{
    RestoreReport report;
    record = put_back(record, report);
    tell(report);
    // A copy that had to stay holds a name that a new copy needs.
    std::string taken;
    for (std::size_t i : distinct_entries()) {
        for (const Entry& entry : record) {
            if (name_key(entry.copy) == name_key(copy_name(i)) && entry.trusted()) {
                taken += copy_path(entry) + " (of " + file_path(entry) + ")\r\n";
            }
        }
    }
    if (!taken.empty()) {
        show_message(path_list_message("The back-up folder still holds these copies, which were not put back:", taken,
                                       "A new back-up needs their names. Please resolve this issue and try again."));
        return false;
    }
    // Untrusted entries of the same names make room; their copies are replaced below.
    const std::vector<std::size_t> listed = distinct_entries();
    std::erase_if(record, [&](const Entry& entry) {
        return std::any_of(listed.begin(), listed.end(),
                           [&](std::size_t i) { return name_key(entry.copy) == name_key(copy_name(i)); });
    });
    for (std::size_t i : listed) record.push_back({"-", copy_name(i), below_root(i)});
    if (!try_write_record(record)) {
        show_message("Unable to write the back-up record " + record_path() + ".");
        return false;
    }
    // A copy an earlier run left under a name is not trusted: it goes, and a new one is made.
    std::string in_the_way;
    std::vector<std::size_t> missing;
    for (std::size_t i : listed) {
        bool free = true;
        for (const std::string& left : {copying_name(back_file_list[i]), back_file_list[i]}) {
            if (files().file_exists(left) && !files().delete_file(left)) {
                in_the_way += left + "\r\n";
                free = false;
            }
        }
        if (free && !make_copy(i)) missing.push_back(i);
    }
    if (!in_the_way.empty()) {
        show_message(path_list_message(
            "The following files in the back-up folder could not be deleted to make room for new copies:", in_the_way,
            "Another program may be using them, or they are read-only. Please resolve this issue and try again."));
    }
    if (!missing.empty()) tell_missing_copies(missing);
    return in_the_way.empty() && missing.empty();
}

}  // namespace

bool zk_backup_config_files()
{
    Folder folder = folder_state();
    if (folder == Folder::linked) {
        show_message(link_refusal("back-up folder", service_back_folder));
        return false;
    }
    if (folder == Folder::older) {
        const auto missing = back_up_unrecorded();
        if (missing->empty()) return true;
        tell_missing_copies(*missing);
        return false;
    }
    if (folder == Folder::none) {
        if (!files().force_directories(service_back_folder)) {
            show_message("Failed to create configuration back-up folder");
            return false;
        }
        folder = Folder::fresh;
    }
    Record record;
    if (folder == Folder::recorded) {
        LoadedRecord loaded = read_record();
        if (!loaded.trouble.empty()) {
            show_message(unreadable_record(loaded.trouble));
            return false;
        }
        record = std::move(loaded.entries);
    }
    return back_up_recorded(std::move(record));
}

std::string zk_complete_config_backup()
{
    const auto missing = back_up_unrecorded();
    if (!missing)
        return path_list_message("The back-up folder could not be made:", service_back_folder + "\r\n",
                                 "No configuration file was restored.");
    if (missing->empty()) return {};
    std::string paths;
    for (std::size_t i : *missing) paths += config_file_list[i] + "\r\n";
    return path_list_message("The following configuration files were not restored:", paths,
                             "Their copies are missing from the back-up folder " + service_back_folder +
                                 " and could not be made now, so they stay as they are.");
}

namespace {

const std::pair<const char*, const std::string*> variable_table[] = {
    {"${ZK_ROOTF}", &zk_rootf},
    {"${HOME}", &root_folder},
    {"${SRVROOT}", &apache_folder},
    {"${AP_PORT}", &ap_port},
    {"${AP_SSL_PORT}", &ap_ssl_port},
    {"${PHP_SELECT}", &php_select},
    {"${PHP_INI_SELECT}", &php_ini_select},
    {"${ZK_SERVERNAME}", &zk_servername},
    {"${ZK_ROOTF_WWW}", &zk_rootf_www},
    {"${ZK_ROOTF_SSL}", &zk_rootf_ssl},
};

// Replaces in a line every occurrence of each text by its value, one text after the other: a
// value that holds a later text is replaced again by that later pass, one that holds an earlier
// text stays as written. Every text begins with `marker`, so only the places where the marker
// stands are compared; a line without it has nothing to replace.
class LinePasses {
public:
    LinePasses(std::string marker, std::vector<std::pair<std::string, std::string>> passes)
        : marker_(std::move(marker)), passes_(std::move(passes))
    {
    }

    const std::string& marker() const { return marker_; }

    // The line's new text, in `changed`.
    bool operator()(std::string_view line, std::string& changed)
    {
        changed.assign(line);
        find_markers(changed);
        for (const auto& [find, value] : passes_) {
            // Left to right, an occurrence overlapping the one before it is not one.
            std::size_t copied = 0;
            bool found = false;
            scratch_.clear();
            for (const std::size_t at : at_) {
                if (at < copied || changed.compare(at, find.size(), find) != 0) continue;
                scratch_.append(changed, copied, at - copied);
                scratch_ += value;
                copied = at + find.size();
                found = true;
            }
            if (!found) continue;
            scratch_.append(changed, copied);
            changed.swap(scratch_);
            find_markers(changed);
        }
        return true;
    }

private:
    void find_markers(const std::string& text)
    {
        at_.clear();
        for (std::size_t at = text.find(marker_); at != std::string::npos; at = text.find(marker_, at + 1)) {
            at_.push_back(at);
        }
    }

    std::string marker_;
    std::vector<std::pair<std::string, std::string>> passes_;
    std::vector<std::size_t> at_;  // where the marker stands in the line as it now is
    std::string scratch_;
};

LinePasses all_variables()
{
    std::vector<std::pair<std::string, std::string>> variables;
    for (const auto& [variable, value] : variable_table) variables.emplace_back(variable, *value);
    return LinePasses("${", std::move(variables));
}

// The rewrite by the record: every new text is made first, the record then says what each file
// will hold (which makes its copy trusted), and only then are the files replaced. A file without
// a copy in the record is not rewritten.
void replace_recorded(Record record)
{
    LinePasses passes = all_variables();
    std::vector<std::pair<std::string, std::string>> rewrites;  // path, new bytes
    for (std::size_t i : distinct_entries()) {
        const std::string& path = config_file_list[i];
        const auto entry = std::find_if(record.begin(), record.end(), [&](const Entry& e) {
            return name_key(e.file) == name_key(below_root(i)) && files().file_exists(copy_path(e));
        });
        if (entry == record.end() || !files().file_exists(path)) continue;
        if (files().is_link(path)) throw plat::EFCreateError(path, "it is a link to another place");
        std::string bytes = files().read_file(path);
        std::string rewritten = plat::rewrite_text(bytes, config_text_style, passes.marker(), std::ref(passes));
        entry->state = digest(rewritten);
        rewrites.emplace_back(path, std::move(rewritten));
    }
    write_record(record);
    for (const auto& [path, bytes] : rewrites) files().replace_file(path, bytes);
}

}  // namespace

void zk_replace_config_variables()
{
    if (folder_state() == Folder::recorded) {
        LoadedRecord loaded = read_record();
        if (!loaded.trouble.empty()) throw plat::EFOpenError(record_path(), loaded.trouble);
        replace_recorded(std::move(loaded.entries));
        return;
    }
    // The ten passes of a file are done on its text in memory and the file is replaced once, so
    // that a failure never leaves a file with only some of its variables replaced. A line's
    // result does not depend on the other lines, so each line takes the ten passes in turn while
    // it is at hand, and the file is walked once. Every variable begins with "${".
    LinePasses passes = all_variables();
    for (std::size_t i : distinct_entries()) {
        const std::string& path = config_file_list[i];
        if (files().file_exists(path)) plat::rewrite_lines(path, config_text_style, passes.marker(), std::ref(passes));
    }
}

void zk_replace_in_file(const std::string& path, const std::string& find, const std::string& replace)
{
    if (!files().file_exists(path)) return;
    LinePasses pass(find, {{find, replace}});
    plat::rewrite_lines(path, config_text_style, pass.marker(), std::ref(pass));
}

namespace {

// The restore of a folder made by an older Halvorn, as it always was, by today's file lists.
bool restore_unrecorded()
{
    // The folder may hold the only stack form of the files: it stays until every copy is back.
    const std::string kept = "The back-up folder " + service_back_folder +
                             " has been kept with their copies. Please resolve this issue and restore them from there.";
    if (config_file_list.empty()) {
        // A start-up that stopped before it built the file lists: nothing can be copied back.
        show_message(
            "The configuration files could not be restored: the settings were not all read at start-up.\r\n\r\n" +
            kept + "\r\n");
        return false;
    }
    std::string not_restored;
    for (std::size_t i : distinct_entries()) {
        if (!files().file_exists(back_file_list[i])) continue;
        try {
            files().replace_file(config_file_list[i], files().read_file(back_file_list[i]));
        } catch (const plat::Exception&) {
            not_restored += config_file_list[i] + "\r\n";
        }
    }
    if (!not_restored.empty()) {
        show_message(path_list_message("The following configuration files could not be restored:", not_restored, kept));
        return false;
    }
    // The copies go first, so that a folder that cannot be deleted whole (another program holds
    // a file in it) keeps no stale copy for a later back-up to take for its own.
    for (const std::string& copy : back_file_list) {
        if (files().file_exists(copy)) files().delete_file(copy);
    }
    files().delete_directory(service_back_folder, true);
    files().delete_directory(service_back_folder, false);
    return true;
}

}  // namespace

bool zk_restore_config_files()
{
    switch (folder_state()) {
        case Folder::none:
            return true;
        case Folder::linked:
            show_message(link_refusal("back-up folder", service_back_folder));
            return false;
        case Folder::older:
        case Folder::fresh:
            return restore_unrecorded();
        case Folder::recorded:
            break;
    }
    const LoadedRecord loaded = read_record();
    if (!loaded.trouble.empty()) {
        show_message(unreadable_record(loaded.trouble));
        return false;
    }
    RestoreReport report;
    const Record remaining = put_back(loaded.entries, report);
    tell(report);
    remove_recorded_folder(remaining);
    return !report.failed();
}

void zk_delete_back_up_folder()
{
    if (folder_state() != Folder::recorded) {
        files().delete_directory(service_back_folder, true);
        files().delete_directory(service_back_folder, false);
        return;
    }
    // A back-up that failed: none of its copies is trusted yet, and they all go.
    const LoadedRecord loaded = read_record();
    if (!loaded.trouble.empty()) return;
    RestoreReport report;
    remove_recorded_folder(put_back(loaded.entries, report));
}

}  // namespace service_functions
