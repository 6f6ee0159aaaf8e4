// The FTP accounts of "FileZilla Server.xml", found in its lines: where each <User ...> element
// begins and ends, where its Name value, its password digest and its first permission folder
// stand, so that an edit meant for one account is kept inside that account's element. The file is
// not parsed into a tree: its markup is read once from the top (comments, CDATA sections,
// declarations and quoted attribute values are passed over, so no "<User" inside them counts),
// and a tag may run over several lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text_file.h"

namespace main_unit {

// A place between two characters of the list: before `column` of line `line`.
struct Place {
    std::size_t line = 0;
    std::size_t column = 0;
    auto operator<=>(const Place&) const = default;
};

// The characters from `begin` up to `end`, which is not included.
struct Span {
    Place begin;
    Place end;
    // Columns [first, last) of line `line` that lie inside the span (first == last: none).
    std::pair<std::size_t, std::size_t> columns(const plat::TextLines& lines, std::size_t line) const;
};

struct AccountElement {
    // From "<User" to the end of its "/>", or to the end of the "</User>" (blanks allowed before
    // its ">") that closes it. An element that is never closed ends where the next account
    // begins, or with the file.
    Span element;
    // The Name value with its quotes, when the opening tag gives one on a single line.
    std::optional<Span> name_value;
    std::string name;  // the text between those quotes, as it stands in the file
    // The text of its <Option Name="Pass"> element, when it stands on the line of that tag.
    std::optional<Span> password_digest;
    // Where "Permission Dir=" of its first <Permission> tag stands, when the tag begins so.
    std::optional<Place> first_permission;
};

// Every account element, in the file's order.
std::vector<AccountElement> account_elements(const plat::TextLines& lines);

// The first element whose Name is exactly `name`; nothing for an empty name.
const AccountElement* find_account(const std::vector<AccountElement>& accounts, const std::string& name);

// Where an edit of one account may look in the server configuration's lines. Where the file has
// account elements, only inside that account's own one (and nowhere when it has none), so that
// a name, path or password digest that also occurs in another account is never taken for this
// account's. A file without any account element is searched line by line from the top.
struct AccountScope {
    bool searchable = false;
    std::optional<Span> within;  // nothing: the whole file
};

AccountScope account_scope(const std::vector<AccountElement>& accounts, const std::string& name);

// Columns [first, last) of line i that the scope covers.
std::pair<std::size_t, std::size_t> scope_columns(const AccountScope& scope, const plat::TextLines& lines,
                                                  std::size_t i);

}  // namespace main_unit
