// Regular expressions: a pattern compiler and a Pike-style matcher over byte strings.
#include <bitset>
#include <map>
#include <cctype>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "sqstdrex.h"

namespace {

// Counted repeats are expanded into copies of their body, so both the count and the
// whole program are capped: a hostile pattern must fail to compile, not eat memory.
constexpr int kMaxRepeatCount = 1000;
constexpr size_t kMaxProgramSize = 20000;
// Nested groups are parsed recursively; this bounds the parser's stack use.
constexpr int kMaxNesting = 200;
// Every live matcher thread carries two slots per group; this keeps that copy small.
constexpr int kMaxGroups = 100;

using CharSet = std::bitset<256>;

enum class Op : uint8_t { Char, Any, Set, LineBegin, LineEnd, WordBoundary, NotWordBoundary, Split, Jump, Save, Match, Balanced };

struct Inst {
    Op op;
    unsigned char ch = 0;
    int x = 0;  // jump target, first split branch, capture slot or set index
    int y = 0;  // second split branch
};

// Parse tree of a pattern; the compiler turns it into the instruction list.
struct Node {
    enum Kind { Empty, Char, Any, Set, LineBegin, LineEnd, WordBoundary, NotWordBoundary, Concat, Alternate, Repeat, Group, Balanced } kind;
    unsigned char ch = 0;
    int set = 0;
    int group = -1;  // capture number for Group, -1 for a non-capturing group
    int min = 0, max = 0;  // Repeat bounds, max -1 for no upper bound
    std::vector<Node> kids;

    explicit Node(Kind k = Empty) : kind(k) {}
};

bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

// The predefined classes (\d, \w, ...); a capital letter is the complement of its lowercase class.
bool predefinedSet(char letter, CharSet &out) {
    int (*test)(int) = nullptr;
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'l': test = [](int c) { return std::islower(c); }; break;
    case 'u': test = [](int c) { return std::isupper(c); }; break;
    case 'a': test = [](int c) { return std::isalpha(c); }; break;
    case 'w': test = [](int c) { return static_cast<int>(isWordChar(static_cast<unsigned char>(c))); }; break;
    case 's': test = [](int c) { return std::isspace(c); }; break;
    case 'd': test = [](int c) { return std::isdigit(c); }; break;
    case 'x': test = [](int c) { return std::isxdigit(c); }; break;
    case 'c': test = [](int c) { return std::iscntrl(c); }; break;
    case 'p': test = [](int c) { return std::ispunct(c); }; break;
    default: return false;
    }
    // \l and \u name lowercase and uppercase letters; their capitals are ordinary escapes.
    if (letter == 'L' || letter == 'U') return false;
    out.reset();
    for (int c = 0; c < 128; ++c)
        if (test(c)) out.set(c);
    if (std::isupper(static_cast<unsigned char>(letter))) out.flip();
    return true;
}

int escapedChar(char c) {
    switch (c) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case 'f': return '\f';
    default: return c;
    }
}

class Parser {
public:
    Parser(const char *pattern, std::vector<CharSet> &sets) : p_(pattern), sets_(sets) {}

    bool parse(Node &root, const char *&error) {
        root = Node{Node::Group};
        root.group = -1;
        Node body;
        if (!parseAlternation(body, 0)) { error = error_; return false; }
        if (*p_ == ')') { error = "unbalanced ')'"; return false; }
        root.kids.push_back(std::move(body));
        return true;
    }

    int groups() const { return groups_; }

private:
    bool fail(const char *message) { error_ = message; return false; }

    bool parseAlternation(Node &out, int depth) {
        if (depth > kMaxNesting) return fail("pattern nested too deeply");
        Node first;
        if (!parseConcat(first, depth)) return false;
        if (*p_ != '|') { out = std::move(first); return true; }
        out = Node{Node::Alternate};
        out.kids.push_back(std::move(first));
        while (*p_ == '|') {
            ++p_;
            Node next;
            if (!parseConcat(next, depth)) return false;
            out.kids.push_back(std::move(next));
        }
        return true;
    }

    bool parseConcat(Node &out, int depth) {
        out = Node{Node::Concat};
        while (*p_ && *p_ != '|' && *p_ != ')') {
            Node atom;
            if (!parseAtom(atom, depth)) return false;
            if (!parseQuantifier(atom)) return false;
            out.kids.push_back(std::move(atom));
        }
        return true;
    }

