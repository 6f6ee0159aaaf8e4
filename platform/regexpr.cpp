#include "regexpr.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"

// A small engine of our own instead of std::regex: the standard engines backtrack recursively,
// so one long line (a configuration file written on a single line) overflows the stack or takes
// minutes. Here the pattern is compiled to a program for a thread-list machine that walks the
// text once, keeps no recursion on the text and gives the same leftmost, greedy-first match a
// backtracking engine would. Texts are byte strings; a character is one byte.

namespace plat {

namespace {

using ByteSet = std::bitset<256>;

constexpr int max_repeat = 1000;  // upper bound of a counted repetition
constexpr int max_depth = 200;    // nesting of groups
constexpr std::size_t max_program = 100000;

[[noreturn]] void fail(const std::string& pattern, const std::string& why)
{
    throw ERegExpr("Invalid regular expression \"" + pattern + "\": " + why);
}

bool is_word(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

ByteSet one(char c)
{
    ByteSet s;
    s.set(static_cast<unsigned char>(c));
    return s;
}

ByteSet digits()
{
    ByteSet s;
    for (std::size_t c = '0'; c <= '9'; ++c) s.set(c);
    return s;
}

ByteSet word_chars()
{
    ByteSet s;
    for (std::size_t c = 0; c < s.size(); ++c) {
        if (is_word(static_cast<unsigned char>(c))) s.set(c);
    }
    return s;
}

ByteSet spaces()
{
    ByteSet s;
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) s.set(static_cast<unsigned char>(c));
    return s;
}

// The lowest byte of a set (0 for an empty one).
std::size_t first_of(const ByteSet& s)
{
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s.test(k)) return k;
    }
    return 0;
}

enum class Op : std::uint8_t { chars, split, jump, bol, eol, word_boundary, not_word_boundary, match };

struct Node {
    enum Kind { chars, assertion, concat, alternation, repeat } kind = chars;
    ByteSet set;        // chars
    Op test = Op::bol;  // assertion: bol, eol, word_boundary or not_word_boundary
    std::vector<std::unique_ptr<Node>> kids;
    int min = 0, max = -1;  // repeat; max -1: no upper bound
    bool greedy = true;
};

using NodePtr = std::unique_ptr<Node>;

NodePtr make(Node::Kind kind)
{
    auto n = std::make_unique<Node>();
    n->kind = kind;
    return n;
}

NodePtr assertion(Op test)
{
    NodePtr n = make(Node::assertion);
    n->test = test;
    return n;
}

class Parser {
public:
    explicit Parser(const std::string& pattern) : p_(pattern) {}

    NodePtr parse()
    {
        NodePtr n = alternation(0);
        if (at_ < p_.size()) fail(p_, "unmatched )");
        return n;
    }

private:
    bool more() const { return at_ < p_.size(); }
    char peek() const { return p_[at_]; }

    NodePtr alternation(int depth)
    {
        if (depth > max_depth) fail(p_, "groups nested too deeply");
        NodePtr first = concatenation(depth);
        if (!more() || peek() != '|') return first;
        NodePtr alt = make(Node::alternation);
        alt->kids.push_back(std::move(first));
        while (more() && peek() == '|') {
            ++at_;
            alt->kids.push_back(concatenation(depth));
        }
        return alt;
    }

    NodePtr concatenation(int depth)
    {
        NodePtr seq = make(Node::concat);
        while (more() && peek() != '|' && peek() != ')') {
            NodePtr a = atom(depth);
            a = quantified(std::move(a));
            seq->kids.push_back(std::move(a));
        }
        return seq;
    }

