// The FTP accounts of "FileZilla Server.xml", found in its lines: where each <User ...> element
// begins and ends and where its Name value stands, so that an edit meant for one account can be
// kept inside that account's element. The file is not parsed as a whole; only the account tags
// are read, and an opening tag may run over several lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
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
    // From "<User" to the end of its "/>", or to the end of the "</User>" that closes it. An
    // element that is never closed ends where the next account begins, or with the file.
    Span element;
    // The Name value with its quotes, when the opening tag gives one on a single line.
    std::optional<Span> name_value;
    std::string name;  // the text between those quotes, as it stands in the file
};

// Every account element, in the file's order.
std::vector<AccountElement> account_elements(const plat::TextLines& lines);

// The first element whose Name is exactly `name`; nothing for an empty name.
const AccountElement* find_account(const std::vector<AccountElement>& accounts, const std::string& name);

}  // namespace main_unit