    bool parseQuantifier(Node &atom) {
        int min, max;
        switch (*p_) {
        case '*': min = 0; max = -1; ++p_; break;
        case '+': min = 1; max = -1; ++p_; break;
        case '?': min = 0; max = 1; ++p_; break;
        case '{': if (!parseBraces(min, max)) return false; break;
        default: return true;
        }
        if (*p_ == '*' || *p_ == '+' || *p_ == '?' || *p_ == '{') return fail("nothing to repeat");
        Node rep{Node::Repeat};
        rep.min = min;
        rep.max = max;
        rep.kids.push_back(std::move(atom));
        atom = std::move(rep);
        return true;
    }

    bool parseNumber(int &value) {
        if (!std::isdigit(static_cast<unsigned char>(*p_))) return fail("number expected in repetition");
        value = 0;
        while (std::isdigit(static_cast<unsigned char>(*p_))) {
            value = value * 10 + (*p_++ - '0');
            if (value > kMaxRepeatCount) return fail("repetition count too large");
        }
        return true;
    }

    bool parseBraces(int &min, int &max) {
        ++p_;  // '{'
        if (!parseNumber(min)) return false;
        max = min;
        if (*p_ == ',') {
            ++p_;
            max = -1;
            if (*p_ != '}' && !parseNumber(max)) return false;
        }
        if (*p_ != '}') return fail("expected '}'");
        ++p_;
        if (max != -1 && max < min) return fail("invalid repetition range");
        return true;
    }

    bool parseAtom(Node &out, int depth) {
        char c = *p_++;
        switch (c) {
        case '(': return parseGroup(out, depth);
        case '[': return parseSet(out);
        case '.': out = Node{Node::Any}; return true;
        case '^': out = Node{Node::LineBegin}; return true;
        case '$': out = Node{Node::LineEnd}; return true;
        case '*': case '+': case '?': case '{': return fail("nothing to repeat");
        case '\\': return parseEscape(out);
        default: out = Node{Node::Char}; out.ch = static_cast<unsigned char>(c); return true;
        }
    }

    bool parseGroup(Node &out, int depth) {
        out = Node{Node::Group};
        if (p_[0] == '?' && p_[1] == ':') {
            p_ += 2;
            out.group = -1;
        } else {
            if (groups_ == kMaxGroups) return fail("too many groups in pattern");
            out.group = ++groups_;
        }
        Node body;
        if (!parseAlternation(body, depth + 1)) return false;
        if (*p_ != ')') return fail("expected paren");
        ++p_;
        out.kids.push_back(std::move(body));
        return true;
    }

    bool parseEscape(Node &out) {
        char c = *p_;
        if (!c) return fail("trailing '\\' in pattern");
        ++p_;
        if (c == 'b' || c == 'B') {
            out = Node{c == 'b' ? Node::WordBoundary : Node::NotWordBoundary};
            return true;
        }
        if (c == 'm') {
            // \mXY: text from an X to its matching Y, nested pairs included.
            if (!p_[0] || !p_[1]) return fail("balanced chars expected");
            out = Node{Node::Balanced};
            out.ch = static_cast<unsigned char>(*p_++);
            out.set = static_cast<unsigned char>(*p_++);
            return true;
        }
        CharSet set;
        if (predefinedSet(c, set)) {
            out = Node{Node::Set};
            out.set = addSet(set);
            return true;
        }
        out = Node{Node::Char};
        out.ch = static_cast<unsigned char>(escapedChar(c));
        return true;
    }

    // One member of a bracket class: a character (possibly escaped) or a predefined class.
    bool parseSetItem(CharSet &set, int &single) {
        single = -1;
        char c = *p_++;
        if (c != '\\') { single = static_cast<unsigned char>(c); return true; }
        char e = *p_;
        if (!e) return fail("expected ']'");
        ++p_;
        CharSet predefined;
        if (predefinedSet(e, predefined)) { set |= predefined; return true; }
        single = static_cast<unsigned char>(escapedChar(e));
        return true;
    }

    bool parseSet(Node &out) {
        CharSet set;
        bool negate = false;
        if (*p_ == '^') { negate = true; ++p_; }
        if (*p_ == ']') return fail("empty character class");
        while (*p_ && *p_ != ']') {
            int low;
            if (!parseSetItem(set, low)) return false;
            if (low < 0) continue;
            if (p_[0] == '-' && p_[1] && p_[1] != ']') {
                ++p_;
                int high;
                if (!parseSetItem(set, high)) return false;
                if (high < 0) return fail("invalid range in character class");
                if (high < low) return fail("invalid range in character class");
                for (int ch = low; ch <= high; ++ch) set.set(ch);
            } else {
                set.set(low);
            }
        }
        if (*p_ != ']') return fail("expected ']'");
        ++p_;
        if (negate) set.flip();
        out = Node{Node::Set};
        out.set = addSet(set);
        return true;
    }

