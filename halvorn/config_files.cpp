// The configuration files around the Apache service: existence test, back-up, rewrite, restore.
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

}  // namespace

bool zk_config_files_exist()
{
    bool result = true;
    std::string missing;
    for (const std::string& path : config_file_list) {
        if (!files().file_exists(path)) {
            result = false;
            missing += path + "\r\n";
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

// The back-up folder is made when it is missing, and every copy in it. An existing folder holds
// the copies of an earlier back-up, made while the configuration files were in their stack form:
// no copy in it is ever replaced. One left incomplete (a back-up that failed part-way, a
// deletion that stopped) only gets its missing copies, so that no configuration file is
// rewritten without a copy to restore it from. Answers the entries still without a copy, or
// nothing when the folder cannot be made.
std::optional<std::vector<std::size_t>> back_up()
{
    const bool folder_existed = files().dir_exists(service_back_folder);
    if (!folder_existed && !files().force_directories(service_back_folder)) return std::nullopt;
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < config_file_list.size(); ++i) {
        // Left by a program that was ended while it copied.
        const std::string temp = copying_name(back_file_list[i]);
        if (files().file_exists(temp)) files().delete_file(temp);
        if (folder_existed && files().file_exists(back_file_list[i])) continue;
        if (!make_copy(i)) missing.push_back(i);
    }
    return missing;
}

}  // namespace

bool zk_backup_config_files()
{
    const auto missing = back_up();
    if (!missing) {
        show_message("Failed to create configuration back-up folder");
        return false;
    }
    if (missing->empty()) return true;
    std::string paths;
    for (std::size_t i : *missing) paths += back_file_list[i] + "\r\n";
    show_message(path_list_message("The following back-up files were not found:", paths,
                                   "Please resolve this issue and try again."));
    return false;
}

std::string zk_complete_config_backup()
{
    const auto missing = back_up();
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

}  // namespace

void zk_replace_config_variables()
{
    // The ten passes of a file are done on its text in memory and the file is replaced once, so
    // that a failure never leaves a file with only some of its variables replaced. A line's
    // result does not depend on the other lines, so each line takes the ten passes in turn while
    // it is at hand, and the file is walked once. Every variable begins with "${".
    std::vector<std::pair<std::string, std::string>> variables;
    for (const auto& [variable, value] : variable_table) variables.emplace_back(variable, *value);
    LinePasses passes("${", std::move(variables));
    for (const std::string& path : config_file_list) {
        if (files().file_exists(path)) plat::rewrite_lines(path, config_text_style, passes.marker(), std::ref(passes));
    }
}

void zk_replace_in_file(const std::string& path, const std::string& find, const std::string& replace)
{
    if (!files().file_exists(path)) return;
    LinePasses pass(find, {{find, replace}});
    plat::rewrite_lines(path, config_text_style, pass.marker(), std::ref(pass));
}

bool zk_restore_config_files()
{
    if (!files().dir_exists(service_back_folder)) return true;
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
    for (std::size_t i = 0; i < config_file_list.size(); ++i) {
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

}  // namespace service_functions
