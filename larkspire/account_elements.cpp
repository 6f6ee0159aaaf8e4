#include "account_elements.h"

namespace main_unit {

namespace {

const std::string opening = "<User";
const std::string closing = "</User>";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "<User" at that column opens an account's tag, and is not the start of a longer name such as
// "<Users>".
bool opens_account(std::string_view line, std::size_t at)
{
    if (line.compare(at, opening.size(), opening) != 0) return false;
    const std::size_t after = at + opening.size();
    return after == line.size() || is_blank(line[after]) || line[after] == '>' || line[after] == '/';
}

template <typename Accept>
std::optional<Place> find_from(const plat::TextLines& lines, Place from, std::string_view text, Accept accept)
{
    for (std::size_t i = from.line; i < lines.size(); ++i) {
        for (std::size_t at = lines[i].find(text, i == from.line ? from.column : 0); at != std::string_view::npos;
             at = lines[i].find(text, at + 1)) {
            if (accept(lines[i], at)) return Place{i, at};
        }
    }
    return std::nullopt;
}

std::optional<Place> find_opening(const plat::TextLines& lines, Place from)
{
    return find_from(lines, from, opening, opens_account);
}

std::optional<Place> find_closing(const plat::TextLines& lines, Place from)
{
    return find_from(lines, from, closing, [](std::string_view, std::size_t) { return true; });
}

// Walks the lines character by character; the end of a line reads as a line break, which the
// markup takes as a blank.
class Cursor {
public:
    Cursor(const plat::TextLines& lines, Place at) : lines_(lines), at_(at) {}
    bool at_end() const { return at_.line >= lines_.size(); }
    char peek() const { return at_.column < lines_[at_.line].size() ? lines_[at_.line][at_.column] : '\n'; }
    void advance()
    {
        if (at_.column < lines_[at_.line].size()) {
            ++at_.column;
        } else {
            ++at_.line;
            at_.column = 0;
        }
    }
    void skip_blanks()
    {
        while (!at_end() && is_blank(peek())) advance();
    }
    Place place() const { return at_; }

private:
    const plat::TextLines& lines_;
    Place at_;
};

struct OpeningTag {
    bool complete = false;  // ended by ">" or "/>" after well-formed attributes
    bool self_closing = false;
    Place after;
    std::optional<Span> name_value;
    std::string name;
};

// Reads the attributes of the tag that begins at `start` up to its end. A tag that breaks off
// (a missing "=" or quote, or the end of the file) is incomplete, and its name is not taken.
OpeningTag read_opening_tag(const plat::TextLines& lines, Place start)
{
    OpeningTag tag;
    Cursor c(lines, {start.line, start.column + opening.size()});
    for (;;) {
        c.skip_blanks();
        if (c.at_end()) return {};
        if (c.peek() == '>' || c.peek() == '/') {
            tag.self_closing = c.peek() == '/';
            if (tag.self_closing) c.advance();
            if (c.at_end() || c.peek() != '>') return {};
            c.advance();
            tag.complete = true;
            tag.after = c.place();
            return tag;
        }
        std::string attribute;
        while (!c.at_end() && !is_blank(c.peek()) && c.peek() != '=' && c.peek() != '>' && c.peek() != '/') {
            attribute += c.peek();
            c.advance();
        }
        c.skip_blanks();
        if (c.at_end() || c.peek() != '=') return {};
        c.advance();
        c.skip_blanks();
        if (c.at_end() || (c.peek() != '"' && c.peek() != '\'')) return {};
        const char quote = c.peek();
        const Place value_begin = c.place();
        c.advance();
        std::string value;
        while (!c.at_end() && c.peek() != quote) {
            value += c.peek();
            c.advance();
        }
        if (c.at_end()) return {};
        c.advance();
        if (attribute == "Name" && !tag.name_value && value_begin.line == c.place().line) {
            tag.name_value = Span{value_begin, c.place()};
            tag.name = value;
        }
    }
}

}  // namespace

std::pair<std::size_t, std::size_t> Span::columns(const plat::TextLines& lines, std::size_t line) const
{
    if (line < begin.line || line > end.line || line >= lines.size()) return {0, 0};
    const std::size_t first = line == begin.line ? begin.column : 0;
    std::size_t last = line == end.line ? end.column : lines[line].size();
    if (last > lines[line].size()) last = lines[line].size();
    return {first, last < first ? first : last};
}

std::vector<AccountElement> account_elements(const plat::TextLines& lines)
{
    std::vector<AccountElement> accounts;
    const Place file_end{lines.size(), 0};
    Place from{};
    while (const std::optional<Place> start = find_opening(lines, from)) {
        const OpeningTag tag = read_opening_tag(lines, *start);
        AccountElement account;
        if (tag.complete && tag.self_closing) {
            account.element = {*start, tag.after};
        } else {
            const Place inside = tag.complete ? tag.after : Place{start->line, start->column + opening.size()};
            const std::optional<Place> close = find_closing(lines, inside);
            const std::optional<Place> next = find_opening(lines, inside);
            Place end = file_end;
            if (close && (!next || *close < *next)) {
                end = {close->line, close->column + closing.size()};
            } else if (next) {
                end = *next;
            }
            account.element = {*start, end};
        }
        if (tag.complete) {
            account.name_value = tag.name_value;
            account.name = tag.name;
        }
        accounts.push_back(account);
        from = account.element.end;
    }
    return accounts;
}

const AccountElement* find_account(const std::vector<AccountElement>& accounts, const std::string& name)
{
    if (name.empty()) return nullptr;
    for (const AccountElement& account : accounts) {
        if (account.name_value && account.name == name) return &account;
    }
    return nullptr;
}

AccountScope account_scope(const plat::TextLines& lines, const std::string& name)
{
    const std::vector<AccountElement> accounts = account_elements(lines);
    if (accounts.empty()) return {true, std::nullopt};
    if (const AccountElement* own = find_account(accounts, name)) return {true, own->element};
    return {};
}

std::pair<std::size_t, std::size_t> scope_columns(const AccountScope& scope, const plat::TextLines& lines,
                                                  std::size_t i)
{
    return scope.within ? scope.within->columns(lines, i) : std::pair<std::size_t, std::size_t>{0, lines[i].size()};
}

}  // namespace main_unit
