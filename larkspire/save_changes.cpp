// The account and port changes: the refusals, the server configuration's edits and zk_fz.ini.
#include "main_unit.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "account_elements.h"
#include "ini_file.h"
#include "main_unit_internal.h"
#include "ports.h"
#include "strutils.h"
#include "text_file.h"
#include "unicode.h"

namespace main_unit {

namespace {

const char* const name_key = "Account_Name";
const char* const password_key = "Account_password";
const char* const port_key = "FTP_port";

// The first line of the scope whose part inside the scope holds `text`.
std::optional<std::size_t> first_line_holding(const plat::TextLines& lines, const AccountScope& scope,
                                              const std::string& text)
{
    if (!scope.searchable) return std::nullopt;
    const std::size_t first_line = scope.within ? scope.within->begin.line : 0;
    for (std::size_t i = first_line; i < lines.size(); ++i) {
        if (scope.within && i > scope.within->end.line) break;
        const auto [first, last] = scope_columns(scope, lines, i);
        if (plat::pos(text, lines[i].substr(first, last - first)) > 0) return i;
    }
    return std::nullopt;
}

// The first line of the scope that holds `old_text` gets every occurrence of it inside the scope
// replaced by `new_text`; false when no line holds it.
bool replace_in_first_line(plat::TextLines& lines, const AccountScope& scope, const std::string& old_text,
                           const std::string& new_text)
{
    const std::optional<std::size_t> i = first_line_holding(lines, scope, old_text);
    if (!i) return false;
    const auto [first, last] = scope_columns(scope, lines, *i);
    const std::string_view line = lines[*i];
    const std::string part(line.substr(first, last - first));
    lines.set(*i, std::string(line.substr(0, first)) + plat::replace_all(part, old_text, new_text) +
                      std::string(line.substr(last)));
    return true;
}

bool any_line_holds(const plat::TextLines& lines, const std::string& text)
{
    return first_line_holding(lines, {true, std::nullopt}, text).has_value();
}

std::string port_item(const std::string& port)
{
    return "<Item name=\"Serverports\" type=\"string\">" + port + "</Item>";
}

std::string digest(const std::string& text) { return plat::ports().digest->md5_hex(text); }

// The account's Name value becomes `name`; the line it stands on, or nothing when the account is
// not there. In a file without account elements the first line that holds the old name has every
// occurrence of it replaced.
std::optional<std::size_t> rename_account(plat::TextLines& lines, const std::string& name)
{
    const std::vector<AccountElement> accounts = account_elements(lines);
    if (accounts.empty()) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (plat::pos(old_account_name, lines[i]) == 0) continue;
            lines.set(i, plat::replace_all(std::string(lines[i]), old_account_name, name));
            return i;
        }
        return std::nullopt;
    }
    const AccountElement* own = find_account(accounts, old_account_name);
    if (own == nullptr) return std::nullopt;
    const Span& value = *own->name_value;
    std::string line(lines[value.begin.line]);
    line.replace(value.begin.column, value.end.column - value.begin.column, "\"" + name + "\"");
    lines.set(value.begin.line, std::move(line));
    return value.begin.line;
}

// The password digest of the account named `account`. Where its element gives its Pass option on
// one line, that option's text is the digest (so that a name or anything else of the account
// that happens to spell the digest is never taken for it); otherwise the account's lines are
// searched for the digest.
struct DigestPlace {
    std::optional<Span> option;  // the Pass option's text
    AccountScope scope;          // where to search without one
};

DigestPlace digest_place(const plat::TextLines& lines, const std::string& account)
{
    const std::vector<AccountElement> accounts = account_elements(lines);
    const AccountElement* own = find_account(accounts, account);
    if (own != nullptr && own->password_digest) return {own->password_digest, {}};
    return {std::nullopt, account_scope(accounts, account)};
}

std::string_view text_of(const plat::TextLines& lines, const Span& span)
{
    return lines[span.begin.line].substr(span.begin.column, span.end.column - span.begin.column);
}