    // A well-formed {n}, {n,} or {n,m} at the current position; nothing otherwise (then "{" is
    // taken literally).
    std::optional<std::pair<int, int>> counted()
    {
        std::size_t i = at_ + 1;
        auto number = [&](int& out) {
            const std::size_t b = i;
            long v = 0;
            while (i < p_.size() && p_[i] >= '0' && p_[i] <= '9') {
                v = v * 10 + (p_[i] - '0');
                if (v > max_repeat) v = max_repeat + 1;
                ++i;
            }
            out = static_cast<int>(v);
            return i > b;
        };
        int lo = 0, hi = 0;
        if (!number(lo)) return std::nullopt;
        if (i < p_.size() && p_[i] == '}') {
            hi = lo;
        } else if (i < p_.size() && p_[i] == ',') {
            ++i;
            if (!number(hi)) hi = -1;
            if (i >= p_.size() || p_[i] != '}') return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (lo > max_repeat || hi > max_repeat) fail(p_, "repetition count too large");
        if (hi != -1 && hi < lo) fail(p_, "repetition range out of order");
        at_ = i + 1;
        return std::make_pair(lo, hi);
    }

    bool quantifier_here()
    {
        if (!more()) return false;
        const char c = peek();
        if (c == '*' || c == '+' || c == '?') return true;
        if (c == '{') {
            const std::size_t keep = at_;
            const bool ok = counted().has_value();
            at_ = keep;
            return ok;
        }
        return false;
    }

    NodePtr quantified(NodePtr a)
    {
        if (!quantifier_here()) return a;
        if (a->kind == Node::assertion) fail(p_, "nothing to repeat");
        NodePtr r = make(Node::repeat);
        const char c = peek();
        if (c == '{') {
            const auto range = counted();
            r->min = range->first;
            r->max = range->second;
        } else {
            ++at_;
            r->min = c == '+' ? 1 : 0;
            r->max = c == '?' ? 1 : -1;
        }
        if (more() && peek() == '?') {
            r->greedy = false;
            ++at_;
        }
        if (quantifier_here()) fail(p_, "nested quantifier");
        r->kids.push_back(std::move(a));
        return r;
    }

    NodePtr chars(const ByteSet& set)
    {
        NodePtr n = make(Node::chars);
        n->set = set;
        return n;
    }

    NodePtr atom(int depth)
    {
        const char c = peek();
        ++at_;
        switch (c) {
            case '(': {
                if (at_ + 1 < p_.size() && p_[at_] == '?' && p_[at_ + 1] == ':') at_ += 2;
                NodePtr inner = alternation(depth + 1);
                if (!more() || peek() != ')') fail(p_, "missing )");
                ++at_;
                return inner;
            }
            case '*':
            case '+':
            case '?':
                fail(p_, "nothing to repeat");
            case '[':
                return chars(bracket());
            case '.':
                return chars(ByteSet().set());
            case '^':
                return assertion(Op::bol);
            case '$':
                return assertion(Op::eol);
            case '\\':
                return escape_atom();
            case '{':
                --at_;
                if (quantifier_here()) fail(p_, "nothing to repeat");
                ++at_;
                [[fallthrough]];
            default:
                return chars(one(c));
        }
    }

    // After a backslash outside a class.
    NodePtr escape_atom()
    {
        if (!more()) fail(p_, "trailing backslash");
        const char c = peek();
        if (c == 'b' || c == 'B') {
            ++at_;
            return assertion(c == 'b' ? Op::word_boundary : Op::not_word_boundary);
        }
        return chars(escape_set());
    }

    // The characters an escape stands for (the backslash already taken).
    ByteSet escape_set()
    {
        if (!more()) fail(p_, "trailing backslash");
        const char c = peek();
        ++at_;
        switch (c) {
            case 'd':
                return digits();
            case 'D':
                return ~digits();
            case 'w':
                return word_chars();
            case 'W':
                return ~word_chars();
            case 's':
                return spaces();
            case 'S':
                return ~spaces();
            case 'n':
                return one('\n');
            case 'r':
                return one('\r');
            case 't':
                return one('\t');
            case 'f':
                return one('\f');
            case 'v':
                return one('\v');
            case 'x': {
                int v = 0;
                for (int k = 0; k < 2; ++k) {
                    const int h = more() ? hex_value(peek()) : -1;
                    if (h < 0) fail(p_, "bad \\x escape");
                    v = v * 16 + h;
                    ++at_;
                }
                return one(static_cast<char>(v));
            }
            default:
                if (is_word(static_cast<unsigned char>(c))) fail(p_, std::string("unknown escape \\") + c);
                return one(c);
        }
    }

    // After "[": the class up to its "]". A "]" right after "[" or "[^" stands for itself.
    ByteSet bracket()
    {
        ByteSet s;
        bool negate = false;
        if (more() && peek() == '^') {
            negate = true;
            ++at_;
        }
        bool first = true;
        for (;;) {
            if (!more()) fail(p_, "missing ]");
            if (peek() == ']' && !first) {
                ++at_;
                break;
            }
            first = false;
            bool single = true;
            unsigned char lo = 0;
            if (peek() == '\\') {
                ++at_;
                const ByteSet e = escape_set();
                if (e.count() == 1) {
                    lo = static_cast<unsigned char>(first_of(e));
                } else {
                    s |= e;
                    single = false;
                }
            } else {
                lo = static_cast<unsigned char>(peek());
                ++at_;
            }
            if (!single) continue;
            // A range lo-hi, unless the "-" is the last character of the class.
            if (at_ + 1 < p_.size() && p_[at_] == '-' && p_[at_ + 1] != ']') {
                ++at_;
                unsigned char hi = 0;
                if (peek() == '\\') {
                    ++at_;
                    const ByteSet e = escape_set();
                    if (e.count() != 1) fail(p_, "bad class range");
                    hi = static_cast<unsigned char>(first_of(e));
                } else {
                    hi = static_cast<unsigned char>(peek());
                    ++at_;
                }
                if (hi < lo) fail(p_, "class range out of order");
                for (int k = lo; k <= hi; ++k) s.set(static_cast<std::size_t>(k));
            } else {
                s.set(lo);
            }
        }
        return negate ? ~s : s;
    }

    static int hex_value(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    const std::string& p_;
    std::size_t at_ = 0;
};

struct Inst {
    Op op = Op::match;
    int x = 0;  // chars: index of the set; split / jump: first target
    int y = 0;  // split: second (lower-priority) target
};

struct Program {
    std::vector<Inst> code;
    std::vector<ByteSet> sets;
    ByteSet first;  // the bytes a match can begin with; every byte when a match may be empty or
                    // begins with an assertion
};

class Compiler {
public:
    Compiler(const std::string& pattern, Program& prog) : pattern_(pattern), prog_(prog) {}

    void emit(const Node& n)
    {
        switch (n.kind) {
            case Node::chars:
                prog_.sets.push_back(n.set);
                add({Op::chars, static_cast<int>(prog_.sets.size() - 1), 0});
                break;
            case Node::assertion:
                add({n.test});
                break;
            case Node::concat:
                for (const auto& k : n.kids) emit(*k);
                break;
            case Node::alternation:
                alternation(n);
                break;
            case Node::repeat:
                repeat(n);
                break;
        }
    }

private:
    int here() const { return static_cast<int>(prog_.code.size()); }

    int add(Inst inst)
    {
        if (prog_.code.size() >= max_program) fail(pattern_, "pattern too complex");
        prog_.code.push_back(inst);
        return here() - 1;
    }

    void alternation(const Node& n)
    {
        std::vector<int> jumps;
        for (std::size_t k = 0; k + 1 < n.kids.size(); ++k) {
            const int split = add({Op::split});
            prog_.code[split].x = here();
            emit(*n.kids[k]);
            jumps.push_back(add({Op::jump}));
            prog_.code[split].y = here();
        }
        emit(*n.kids.back());
        for (int j : jumps) prog_.code[j].x = here();
    }

    // A split whose preferred branch is the body when greedy.
    void set_split(int split, int body, int out, bool greedy)
    {
        prog_.code[split].x = greedy ? body : out;
        prog_.code[split].y = greedy ? out : body;
    }

    void repeat(const Node& n)
    {
        const Node& body = *n.kids.front();
        for (int k = 0; k < n.min; ++k) emit(body);
        if (n.max == -1) {
            const int split = add({Op::split});
            emit(body);
            add({Op::jump, split, 0});
            set_split(split, split + 1, here(), n.greedy);
            return;
        }
        std::vector<int> splits;
        for (int k = n.min; k < n.max; ++k) {
            splits.push_back(add({Op::split}));
            emit(body);
        }
        for (int s : splits) set_split(s, s + 1, here(), n.greedy);
    }

    const std::string& pattern_;
    Program& prog_;
};

// The bytes the instructions reachable from the start without taking a character wait for.
ByteSet first_bytes(const Program& prog)
{
    ByteSet first;
    std::vector<bool> seen(prog.code.size(), false);
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        if (seen[static_cast<std::size_t>(at)]) continue;
        seen[static_cast<std::size_t>(at)] = true;
        const Inst& inst = prog.code[static_cast<std::size_t>(at)];
        switch (inst.op) {
            case Op::chars:
                first |= prog.sets[static_cast<std::size_t>(inst.x)];
                break;
            case Op::jump:
                stack.push_back(inst.x);
                break;
            case Op::split:
                stack.push_back(inst.x);
                stack.push_back(inst.y);
                break;
            default:  // a match or an assertion: no byte can be ruled out
                return ByteSet().set();
        }
    }
    return first;
}

// The longest run of single characters that every match holds, one after the other: a text
// without it cannot match, and that is found far faster than by the machine.
class RequiredText {
public:
    std::string longest(const Node& n)
    {
        visit(n);
        return best_;
    }

private:
    void visit(const Node& n)
    {
        switch (n.kind) {
            case Node::chars:
                if (n.set.count() == 1) keep(std::string(1, static_cast<char>(first_of(n.set))));
                break;
            case Node::concat: {
                std::string run;
                for (const auto& k : n.kids) {
                    if (k->kind == Node::chars && k->set.count() == 1) {
                        run += static_cast<char>(first_of(k->set));
                    } else if (k->kind != Node::assertion) {  // an assertion takes no character
                        keep(run);
                        run.clear();
                        visit(*k);
                    }
                }
                keep(run);
                break;
            }
            case Node::repeat:
                if (n.min > 0) visit(*n.kids.front());
                break;
            case Node::alternation:  // no branch is sure to be taken
            case Node::assertion:
                break;
        }
    }

