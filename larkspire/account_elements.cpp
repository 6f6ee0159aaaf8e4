#include "account_elements.h"

#include <string_view>

namespace main_unit {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the markup of the lines from a place on; the end of a line reads as a line break, which
// markup takes as a blank.
class Reader {
public:
    explicit Reader(const plat::TextLines& lines) : lines_(lines) {}

    bool at_end() const { return at_.line >= lines_.size(); }
    Place place() const { return at_; }
    void go_to(Place place) { at_ = place; }
    std::string_view line() const { return lines_[at_.line]; }
    char peek() const { return at_.column < line().size() ? line()[at_.column] : '\n'; }
    void advance()
    {
        if (at_.column < line().size()) {
            ++at_.column;
        } else {
            next_line();
        }
    }
    void skip_blanks()
    {
        while (!at_end() && is_blank(peek())) advance();
    }
    bool looking_at(std::string_view text) const { return line().substr(at_.column).starts_with(text); }

    // To the next "<" from here; false at the end of the lines.
    bool to_next_markup() { return to_next('<'); }
    // Past the next `text`, which no line break interrupts; to the end when there is none.
    void skip_past(std::string_view text)
    {
        for (; !at_end(); next_line()) {
            const std::size_t found = line().find(text, at_.column);
            if (found != std::string_view::npos) {
                at_.column = found + text.size();
                return;
            }
        }
    }
    // To the next `c`; false at the end of the lines.
    bool to_next(char c)
    {
        for (; !at_end(); next_line()) {
            const std::size_t found = line().find(c, at_.column);
            if (found != std::string_view::npos) {
                at_.column = found;
                return true;
            }
        }
        return false;
    }
    // A name in a tag: up to a blank, "=", "/", ">", a quote or "<". A view into the lines.
    std::string_view read_name()
    {
        const std::string_view l = line();
        std::size_t end = at_.column;
        while (end < l.size() && !is_blank(l[end]) && l[end] != '=' && l[end] != '/' && l[end] != '>' &&
               l[end] != '"' && l[end] != '\'' && l[end] != '<') {
            ++end;
        }
        const std::string_view name = l.substr(at_.column, end - at_.column);
        at_.column = end;
        return name;
    }

private:
    void next_line()
    {
        ++at_.line;
        at_.column = 0;
    }

    const plat::TextLines& lines_;
    Place at_;
};

struct Tag {
    bool complete = false;  // ended by ">" or "/>" after well-formed attributes
    bool closing = false;
    bool self_closing = false;
    std::string_view name;
    Place name_at;  // where the name stands
    Place after;    // behind its ">"
    // Its Name attribute: the value with its quotes when it stands on one line, and its text.
    std::optional<Span> name_value;
    std::optional<std::string> name_attribute;
};

// Reads the tag whose "<" the reader stands at. A tag that breaks off (a missing "=" or quote, or
// the end of the lines) is incomplete.
Tag read_tag(Reader& r)
{
    Tag tag;
    r.advance();
    tag.closing = r.peek() == '/';
    if (tag.closing) r.advance();
    tag.name_at = r.place();
    tag.name = r.read_name();
    if (tag.name.empty()) return {};
    for (;;) {
        r.skip_blanks();
        if (r.at_end()) return {};
        if (r.peek() == '>' || (r.peek() == '/' && !tag.closing)) {
            tag.self_closing = r.peek() == '/';
            if (tag.self_closing) r.advance();
            if (r.at_end() || r.peek() != '>') return {};
            r.advance();
            tag.complete = true;
            tag.after = r.place();
            return tag;
        }
        if (tag.closing) return {};
        const std::string_view attribute = r.read_name();
        if (attribute.empty()) return {};
        r.skip_blanks();
        if (r.at_end() || r.peek() != '=') return {};
        r.advance();
        r.skip_blanks();
        if (r.at_end() || (r.peek() != '"' && r.peek() != '\'')) return {};
        const char quote = r.peek();
        const Place value_begin = r.place();
        r.advance();
        // Only the Name value is kept; the others are passed over.
        const bool keep = attribute == "Name" && !tag.name_attribute;
        std::string value;
        for (;;) {
            if (r.at_end()) return {};
            const std::string_view rest = r.line().substr(r.place().column);
            const std::size_t end = rest.find(quote);
            if (end != std::string_view::npos) {
                if (keep) value += rest.substr(0, end);
                r.go_to({r.place().line, r.place().column + end + 1});
                break;
            }
            if (keep) (value += rest) += '\n';
            r.go_to({r.place().line + 1, 0});
        }
        if (keep) {
            tag.name_attribute = std::move(value);
            if (value_begin.line == r.place().line) tag.name_value = Span{value_begin, r.place()};
        }
    }
}

// A declaration such as a document type, with any "[...]" part and quoted text in it.
void skip_declaration(Reader& r)
{
    int brackets = 0;
    char quote = 0;
    for (; !r.at_end(); r.advance()) {
        const char c = r.peek();
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            r.advance();
            return;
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
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t open = none;  // the element not yet closed
    bool permission_seen = false;
    Reader r(lines);
    while (r.to_next_markup()) {
        if (r.looking_at("<!--")) {
            r.skip_past("-->");
            continue;
        }
        if (r.looking_at("<![CDATA[")) {
            r.skip_past("]]>");
            continue;
        }
        if (r.looking_at("<?")) {
            r.skip_past("?>");
            continue;
        }
        if (r.looking_at("<!")) {
            skip_declaration(r);
            continue;
        }
        const Place begin = r.place();
        const Tag tag = read_tag(r);
        if (!tag.complete) {
            // A lone "<": the markup goes on behind it.
            r.go_to({begin.line, begin.column + 1});
            continue;
        }
        if (tag.name == "User") {
            if (open != none) {
                accounts[open].element.end = tag.closing ? tag.after : begin;
                open = none;
            }
            if (tag.closing) continue;
            AccountElement account;
            account.element = {begin, tag.after};
            account.name_value = tag.name_value;
            account.name = tag.name_attribute.value_or("");
            accounts.push_back(account);
            if (!tag.self_closing) open = accounts.size() - 1;
            permission_seen = false;
            continue;
        }
        if (open == none || tag.closing) continue;
        AccountElement& account = accounts[open];
        if (tag.name == "Option" && tag.name_attribute == "Pass" && !tag.self_closing && !account.password_digest) {
            const std::size_t end = lines[tag.after.line].find('<', tag.after.column);
            if (end != std::string_view::npos) account.password_digest = Span{tag.after, {tag.after.line, end}};
        }
        if (tag.name == "Permission" && !permission_seen) {
            permission_seen = true;
            if (lines[tag.name_at.line].substr(tag.name_at.column).starts_with("Permission Dir="))
                account.first_permission = tag.name_at;
        }
    }
    if (open != none) accounts[open].element.end = {lines.size(), 0};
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

AccountScope account_scope(const std::vector<AccountElement>& accounts, const std::string& name)
{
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