bool change_digest(plat::TextLines& lines, const std::string& account, const std::string& old_digest,
                   const std::string& new_digest)
{
    const DigestPlace place = digest_place(lines, account);
    if (!place.option) return replace_in_first_line(lines, place.scope, old_digest, new_digest);
    if (text_of(lines, *place.option) != old_digest) return false;
    std::string line(lines[place.option->begin.line]);
    line.replace(place.option->begin.column, place.option->end.column - place.option->begin.column, new_digest);
    lines.set(place.option->begin.line, std::move(line));
    return true;
}

bool holds_digest(const plat::TextLines& lines, const std::string& account, const std::string& digest_text)
{
    const DigestPlace place = digest_place(lines, account);
    if (place.option) return text_of(lines, *place.option) == digest_text;
    return first_line_holding(lines, place.scope, digest_text).has_value();
}

bool holds_name(const plat::TextLines& lines, const std::string& name)
{
    const std::vector<AccountElement> accounts = account_elements(lines);
    return accounts.empty() ? any_line_holds(lines, name) : find_account(accounts, name) != nullptr;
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

// Text that markup cannot carry in a file that says it is UTF-8: bytes that are no UTF-8
// character, and the two non-characters U+FFFE and U+FFFF, which no markup reader takes.
bool holds_what_markup_cannot(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const plat::Utf8Char c = plat::decode_utf8(text, at);
        if (!c.valid || c.code_point == 0xFFFE || c.code_point == 0xFFFF) return true;
        at += c.length;
    }
    return false;
}

bool control_character(char c) { return static_cast<unsigned char>(c) < 32 && c != '\t'; }

const char* const nothing_saved = "\r\nNothing has been saved.";

std::string about_name(const std::string& name, const std::string& why)
{
    return "The user name\r\n\r\n" + name + "\r\n\r\n" + why + nothing_saved;
}