    void keep(const std::string& run)
    {
        if (run.size() > best_.size()) best_ = run;
    }

    std::string best_;
};

// A pattern ready for use: its program and the text every match holds.
struct Compiled {
    Program prog;
    std::string required;
    std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher;

    Compiled(Program p, std::string r)
        : prog(std::move(p)), required(std::move(r)), searcher(required.begin(), required.end())
    {
    }
    Compiled(const Compiled&) = delete;  // the searcher points into `required`
    Compiled& operator=(const Compiled&) = delete;

    bool may_match(std::string_view text) const
    {
        return required.empty() || std::search(text.begin(), text.end(), searcher) != text.end();
    }
};

std::unique_ptr<const Compiled> compile(const std::string& pattern)
{
    Program prog;
    Parser parser(pattern);
    const NodePtr tree = parser.parse();
    Compiler compiler(pattern, prog);
    compiler.emit(*tree);
    prog.code.push_back({Op::match});
    prog.first = first_bytes(prog);
    return std::make_unique<const Compiled>(std::move(prog), RequiredText().longest(*tree));
}

// The programs use a handful of patterns, each on every line of a file: they are compiled once
// and kept, the most recently used first. The answer stays valid until the next call.
const Compiled& compiled(const std::string& pattern)
{
    constexpr std::size_t kept = 8;
    thread_local std::vector<std::pair<std::string, std::unique_ptr<const Compiled>>> cache;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].first != pattern) continue;
        std::rotate(cache.begin(), cache.begin() + static_cast<std::ptrdiff_t>(i),
                    cache.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return *cache.front().second;
    }
    std::unique_ptr<const Compiled> made = compile(pattern);
    if (cache.size() == kept) cache.pop_back();
    cache.insert(cache.begin(), {pattern, std::move(made)});
    return *cache.front().second;
}