    int addSet(const CharSet &set) {
        sets_.push_back(set);
        return static_cast<int>(sets_.size() - 1);
    }

    const char *p_;
    std::vector<CharSet> &sets_;
    const char *error_ = "invalid pattern";
    int groups_ = 0;
};

class Compiler {
public:
    explicit Compiler(std::vector<Inst> &prog) : prog_(prog) {}

    bool emit(const Node &n) {
        if (prog_.size() > kMaxProgramSize) return false;
        switch (n.kind) {
        case Node::Empty: return true;
        case Node::Char: add({Op::Char, n.ch}); return true;
        case Node::Any: add({Op::Any}); return true;
        case Node::Balanced: add({Op::Balanced, n.ch, n.set}); return true;
        case Node::Set: add({Op::Set, 0, n.set}); return true;
        case Node::LineBegin: add({Op::LineBegin}); return true;
        case Node::LineEnd: add({Op::LineEnd}); return true;
        case Node::WordBoundary: add({Op::WordBoundary}); return true;
        case Node::NotWordBoundary: add({Op::NotWordBoundary}); return true;
        case Node::Concat:
            for (const Node &k : n.kids)
                if (!emit(k)) return false;
            return true;
        case Node::Alternate: return emitAlternate(n);
        case Node::Repeat: return emitRepeat(n);
        case Node::Group: return emitGroup(n);
        }
        return false;
    }

private:
    int add(Inst i) {
        prog_.push_back(i);
        return static_cast<int>(prog_.size() - 1);
    }
    int here() const { return static_cast<int>(prog_.size()); }

    bool emitGroup(const Node &n) {
        if (n.group >= 0) add({Op::Save, 0, 2 * n.group});
        if (!emit(n.kids[0])) return false;
        if (n.group >= 0) add({Op::Save, 0, 2 * n.group + 1});
        return true;
    }

    // a|b|c: each branch but the last is tried first through a split; all jump to the end.
    bool emitAlternate(const Node &n) {
        std::vector<int> jumps;
        for (size_t i = 0; i < n.kids.size(); ++i) {
            int split = -1;
            if (i + 1 < n.kids.size()) split = add({Op::Split});
            if (split >= 0) prog_[split].x = here();
            if (!emit(n.kids[i])) return false;
            if (i + 1 < n.kids.size()) {
                jumps.push_back(add({Op::Jump}));
                prog_[split].y = here();
            }
        }
        for (int j : jumps) prog_[j].x = here();
        return true;
    }

    // Greedy repeats: the mandatory copies, then a loop or a chain of optional copies.
    bool emitRepeat(const Node &n) {
        const Node &body = n.kids[0];
        for (int i = 0; i < n.min; ++i)
            if (!emit(body)) return false;
        if (n.max == -1) {
            int split = add({Op::Split});
            prog_[split].x = here();
            if (!emit(body)) return false;
            add({Op::Jump, 0, split});
            prog_[split].y = here();
            return true;
        }
        std::vector<int> splits;
        for (int i = n.min; i < n.max; ++i) {
            int split = add({Op::Split});
            prog_[split].x = here();
            splits.push_back(split);
            if (!emit(body)) return false;
        }
        for (int s : splits) prog_[s].y = here();
        return true;
    }

    std::vector<Inst> &prog_;
};

// The threads alive at one text position, in priority order, each with its capture slots.
class ThreadList {
public:
    void init(size_t progSize, size_t slots) {
        slots_ = slots;
        mark_.assign(progSize, 0);
    }
    void clear() {
        pcs_.clear();
        caps_.clear();
        ++generation_;
    }
    bool visit(int pc) {
        if (mark_[pc] == generation_) return false;
        mark_[pc] = generation_;
        return true;
    }
    void push(int pc, const std::vector<const char *> &caps) {
        pcs_.push_back(pc);
        caps_.insert(caps_.end(), caps.begin(), caps.end());
    }
    size_t size() const { return pcs_.size(); }
    int pc(size_t i) const { return pcs_[i]; }
    const char *const *caps(size_t i) const { return caps_.data() + i * slots_; }

private:
    size_t slots_ = 0;
    std::vector<int> pcs_;
    std::vector<const char *> caps_;
    std::vector<uint32_t> mark_;
    uint32_t generation_ = 1;
};

}  // namespace

struct SQRex {
    std::vector<Inst> prog;
    std::vector<CharSet> sets;
    int subexpressions = 1;  // the whole match plus each capturing group
    std::vector<const char *> found;  // capture slots of the last successful match

