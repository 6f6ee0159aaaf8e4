// The account and port changes: the refusals, the server configuration's edits and zk_fz.ini.
#include "main_unit.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "account_elements.h"
#include "ini_file.h"
#include "main_unit_internal.h"
#include "ports.h"
#include "strutils.h"
#include "text_file.h"

namespace main_unit {

namespace {

// The first line of the scope that holds `old_text` gets every occurrence of it inside the scope
// replaced by `new_text`; false when no line holds it.
bool replace_in_first_line(plat::TextLines& lines, const AccountScope& scope, const std::string& old_text,
                           const std::string& new_text)
{
    if (!scope.searchable) return false;
    const std::size_t first_line = scope.within ? scope.within->begin.line : 0;
    for (std::size_t i = first_line; i < lines.size(); ++i) {
        if (scope.within && i > scope.within->end.line) break;
        const auto [first, last] = scope_columns(scope, lines, i);
        const std::string_view line = lines[i];
        if (plat::pos(old_text, line.substr(first, last - first)) == 0) continue;
        const std::string part(line.substr(first, last - first));
        lines.set(i, std::string(line.substr(0, first)) + plat::replace_all(part, old_text, new_text) +
                         std::string(line.substr(last)));
        return true;
    }
    return false;
}

// --- Saving -----------------------------------------------------------------------------------

// One value: when the edit differs from the last saved value, `edit` changes the line that holds
// the old value; only when it found one are the file, the pair of values and zk_fz.ini updated,
// in that order.
void save_block(const std::string& text, std::string& current, std::string& last_saved, const char* key,
                const std::function<bool(plat::TextLines&)>& edit)
{
    if (text == last_saved) return;
    plat::TextLines xml = load_xml();
    if (!edit(xml)) return;
    save_xml(xml);
    current = text;
    last_saved = current;
    zk_write_ini(zk_fz_ini_path, "FTP", key, current);
}

std::string port_item(const std::string& port)
{
    return "<Item name=\"Serverports\" type=\"string\">" + port + "</Item>";
}

std::string digest(const std::string& text) { return plat::ports().digest->md5_hex(text); }

// The account's Name value becomes `name`. In a file without account elements the first line
// that holds the old name has every occurrence of it replaced.
bool rename_account(plat::TextLines& lines, const std::string& name)
{
    const std::vector<AccountElement> accounts = account_elements(lines);
    if (accounts.empty()) return replace_in_first_line(lines, {true, std::nullopt}, old_account_name, name);
    const AccountElement* own = find_account(accounts, old_account_name);
    if (own == nullptr) return false;
    const Span& value = *own->name_value;
    std::string line(lines[value.begin.line]);
    line.replace(value.begin.column, value.end.column - value.begin.column, "\"" + name + "\"");
    lines.set(value.begin.line, std::move(line));
    return true;
}

// A port as the server and the port check take it: a number from 1 to 65535, written without
// leading zeros (the listener table is searched by the port's decimal text).
bool valid_port(const std::string& port)
{
    if (port.empty() || port.size() > 5 || port[0] == '0') return false;
    if (port.find_first_not_of("0123456789") != std::string::npos) return false;
    return std::stoi(port) <= 65535;
}

// A user name that the Name attribute of the server's configuration cannot hold as typed: the file
// would no longer be well-formed markup, or would read the name back otherwise (line breaks and
// tabs in a value read as blanks).
bool unfit_for_name_attribute(const std::string& name)
{
    return name.find_first_of("&<>\"") != std::string::npos ||
           std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

const char* const nothing_saved = "\r\nNothing has been saved.";

// Why the edits cannot be saved as they stand, or nothing. Only values that would be written are
// looked at.
std::string save_refusal(bool account_blocks, const std::string& name, const std::string& password,
                         const std::string& port)
{
    if (account_blocks && name != old_account_name) {
        if (name.empty()) return std::string("The user name cannot be empty.") + nothing_saved;
        if (unfit_for_name_attribute(name)) {
            return "The user name\r\n\r\n" + name +
                   "\r\n\r\nholds a character that the FTP server's configuration cannot take "
                   "(& < > \" or a control character)." +
                   nothing_saved;
        }
        // Two accounts of one name: at the next start the first of them would be taken for this one.
        const std::vector<AccountElement> accounts = account_elements(load_xml());
        const AccountElement* own = find_account(accounts, old_account_name);
        const AccountElement* named = find_account(accounts, name);
        if (named != nullptr && named != own) {
            return "The user name\r\n\r\n" + name + "\r\n\r\nbelongs to another account of the FTP server." +
                   nothing_saved;
        }
    }
    if (account_blocks && password != old_account_password && password.find_first_of("\r\n") != std::string::npos) {
        return std::string("The user password holds a line break, which zk_fz.ini cannot keep.") + nothing_saved;
    }
    if (port != old_ftp_port && !valid_port(port)) {
        return "The port\r\n\r\n" + port + "\r\n\r\nis not a number from 1 to 65535." + nothing_saved;
    }
    return {};
}

// zk_fz.ini's reader drops blanks and control characters at both ends of a value and one pair of
// like quotes around it; a value it would change that way is written inside one more pair of
// double quotes, which the reader takes off again.
std::string ini_value(const std::string& value)
{
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (!quoted && plat::trim(value) == value) return value;
    return "\"" + value + "\"";
}

}  // namespace

void zk_fz_save_changes()
{
    if (fz_running) {
        warn("To change parameters first stop ZileZilla Server");
        return;
    }

    const std::string name = main->LB_set_user_name->text();
    const std::string password = main->LB_set_user_password->text();
    const std::string port = main->Ed_port->text();
    // The account edits show the account only when start-up ran to its end and found it in the
    // file. Otherwise they are empty, disabled or never filled: nothing in them is a change, and a
    // password search would only find another account's digest.
    const bool account_blocks = user_found && startup_complete;
    if (const std::string refusal = save_refusal(account_blocks, name, password, port); !refusal.empty()) {
        warn(refusal);
        return;
    }

    if (account_blocks) {
        save_block(name, account_name, old_account_name, "Account_Name",
                   [&](plat::TextLines& lines) { return rename_account(lines, name); });
        save_block(password, account_password, old_account_password, "Account_password", [&](plat::TextLines& lines) {
            return replace_in_first_line(lines, account_scope(lines, old_account_name), digest(old_account_password),
                                         digest(password));
        });
    }
    save_block(port, ftp_port, old_ftp_port, "FTP_port", [&](plat::TextLines& lines) {
        return replace_in_first_line(lines, {true, std::nullopt}, port_item(old_ftp_port), port_item(port));
    });
}

void zk_write_ini(const std::string& file_name, const std::string& section, const std::string& key,
                  const std::string& value)
{
    plat::IniFile ini(file_name);
    ini.write_string(section, key, ini_value(value));
}

}  // namespace main_unit