// Runs the program over the text as a list of threads in priority order. Threads begin at every
// position from the start on, each behind those already running, until one reaches the end of
// the program: the pattern then matches.
class Machine {
public:
    Machine(const Program& prog, std::string_view text) : prog_(prog), text_(text), mark_(prog.code.size(), 0) {}

    bool matches()
    {
        std::vector<Thread> current, next;
        new_generation();
        for (std::size_t i = 0;; ++i) {
            // No thread runs: a match can only begin at a byte that starts one.
            if (current.empty() && !prog_.first.all()) {
                const std::size_t at = next_start(i);
                if (at >= text_.size()) break;
                if (at != i) {
                    i = at;
                    new_generation();  // the marks belonged to the position left behind
                }
            }
            add(current, 0, i);
            if (current.empty() && i >= text_.size()) break;
            new_generation();
            for (const Thread& t : current) {
                const Inst& inst = prog_.code[static_cast<std::size_t>(t.pc)];
                if (inst.op == Op::match) return true;
                if (i < text_.size() && prog_.sets[static_cast<std::size_t>(inst.x)].test(byte(i))) {
                    add(next, t.pc + 1, i + 1);
                }
            }
            if (i >= text_.size()) break;
            current.swap(next);
            next.clear();
        }
        return false;
    }

private:
    struct Thread {
        int pc;
    };

