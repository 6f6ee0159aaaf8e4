// A small well-formedness check of markup, enough for the server configuration's shape: one root
// element, elements that nest and close by name, attributes that are named once and quoted,
// "&" only as an entity or character reference, no "<" in values, and no character that markup
// does not allow (control characters but tab, CR and LF, U+FFFE and U+FFFF). A byte that begins
// no UTF-8 character is taken as one character of an 8-bit file. The declaration, comments,
// CDATA sections and a document type are skipped.
#pragma once

#include <cctype>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "unicode.h"

namespace lark_test {

// A single forward scan over the text. run() moves at_ along and hands each stretch to a helper
// that advances at_ itself and returns either an empty string or the first fault found. open_
// holds the names of the elements not yet closed, innermost last, and is what pairs each end tag
// with its start tag.
class XmlCheck {
public:
    // Empty when the text is well-formed; otherwise what is wrong and where.
    static std::string fault(const std::string& text) { return XmlCheck(text).run(); }

private:
    // The checker holds only a reference to the text, so it must not outlive it; fault() builds
    // and uses it within one expression.
    explicit XmlCheck(const std::string& text) : t_(text) {}

    // The order of the tests matters: the declaration, comment and CDATA forms are tried before
    // the bare "<!", since "<!" also begins the other two. root_seen records that a start tag has
    // been met.
    std::string run()
    {
        bool root_seen = false;
        while (at_ < t_.size()) {
            if (t_[at_] != '<') {
                // open_ is empty both before the root and after it closes, so text in either place
                // may hold only blanks.
                if (std::string f = character_data(open_.empty()); !f.empty()) return f;
                continue;
            }
            if (skip("<?", "?>") || skip("<!--", "-->") || skip("<![CDATA[", "]]>") || skip("<!", ">")) continue;
            if (t_.compare(at_, 2, "</") == 0) {
                at_ += 2;
                const std::string name = read_name();
                blanks();
                // An end tag must name the innermost open element. Blanks may come before ">" but
                // not before the name. For example, "<a><b></a>" fails here, because "a" is
                // compared with the open "b".
                if (open_.empty() || name != open_.back() || !take('>')) return where("unexpected </" + name + ">");
                open_.pop_back();
                continue;
            }
            // Reached only when the nesting depth is back to zero after a root, which is a second
            // top-level start tag.
            if (open_.empty() && root_seen) return where("a second root element");
            root_seen = true;
            // root_seen is set before the tag is parsed, so a self-closing root such as "<r/>"
            // still counts as the root.
            if (std::string f = start_tag(); !f.empty()) return f;
        }
        // Only the innermost unclosed element is named, although more may be open.
        if (!open_.empty()) return "<" + open_.back() + "> is never closed";
        return root_seen ? std::string() : "no root element";
    }

    // Called with at_ on "<". A tag ending in ">" pushes its name to await an end tag; one ending
    // in "/>" pushes nothing. attributes holds the names already seen, so a repeated name fails.
    std::string start_tag()
    {
        ++at_;
        const std::string name = read_name();
        if (name.empty()) return where("a tag without a name");
        std::set<std::string> attributes;
        for (;;) {
            // spaced records whether blanks came first, since an attribute must be separated from
            // the tag name or the previous value. For example, "<a x='1'y='2'>" fails at y.
            const bool spaced = blanks();
            if (take('>')) {
                open_.push_back(name);
                return {};
            }
            if (t_.compare(at_, 2, "/>") == 0) {
                at_ += 2;
                return {};
            }
            if (!spaced) return where("no blank before an attribute of <" + name + ">");
            const std::string attribute = read_name();
            if (attribute.empty() || !attributes.insert(attribute).second)
                return where("bad attribute in <" + name + ">");
            blanks();
            if (!take('=')) return where("attribute " + attribute + " without =");
            blanks();
            if (at_ >= t_.size() || (t_[at_] != '"' && t_[at_] != '\'')) return where("unquoted " + attribute);
            const char quote = t_[at_++];
            // Each value character goes through one_character, so references and forbidden
            // characters are checked as in text. Only the opening kind of quote ends the value, so
            // the other kind may appear inside it.
            while (at_ < t_.size() && t_[at_] != quote) {
                if (t_[at_] == '<') return where("< in attribute " + attribute);
                if (std::string f = one_character(); !f.empty()) return f;
            }
            // Reached when the text ends before the closing quote.
            if (!take(quote)) return where("attribute " + attribute + " never ends");
        }
    }

