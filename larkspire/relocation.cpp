// The start-up edits that carry the server configuration's paths to where the stack now lies.
#include "main_unit.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// Whether the permission path of the line (after its first double quote) already lies in
// `folder` and needs no move. Folders are compared as Windows compares them.
//
// The move takes the last `marker` of a line to end the old root. A path inside the folder with
// no `marker` after the folder would grow by the rest of the folder at every start, so it stays.
// Where the folder is not itself named `marker` (a drive root, or a root named otherwise), a
// path inside it may still hold an old root of that name: a stack moved from E:\old\Moorvale to
// the root of drive E leaves such paths. A path with a folder named exactly `marker` after the
// current folder is moved.
bool already_relocated(std::string_view line, const std::string& folder, const std::string& marker)
{
    const std::size_t quote = line.find('"');
    if (quote == std::string_view::npos || folder.empty()) return false;
    const std::optional<std::size_t> length = spelled_prefix(line, quote + 1, folder);
    if (!length) return false;
    const std::size_t after = quote + 1 + *length;
    if (after < line.size() && !is_separator(line[after]) && line[after] != '"') return false;
    if (line.find(marker, after) == std::string_view::npos) return true;

    const std::size_t name_start = folder.find_last_of("\\/:") + 1;
    if (same_path(folder.substr(name_start), marker)) return true;
    for (std::size_t at = line.find(marker, after); at != std::string_view::npos; at = line.find(marker, at + 1)) {
        const std::size_t end = at + marker.size();
        if (is_separator(line[at - 1]) && (end == line.size() || is_separator(line[end]) || line[end] == '"')) {
            return false;
        }
    }
    return true;
}

// The line with the stretch from its first double quote to the end of the last `marker` after
// that quote replaced by a quote and `folder`; nothing when no `marker` follows the first quote.
// This is what replacing every match of the pattern `".*marker` does: the leftmost match begins
// at the first quote, its greedy run ends with the last marker, and no second match can follow.
// Two plain searches find it, where running the pattern would walk the line byte by byte.
std::optional<std::string> moved_path(std::string_view line, const std::string& marker, const std::string& folder)
{
    const std::size_t quote = line.find('"');
    const std::size_t last = line.rfind(marker);
    if (quote == std::string_view::npos || last == std::string_view::npos || last <= quote) return std::nullopt;
    return std::string(line.substr(0, quote)) + "\"" + folder + std::string(line.substr(last + marker.size()));
}

}  // namespace

void zk_fz_set_user_home(plat::TextLines& xml)
{
    const bool www = plat::ports().files->dir_exists(stack_root_folder + "\\www");
    const std::string home =
        "\"" + in_markup(www ? stack_root_folder + "\\www" : fz_server_folder + "\\fz_root") + "\"";

    const AccountScope scope = account_scope(xml, account_name);
    if (!scope.searchable) return;
    // In a file without account elements: from the first line that names the account on.
    std::size_t i = scope.within ? scope.within->begin.line : 0;
    if (!scope.within) {
        while (i < xml.size() && plat::pos(account_name, xml[i]) == 0) ++i;
    }
    for (; i < xml.size(); ++i) {
        if (scope.within && i > scope.within->end.line) return;
        const auto [first, last] = scope_columns(scope, xml, i);
        const std::size_t at = xml[i].find(permission_dir, first);
        if (at == std::string_view::npos || at + permission_dir.size() > last) continue;
        std::string line(xml[i]);
        if (set_permission_dir(line, at, home, scope.within.has_value())) xml.set(i, std::move(line));
        return;
    }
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
        if (plat::exec_regexpr(".*SSL.Key.file.*certificate\\.crt.*", xml[i])) xml.set(i, key_item);
        // The line as it now stands.
        if (plat::exec_regexpr(".*SSL.Certificate.file.*certificate\\.crt.*", xml[i])) xml.set(i, certificate_item);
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
        if (already_relocated(line, folder, marker)) continue;
        if (std::optional<std::string> moved = moved_path(line, marker, folder)) xml.set(i, std::move(*moved));
    }
}

}  // namespace main_unit