    // The marks tell which instructions a list already holds; each list has a generation.
    void new_generation()
    {
        if (++generation_ == 0) {
            std::fill(mark_.begin(), mark_.end(), 0);
            generation_ = 1;
        }
    }

    unsigned char byte(std::size_t i) const { return static_cast<unsigned char>(text_[i]); }

    // The first position from i on whose byte can begin a match, or the text's length.
    std::size_t next_start(std::size_t i) const
    {
        if (prog_.first.count() == 1) {
            const std::size_t at = text_.find(static_cast<char>(first_of(prog_.first)), i);
            return at == std::string_view::npos ? text_.size() : at;
        }
        while (i < text_.size() && !prog_.first.test(byte(i))) ++i;
        return i;
    }

    bool word_before(std::size_t pos) const { return pos > 0 && is_word(byte(pos - 1)); }
    bool word_after(std::size_t pos) const { return pos < text_.size() && is_word(byte(pos)); }

    // Follows the jumps, splits and assertions from pc (depth first, preferred branch first)
    // and appends the threads that wait for a character or have matched.
    void add(std::vector<Thread>& list, int pc, std::size_t pos)
    {
        stack_.clear();
        stack_.push_back(pc);
        while (!stack_.empty()) {
            const int at = stack_.back();
            stack_.pop_back();
            std::uint32_t& m = mark_[static_cast<std::size_t>(at)];
            if (m == generation_) continue;
            m = generation_;
            const Inst& inst = prog_.code[static_cast<std::size_t>(at)];
            switch (inst.op) {
                case Op::jump:
                    stack_.push_back(inst.x);
                    break;
                case Op::split:
                    stack_.push_back(inst.y);
                    stack_.push_back(inst.x);
                    break;
                case Op::bol:
                    if (pos == 0) stack_.push_back(at + 1);
                    break;
                case Op::eol:
                    if (pos == text_.size()) stack_.push_back(at + 1);
                    break;
                case Op::word_boundary:
                    if (word_before(pos) != word_after(pos)) stack_.push_back(at + 1);
                    break;
                case Op::not_word_boundary:
                    if (word_before(pos) == word_after(pos)) stack_.push_back(at + 1);
                    break;
                case Op::chars:
                case Op::match:
                    list.push_back({at});
                    break;
            }
        }
    }

    const Program& prog_;
    std::string_view text_;
    std::vector<std::uint32_t> mark_;
    std::uint32_t generation_ = 0;
    std::vector<int> stack_;
};

}  // namespace

bool exec_regexpr(const std::string& pattern, std::string_view text)
{
    const Compiled& c = compiled(pattern);
    if (!c.may_match(text)) return false;
    Machine machine(c.prog, text);
    return machine.matches();
}

}  // namespace plat