    // Text up to the next "<"; outside the root element only blanks.
    std::string character_data(bool outside)
    {
        while (at_ < t_.size() && t_[at_] != '<') {
            if (outside && !is_blank(t_[at_])) return where("text outside the root element");
            if (std::string f = one_character(); !f.empty()) return f;
        }
        return {};
    }

    // Consumes one character and moves past it: a byte at or above 0x80 by the length decode_utf8
    // reports, a reference through its ";", and any other byte by one.
    std::string one_character()
    {
        const unsigned char c = static_cast<unsigned char>(t_[at_]);
        if (c < 0x20 && !is_blank(t_[at_])) return where("control character " + std::to_string(c));
        if (c >= 0x80) {
            const plat::Utf8Char u = plat::decode_utf8(t_, at_);
            if (u.valid && (u.code_point == 0xFFFE || u.code_point == 0xFFFF))
                return where("character U+FFF" + std::string(u.code_point == 0xFFFE ? "E" : "F"));
            // at_ moves by u.length whether or not the sequence decoded as valid; only a valid
            // U+FFFE or U+FFFF is refused.
            at_ += u.length;
            return {};
        }
        if (c != '&') {
            ++at_;
            return {};
        }
        // ref is the text between "&" and the next ";", or empty when no ";" follows; an empty ref
        // matches neither form and fails.
        const std::size_t semicolon = t_.find(';', at_);
        const std::string ref =
            semicolon == std::string::npos ? std::string() : t_.substr(at_ + 1, semicolon - at_ - 1);
        static const std::set<std::string> named = {"amp", "lt", "gt", "quot", "apos"};
        // "#x1F" passes, because ref[1] is 'x' so hex digits are checked from index 2. "#12" is
        // checked as decimal from index 1. "#x" alone is refused explicitly, and "#" fails on
        // size. "#X41" is checked as decimal, so the 'X' fails it.
        const bool numeric = ref.size() > 1 && ref[0] == '#' &&
                             ref.find_first_not_of(ref[1] == 'x' ? "0123456789abcdefABCDEF" : "0123456789",
                                                   ref[1] == 'x' ? 2 : 1) == std::string::npos &&
                             ref != "#x";
        if (named.count(ref) == 0 && !numeric) return where("& that starts no reference");
        // semicolon cannot be npos here, because an empty ref was refused above.
        at_ = semicolon + 1;
        return {};
    }

    // Returns false without moving when opening is absent at at_. Otherwise it jumps past the
    // first closing found from at_, or to the end of the text if there is none, so nothing after
    // an unclosed construct is checked.
    bool skip(const char* opening, const char* closing)
    {
        if (t_.compare(at_, std::string(opening).size(), opening) != 0) return false;
        const std::size_t end = t_.find(closing, at_);
        at_ = end == std::string::npos ? t_.size() : end + std::string(closing).size();
        return true;
    }

    // Accepts letters, digits, "_", ":", "-", "." and any byte at or above 0x80, without decoding.
    // The result may be empty; start_tag tests for that, and an empty end-tag name never matches
    // open_.
    std::string read_name()
    {
        const std::size_t start = at_;
        while (at_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[at_])) != 0 ||
                                   std::string("_:-.").find(t_[at_]) != std::string::npos ||
                                   static_cast<unsigned char>(t_[at_]) >= 0x80)) {
            ++at_;
        }
        return t_.substr(start, at_ - start);
    }

    static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // The return value tells start_tag whether a separator came before an attribute.
    bool blanks()
    {
        const std::size_t start = at_;
        while (at_ < t_.size() && is_blank(t_[at_])) ++at_;
        return at_ > start;
    }
    bool take(char c)
    {
        if (at_ >= t_.size() || t_[at_] != c) return false;
        ++at_;
        return true;
    }
    // The position given is a byte offset into the text, not a line or column.
    std::string where(const std::string& what) const { return what + " at byte " + std::to_string(at_); }

    const std::string& t_;
    std::size_t at_ = 0;
    std::vector<std::string> open_;
};

}  // namespace lark_test
