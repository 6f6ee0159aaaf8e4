// The start-up edits that carry the server configuration's paths to where the stack now lies.
#include "main_unit.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account_elements.h"
#include "path_compare.h"
#include "ports.h"
#include "regexpr.h"
#include "strutils.h"

namespace main_unit {

namespace {

const std::string permission_dir = "Permission Dir=";

bool blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Points the Permission tag whose "Permission Dir=" stands at `at` to the home folder (given
// with its quotes), writing the whole line in the form the stack ships: 16 blanks and the tag.
// Inside an account's element that form is written only where the tag stands alone on its line;
// elsewhere only the quoted folder changes, so that whatever shares the line stays. False, and
// nothing changed, when the tag there holds no quoted folder.
bool set_permission_dir(std::string& line, std::size_t at, const std::string& home, bool confined)
{
    const std::string whole_line = std::string(16, ' ') + "<" + permission_dir + home + ">";
    if (!confined) {
        line = whole_line;
        return true;
    }
    const std::size_t value = at + permission_dir.size();
    if (value >= line.size() || (line[value] != '"' && line[value] != '\'')) return false;
    const std::size_t close = line.find(line[value], value + 1);
    if (close == std::string::npos) return false;
    const std::size_t end = line.find('>', close + 1);
    const bool alone = at > 0 && line[at - 1] == '<' && blank(line.substr(0, at - 1)) && end != std::string::npos &&
                       blank(line.substr(close + 1, end - close - 1)) && blank(line.substr(end + 1));
    if (alone) {
        line = whole_line;
    } else {
        line.replace(value, close + 1 - value, home);
    }
    return true;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A folder as the server's configuration must hold it: "&" may stand in a Windows folder name
// but not bare in markup (the other characters markup reserves cannot stand in a path).
std::string in_markup(const std::string& folder) { return plat::replace_all(folder, "&", "&amp;"); }
std::string from_markup(std::string_view folder) { return plat::replace_all(std::string(folder), "&amp;", "&"); }

// The end of the folder name that goes on at `at`: a separator, the closing quote or the end of
// the tag ends it.
std::size_t end_of_name(std::string_view line, std::size_t at)
{
    while (at < line.size() && !is_separator(line[at]) && line[at] != '"' && line[at] != '>' && line[at] != '<') ++at;
    return at;
}

// Whether the permission path of the line (after its first double quote) already lies in
// `folder` and stays where it is. Folders are compared as Windows compares them.
//
// The move takes the last `marker` of a line to end the old root. A path inside the folder with
// no `marker` after the folder would grow by the rest of the folder at every start, so it stays.
// A path inside the folder with a `marker` after it is either a folder of the stack whose name
// holds the marker (which stays) or names an old root that lay inside the current one: the stack
// was moved up out of a folder of that name, or now stands at a drive's root. The text alone does
// not tell the two apart; the disk does: such a path is moved only when what follows its old root
// (up to the end of the folder name holding the last `marker`) begins with a folder that the
// current one holds and the old root no longer does.
bool stays_in_place(std::string_view line, const std::string& folder, const std::string& marker)
{
    const std::size_t quote = line.find('"');
    if (quote == std::string_view::npos || folder.empty()) return false;
    const std::optional<std::size_t> length = spelled_prefix(line, quote + 1, folder);
    if (!length) return false;
    const std::size_t after = quote + 1 + *length;
    if (after < line.size() && !is_separator(line[after]) && line[after] != '"') return false;
    const std::size_t last = line.rfind(marker);
    if (last == std::string_view::npos || last < after) return true;

    const std::size_t old_root_end = end_of_name(line, last + marker.size());
    if (old_root_end >= line.size() || !is_separator(line[old_root_end])) return true;
    const std::size_t next = end_of_name(line, old_root_end + 1);
    const std::string first_folder = from_markup(line.substr(old_root_end + 1, next - old_root_end - 1));
    if (first_folder.empty()) return true;
    const std::string old_root = from_markup(line.substr(quote + 1, old_root_end - quote - 1));
    plat::FileSystem& files = *plat::ports().files;
    return !files.dir_exists(from_markup(folder) + "\\" + first_folder) ||
           files.dir_exists(old_root + "\\" + first_folder);
}

// The line with the stretch from its first double quote to the end of the last `marker` after
// that quote replaced by a quote and `folder`; nothing when no `marker` follows the first quote.
// This is what replacing every match of the pattern `".*marker` does: the leftmost match begins
// at the first quote, its greedy run ends with the last marker, and no second match can follow.
// Two plain searches find it, where running the pattern would walk the line byte by byte. Where
// the folder name holding that marker goes on behind it (an old root "Moorvale2"), the rest of
// that name belongs to the old root too: left behind the new root, it would name a folder that is
// not there and grow again at the next move.
std::optional<std::string> moved_path(std::string_view line, const std::string& marker, const std::string& folder)
{
    const std::size_t quote = line.find('"');
    const std::size_t last = line.rfind(marker);
    if (quote == std::string_view::npos || last == std::string_view::npos || last <= quote) return std::nullopt;
    return std::string(line.substr(0, quote)) + "\"" + folder +
           std::string(line.substr(end_of_name(line, last + marker.size())));
}

}  // namespace

void zk_fz_set_user_home(plat::TextLines& xml)
{
    const bool www = plat::ports().files->dir_exists(stack_root_folder + "\\www");
    const std::string home =
        "\"" + in_markup(www ? stack_root_folder + "\\www" : fz_server_folder + "\\fz_root") + "\"";

    const std::vector<AccountElement> accounts = account_elements(xml);
    if (!accounts.empty()) {
        // The account's own first permission folder, when the file lists the account.
        const AccountElement* own = find_account(accounts, account_name);
        if (own == nullptr || !own->first_permission) return;
        const Place at = *own->first_permission;
        std::string line(xml[at.line]);
        if (set_permission_dir(line, at.column, home, true)) xml.set(at.line, std::move(line));
        return;
    }
    // A file without account elements: from the first line that names the account on.
    std::size_t i = 0;
    while (i < xml.size() && plat::pos(account_name, xml[i]) == 0) ++i;
    for (; i < xml.size(); ++i) {
        const std::size_t at = xml[i].find(permission_dir);
        if (at == std::string_view::npos) continue;
        std::string line(xml[i]);
        set_permission_dir(line, at, home, false);
        xml.set(i, std::move(line));
        return;
    }
}

namespace {
const char* const ssl_key_pattern = ".*SSL.Key.file.*certificate\\.crt.*";
const char* const ssl_certificate_pattern = ".*SSL.Certificate.file.*certificate\\.crt.*";
}  // namespace

bool taken_for_a_start_up_line_form(std::string_view line)
{
    return plat::pos(permission_dir, line) > 0 || plat::exec_regexpr(ssl_key_pattern, line) ||
           plat::exec_regexpr(ssl_certificate_pattern, line);
}

void zk_fz_set_ssl_paths(plat::TextLines& xml)
{
    const std::string folder = in_markup(fz_portable_folder);
    const std::string key_item =
        std::string(8, ' ') + "<Item name=\"SSL Key file\" type=\"string\">" + folder + "\\certificate.crt</Item>";
    const std::string certificate_item = std::string(8, ' ') + "<Item name=\"SSL Certificate file\" type=\"string\">" +
                                         folder + "\\certificate.crt</Item>";
    for (std::size_t i = 0; i < xml.size(); ++i) {
        // Both patterns need the file's name: the many lines without it are passed over cheaply.
        if (xml[i].find("certificate.crt") == std::string_view::npos) continue;
        if (plat::exec_regexpr(ssl_key_pattern, xml[i])) xml.set(i, key_item);
        // The line as it now stands.
        if (plat::exec_regexpr(ssl_certificate_pattern, xml[i])) xml.set(i, certificate_item);
    }
}

void zk_fz_relocate_permission_dirs(plat::TextLines& xml)
{
    const bool www = plat::ports().files->dir_exists(stack_root_folder + "\\www");
    const std::string marker = www ? "Moorvale" : "fz_root";
    const std::string folder = in_markup(www ? stack_root_folder : fz_root_folder);
    for (std::size_t i = 0; i < xml.size(); ++i) {
        const std::string_view line = xml[i];
        if (plat::pos(permission_dir, line) == 0) continue;
        if (stays_in_place(line, folder, marker)) continue;
        if (std::optional<std::string> moved = moved_path(line, marker, folder)) xml.set(i, std::move(*moved));
    }
}

}  // namespace main_unit