// Why the edits cannot be saved as they stand, or nothing: the reasons that need no file. Only
// changed values, which would be written, are looked at.
std::string refusal(bool name_changed, const std::string& name, bool password_changed, const std::string& password,
                    bool port_changed, const std::string& port)
{
    if (name_changed) {
        if (name.empty()) return std::string("The user name cannot be empty.") + nothing_saved;
        if (unfit_for_name_attribute(name)) {
            return about_name(name,
                              "holds a character that the FTP server's configuration cannot take "
                              "(& < > \" or a control character).");
        }
        if (holds_what_markup_cannot(name)) {
            return about_name(name,
                              "holds a character that markup does not allow (U+FFFE, U+FFFF or a byte that is "
                              "not UTF-8).");
        }
    }
    if (password_changed) {
        if (password.find_first_of("\r\n") != std::string::npos) {
            return std::string("The user password holds a line break, which zk_fz.ini cannot keep.") + nothing_saved;
        }
        if (std::any_of(password.begin(), password.end(), control_character) || holds_what_markup_cannot(password)) {
            return std::string(
                       "The user password holds a character that markup does not allow (a control character, "
                       "U+FFFE, U+FFFF or a byte that is not UTF-8).") +
                   nothing_saved;
        }
    }
    if (port_changed && !valid_port(port)) {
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

// The values a save is about to write, kept beside zk_fz.ini until both files hold them. Each
// file is replaced in one safe step, but the two only one after the other: a kill or a file that
// cannot be written in between would leave the account's name in the configuration and another
// in zk_fz.ini, and the next start could no longer find the account.
std::string saving_note_path() { return zk_fz_ini_path + ".saving"; }

struct Saved {
    const char* key;
    std::string value;
    std::string* current;
    std::string* last_saved;
    std::string* shown;
};

void write_saving_note(const std::vector<Saved>& saved)
{
    plat::LineList note{{"[FTP]"}, plat::Bom::none};
    for (const Saved& each : saved) note.lines.push_back(std::string(each.key) + "=" + ini_value(each.value));
    plat::save_lines(saving_note_path(), note, {});
}

// An edit holds a change when it differs from the value last saved and from what the window
// showed of it (which differs from the value where the value is not UTF-8).
bool changed(const std::string& text, const std::string& last_saved, const std::string& shown)
{
    return text != last_saved && text != shown;
}

}  // namespace

void finish_interrupted_save()
{
    plat::FileSystem& files = *plat::ports().files;
    const std::string note_path = saving_note_path();
    if (!files.file_exists(note_path)) return;
    const plat::IniFile note(note_path);
    // No value holds a line break: one reads where the note has none.
    const auto noted = [&](const char* key) -> std::optional<std::string> {
        const std::string value = note.read_string("FTP", key, "\n");
        return value == "\n" ? std::nullopt : std::optional<std::string>(value);
    };
    const plat::TextLines xml = load_xml();
    const plat::IniFile ini(zk_fz_ini_path);
    const auto give_ini = [&](const char* key, const std::string& value, const char* default_value) {
        if (ini.read_string("FTP", key, default_value) != value) zk_write_ini(zk_fz_ini_path, "FTP", key, value);
    };

    std::string account = ini.read_string("FTP", name_key, "zk_user");
    if (const auto name = noted(name_key); name && holds_name(xml, *name)) {
        give_ini(name_key, *name, "zk_user");
        account = *name;
    }
    if (const auto password = noted(password_key); password && holds_digest(xml, account, digest(*password)))
        give_ini(password_key, *password, "kq_wolf408");
    if (const auto port = noted(port_key); port && any_line_holds(xml, port_item(*port)))
        give_ini(port_key, *port, "21");
    files.delete_file(note_path);
}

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
    const bool name_changed = account_blocks && changed(name, old_account_name, shown_account_name);
    const bool password_changed = account_blocks && changed(password, old_account_password, shown_account_password);
    const bool port_changed = changed(port, old_ftp_port, shown_ftp_port);
    if (const std::string why = refusal(name_changed, name, password_changed, password, port_changed, port);
        !why.empty()) {
        warn(why);
        return;
    }
    if (!name_changed && !password_changed && !port_changed) {
        finish_interrupted_save();
        return;
    }

    plat::TextLines xml = load_xml();
    std::vector<Saved> saved;
    if (name_changed) {
        // Two accounts of one name: at the next start the first of them would be taken for this one.
        const std::vector<AccountElement> accounts = account_elements(xml);
        const AccountElement* named = find_account(accounts, name);
        if (named != nullptr && named != find_account(accounts, old_account_name)) {
            warn(about_name(name, "belongs to another account of the FTP server."));
            return;
        }
        if (const std::optional<std::size_t> line = rename_account(xml, name)) {
            if (taken_for_a_start_up_line_form(xml[*line])) {
                warn(about_name(name,
                                "would be read as a permission folder or an SSL file of the FTP server's "
                                "configuration at the next start."));
                return;
            }
            saved.push_back({name_key, name, &account_name, &old_account_name, &shown_account_name});
        }
    }
    finish_interrupted_save();
    const std::string& account = saved.empty() ? old_account_name : name;
    if (password_changed && change_digest(xml, account, digest(old_account_password), digest(password)))
        saved.push_back({password_key, password, &account_password, &old_account_password, &shown_account_password});
    if (port_changed && replace_in_first_line(xml, {true, std::nullopt}, port_item(old_ftp_port), port_item(port)))
        saved.push_back({port_key, port, &ftp_port, &old_ftp_port, &shown_ftp_port});
    if (saved.empty()) return;

    // The note first, then the configuration, then zk_fz.ini: whichever step breaks off, the note
    // lets the next save or start bring zk_fz.ini to what the configuration holds.
    write_saving_note(saved);
    save_xml(xml);
    for (const Saved& each : saved) *each.current = *each.last_saved = *each.shown = each.value;
    for (const Saved& each : saved) zk_write_ini(zk_fz_ini_path, "FTP", each.key, each.value);
    plat::ports().files->delete_file(saving_note_path());
}

void zk_write_ini(const std::string& file_name, const std::string& section, const std::string& key,
                  const std::string& value)
{
    plat::IniFile ini(file_name);
    ini.write_string(section, key, ini_value(value));
}

}  // namespace main_unit