    bool run(const char *begin, const char *end, bool wholeText);

private:
    struct Work { int pc; int slot; const char *old; };  // slot >= 0: restore, else explore pc

    void addThread(ThreadList &list, int pc, const char *sp, std::vector<const char *> &caps);
    bool assertionHolds(Op op, const char *sp) const;

    // Where the run that opens at offset `at` closes for the balanced instruction pc, or -1.
    // Each instruction pairs its characters over the whole text once, so scans stay linear.
    ptrdiff_t balancedClose(int pc, ptrdiff_t at) {
        auto it = closes_.find(pc);
        if (it == closes_.end()) {
            const unsigned char open = prog[pc].ch, closing = static_cast<unsigned char>(prog[pc].x);
            std::vector<ptrdiff_t> match(static_cast<size_t>(textEnd_ - textBegin_), -1), opens;
            for (ptrdiff_t q = 0; q < textEnd_ - textBegin_; ++q) {
                unsigned char k = static_cast<unsigned char>(textBegin_[q]);
                if (k == closing && !opens.empty()) {
                    match[static_cast<size_t>(opens.back())] = q;
                    opens.pop_back();
                } else if (k == open) {
                    opens.push_back(q);
                }
            }
            it = closes_.emplace(pc, std::move(match)).first;
        }
        return it->second[static_cast<size_t>(at)];
    }

    const char *textBegin_ = nullptr;
    const char *textEnd_ = nullptr;
    std::vector<Work> work_;
    std::map<int, std::vector<ptrdiff_t>> closes_;
};

bool SQRex::assertionHolds(Op op, const char *sp) const {
    switch (op) {
    case Op::LineBegin: return sp == textBegin_;
    case Op::LineEnd: return sp == textEnd_;
    default: break;
    }
    bool before = sp > textBegin_ && isWordChar(static_cast<unsigned char>(sp[-1]));
    bool after = sp < textEnd_ && isWordChar(static_cast<unsigned char>(*sp));
    return (before != after) == (op == Op::WordBoundary);
}

// Follows jumps, splits, saves and assertions from pc without consuming input, and adds
// every reachable consuming instruction to the list. An explicit work stack keeps deep
// programs off the C stack; capture slots are restored as each branch is left.
void SQRex::addThread(ThreadList &list, int pc, const char *sp, std::vector<const char *> &caps) {
    work_.clear();
    work_.push_back({pc, -1, nullptr});
    while (!work_.empty()) {
        Work w = work_.back();
        work_.pop_back();
        if (w.slot >= 0) { caps[w.slot] = w.old; continue; }
        if (!list.visit(w.pc)) continue;
        const Inst &in = prog[w.pc];
        switch (in.op) {
        case Op::Jump: work_.push_back({in.x, -1, nullptr}); break;
        case Op::Split:
            work_.push_back({in.y, -1, nullptr});
            work_.push_back({in.x, -1, nullptr});
            break;
        case Op::Save:
            // A group inside a repeat keeps what its first pass took.
            if (in.x < 2 || !caps[in.x]) {
                work_.push_back({0, in.x, caps[in.x]});
                caps[in.x] = sp;
            }
            work_.push_back({w.pc + 1, -1, nullptr});
            break;
        case Op::LineBegin: case Op::LineEnd: case Op::WordBoundary: case Op::NotWordBoundary:
            if (assertionHolds(in.op, sp)) work_.push_back({w.pc + 1, -1, nullptr});
            break;
        default: list.push(w.pc, caps); break;
        }
    }
}

// Leftmost match, preferring earlier alternatives and longer repeats. With wholeText the
// match must start at begin and end at end.
bool SQRex::run(const char *begin, const char *end, bool wholeText) {
    textBegin_ = begin;
    textEnd_ = end;
    const size_t slots = static_cast<size_t>(subexpressions) * 2;
    ThreadList lists[2];
    lists[0].init(prog.size(), slots);
    lists[1].init(prog.size(), slots);
    ThreadList *current = &lists[0], *next = &lists[1];
    std::vector<const char *> caps(slots, nullptr);
    // Threads past a balanced run wait here until the scan reaches the text after it.
    struct Delayed { const char *at; int pc; std::vector<const char *> caps; };
    std::vector<Delayed> delayed;
    closes_.clear();
    bool matched = false;
    for (const char *sp = begin;; ++sp) {
        for (size_t d = 0; d < delayed.size();) {
            if (delayed[d].at != sp) { ++d; continue; }
            // Once a match is known, only a thread that started no later can still beat it.
            if (!matched || delayed[d].caps[0] <= found[0]) addThread(*current, delayed[d].pc, sp, delayed[d].caps);
            delayed.erase(delayed.begin() + static_cast<std::ptrdiff_t>(d));
        }
        if (!matched && (!wholeText || sp == begin)) {
            std::fill(caps.begin(), caps.end(), nullptr);
            addThread(*current, 0, sp, caps);
        }
        if (current->size() == 0 && delayed.empty() && (matched || wholeText)) break;
        const unsigned char c = sp < end ? static_cast<unsigned char>(*sp) : 0;
        const char *cutoff = nullptr;  // threads that started here or later lose to a match found
        for (size_t i = 0; i < current->size(); ++i) {
            if (cutoff && current->caps(i)[0] >= cutoff) continue;
            const Inst &in = prog[current->pc(i)];
            bool advance = false;
            switch (in.op) {
            case Op::Char: advance = sp < end && c == in.ch; break;
            case Op::Any: advance = sp < end; break;
            case Op::Set: advance = sp < end && sets[in.x].test(c); break;
            case Op::Balanced: {
                if (sp >= end || c != in.ch) break;
                ptrdiff_t close = balancedClose(current->pc(i), sp - begin);
                if (close >= 0)
                    delayed.push_back({begin + close + 1, current->pc(i) + 1,
                                       std::vector<const char *>(current->caps(i), current->caps(i) + slots)});
                break;
            }
            case Op::Match:
                if (wholeText && sp != end) break;
                // The leftmost start wins; at the same start, the thread that gets here later
                // outranked the earlier match (lower-priority threads were cut off).
                if (!matched || current->caps(i)[0] <= found[0]) found.assign(current->caps(i), current->caps(i) + slots);
                matched = true;
                cutoff = current->caps(i)[0];
                continue;
            default: break;
            }
            if (advance) {
                caps.assign(current->caps(i), current->caps(i) + slots);
                addThread(*next, current->pc(i) + 1, sp + 1, caps);
            }
        }
        std::swap(current, next);
        next->clear();
        if (sp >= end) break;
    }
    return matched;
}

bool sqstd::RexMatchRange(SQRex *exp, const SQChar *begin, const SQChar *end) { return exp->run(begin, end, true); }

extern "C" {

SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error) {
    SQRex *exp = new (std::nothrow) SQRex;
    if (!exp) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    Node root;
    Parser parser(pattern, exp->sets);
    const char *message = nullptr;
    bool ok = parser.parse(root, message);
    if (ok) {
        exp->subexpressions = parser.groups() + 1;
        exp->prog.push_back({Op::Save, 0, 0});
        ok = Compiler(exp->prog).emit(root) && exp->prog.size() <= kMaxProgramSize;
        if (!ok) message = "pattern too large";
        exp->prog.push_back({Op::Save, 0, 1});
        exp->prog.push_back({Op::Match});
    }
    if (!ok) {
        if (error) *error = message;
        delete exp;
        return nullptr;
    }
    return exp;
}

void sqstd_rex_free(SQRex *exp) { delete exp; }

SQBool sqstd_rex_match(SQRex *exp, const SQChar *text) {
    return sqstd::RexMatchRange(exp, text, text + std::char_traits<char>::length(text)) ? SQTrue : SQFalse;
}

SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end,
                             const SQChar **out_begin, const SQChar **out_end) {
    if (!exp->run(text_begin, text_end, false)) return SQFalse;
    if (out_begin) *out_begin = exp->found[0];
    if (out_end) *out_end = exp->found[1];
    return SQTrue;
}

SQBool sqstd_rex_search(SQRex *exp, const SQChar *text, const SQChar **out_begin, const SQChar **out_end) {
    return sqstd_rex_searchrange(exp, text, text + std::char_traits<char>::length(text), out_begin, out_end);
}

SQInteger sqstd_rex_getsubexpcount(SQRex *exp) { return exp->subexpressions; }

SQBool sqstd_rex_getsubexp(SQRex *exp, SQInteger n, SQRexMatch *subexp) {
    if (n < 0 || n >= exp->subexpressions) return SQFalse;
    const size_t slot = static_cast<size_t>(n) * 2;
    const bool taken = slot + 1 < exp->found.size() && exp->found[slot] && exp->found[slot + 1];
    subexp->begin = taken ? exp->found[slot] : nullptr;
    subexp->len = taken ? exp->found[slot + 1] - exp->found[slot] : 0;
    return SQTrue;
}

}  // extern "C"
