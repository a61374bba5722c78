// Regular expressions: a pattern compiled into a graph of nodes, matched by walking it.
//
// The matcher is the language's own: it does not backtrack into a repeat or an alternation
// once they have matched. A repeat takes items one at a time and stops as soon as what
// follows it would match there and its count is satisfied; an alternation takes its first
// branch when that matches. Captures are numbered by the order groups are entered; a group
// inside a repeat takes the pass that entered it at its number.
//
// Patterns and texts come from scripts, so the walk is bounded: past a depth or a number of
// steps that no sensible pattern reaches, a search is given up (it reads as no match through
// the C functions; the script library raises an error).
#include <cctype>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "sqstdrex.h"

namespace {

// Node types past the byte values: a node whose type is a byte value matches that byte.
enum : int {
    kMaxChar = 0xFF,
    OP_GREEDY = kMaxChar + 1,
    OP_OR,
    OP_EXPR,       // a capturing group
    OP_NOCAPEXPR,  // (?: ... )
    OP_DOT,
    OP_CLASS,
    OP_NCLASS,
    OP_RANGE,
    OP_CHAR,
    OP_EOL,
    OP_BOL,
    OP_WB,      // \b or \B, the letter in `left`
    OP_CCLASS,  // \d, \w, ... the letter in `left`
    OP_MB,      // \m<open><close>, a balanced run
};

// Nested groups are parsed recursively; this bounds the parser's stack use.
constexpr int kMaxNesting = 200;
// The matcher's recursion and the work of one match attempt are bounded. The bound on steps lies
// well inside the budget a host gives a call (the game's: 10 million ticks, a step one), so that
// a costly pattern meets the error a script can catch before its budget runs out; a search over a
// long text may take some steps for each of its characters besides.
constexpr int kMaxMatchDepth = 2000;
constexpr uint64_t kMaxMatchSteps = 2000000;
constexpr uint64_t kMatchStepsPerChar = 16;
// Steps are charged to the running call this many at a time while a search goes on.
constexpr uint64_t kChargedSteps = 4096;

struct RexNode {
    int type;
    SQInteger left = -1;
    SQInteger right = -1;
    SQInteger next = -1;
};

// Characters compare as the C string's `char`, which is signed here.
inline int charCode(const char *p) { return static_cast<signed char>(*p); }

bool isPrintable(char c) { return std::isprint(static_cast<unsigned char>(c)) != 0; }

bool matchCharClass(SQInteger cclass, char ch) {
    const int c = static_cast<unsigned char>(ch);
    switch (cclass) {
    case 'a': return std::isalpha(c);
    case 'A': return !std::isalpha(c);
    case 'w': return std::isalnum(c) || c == '_';
    case 'W': return !std::isalnum(c) && c != '_';
    case 's': return std::isspace(c);
    case 'S': return !std::isspace(c);
    case 'd': return std::isdigit(c);
    case 'D': return !std::isdigit(c);
    case 'x': return std::isxdigit(c);
    case 'X': return !std::isxdigit(c);
    case 'c': return std::iscntrl(c);
    case 'C': return !std::iscntrl(c);
    case 'p': return std::ispunct(c);
    case 'P': return !std::ispunct(c);
    case 'l': return std::islower(c);
    case 'u': return std::isupper(c);
    default: return false;
    }
}

// Thrown out of the parser with the error text.
struct PatternError {
    const char *text;
};
// Thrown out of the parser when a charge stopped the call (its error set).
struct CompileStopped {};
// A node made by the parser costs the pattern's bytes it reads and the node it writes: charged
// this many ticks, a part of kChargedSteps nodes at a time.
constexpr SQInteger kTicksPerNode = 2;

}  // namespace

// The nodes and the matches count against the memory bound of the state that compiled the
// expression (none through the C functions).
struct SQRex {
    // The nodes are counted, and charged as the parser makes them (newNode).
    explicit SQRex(HSQMEMORYACCOUNT a)
        : account(a), nodes(SQAccountAllocator<RexNode>(a, false)), matches(SQAccountAllocator<SQRexMatch>(a)) {}
    HSQMEMORYACCOUNT account;
    std::vector<RexNode, SQAccountAllocator<RexNode>> nodes;
    std::vector<SQRexMatch, SQAccountAllocator<SQRexMatch>> matches;
    SQInteger first = 0;
    SQInteger subexpressions = 0;
    // Parsing.
    const char *p = nullptr;
    int nesting = 0;
    // Matching.
    const char *bol = nullptr;
    const char *eol = nullptr;
    SQInteger currsubexp = 0;
    int depth = 0;
    uint64_t steps = 0;
    uint64_t maxSteps = kMaxMatchSteps;
    bool gaveUp = false;
    // The call the steps are charged to as they are taken (none: not charged), the steps charged
    // so far, and whether a charge stopped the call.
    HSQUIRRELVM charged = nullptr;
    uint64_t chargedSteps = 0;
    bool stopped = false;

    // Parsing: the nodes made and not charged yet.
    uint64_t unchargedNodes = 0;
    void chargeNodes() {
        const uint64_t n = unchargedNodes;
        unchargedNodes = 0;
        if (charged != nullptr && n > 0 && SQ_FAILED(sq_chargework(charged, static_cast<SQInteger>(n) * kTicksPerNode)))
            throw CompileStopped{};
    }

    SQInteger newNode(int type) {
        if (charged != nullptr && ++unchargedNodes >= kChargedSteps) chargeNodes();
        RexNode n;
        n.type = type;
        if (type == OP_EXPR) n.right = subexpressions++;
        nodes.push_back(n);
        return static_cast<SQInteger>(nodes.size()) - 1;
    }

    [[noreturn]] static void error(const char *text) { throw PatternError{text}; }

    void expect(char c) {
        if (*p != c) error("expected paren");
        ++p;
    }

    SQInteger parseNumber() {
        SQInteger ret = *p++ - '0';
        SQInteger positions = 10;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            ret = ret * 10 + (*p++ - '0');
            if (positions == 1000000000) error("overflow in numeric constant");
            positions *= 10;
        }
        return ret;
    }

    // The character after a backslash inside a range, or a plain printable one.
    int escapeChar() {
        if (*p == '\\') {
            ++p;
            switch (*p) {
            case 'v': ++p; return '\v';
            case 'n': ++p; return '\n';
            case 't': ++p; return '\t';
            case 'r': ++p; return '\r';
            case 'f': ++p; return '\f';
            // A backslash that ends the pattern escapes nothing.
            case 0: error("letter expected");
            default: return charCode(p++);
            }
        }
        if (!isPrintable(*p)) error("letter expected");
        return charCode(p++);
    }

    SQInteger charNode(bool inClass) {
        if (*p == '\\') {
            ++p;
            switch (*p) {
            case 'n': ++p; return newNode('\n');
            case 't': ++p; return newNode('\t');
            case 'r': ++p; return newNode('\r');
            case 'f': ++p; return newNode('\f');
            case 'v': ++p; return newNode('\v');
            case 'a': case 'A': case 'w': case 'W': case 's': case 'S': case 'd': case 'D':
            case 'x': case 'X': case 'c': case 'C': case 'p': case 'P': case 'l': case 'u': {
                const SQInteger n = newNode(OP_CCLASS);
                nodes[n].left = *p++;
                return n;
            }
            case 'm': {
                const char open = *++p;
                const char close = open ? *++p : 0;
                if (close) ++p;
                if (!open || !close) error("balanced chars expected");
                if (open == close) error("open/close char can't be the same");
                const SQInteger n = newNode(OP_MB);
                nodes[n].left = static_cast<signed char>(open);
                nodes[n].right = static_cast<signed char>(close);
                return n;
            }
            case 0: error("letter expected for argument of escape sequence");
            case 'b':
            case 'B':
                if (!inClass) {
                    const SQInteger n = newNode(OP_WB);
                    nodes[n].left = *p++;
                    return n;
                }
                [[fallthrough]];
            default: return newNode(charCode(p++));
            }
        }
        if (!isPrintable(*p)) error("letter expected");
        return newNode(charCode(p++));
    }

    // After '[': the members chained from the class node's `left`.
    SQInteger parseClass() {
        SQInteger ret;
        if (*p == '^') {
            ret = newNode(OP_NCLASS);
            ++p;
        } else {
            ret = newNode(OP_CLASS);
        }
        if (*p == ']') error("empty class");
        SQInteger chain = ret, first = -1;
        while (*p != ']') {
            if (*p == '-' && first != -1) {
                if (*p++ == ']') error("unfinished range");
                const SQInteger r = newNode(OP_RANGE);
                if (nodes[first].type > charCode(p)) error("invalid range");
                if (nodes[first].type == OP_CCLASS) error("cannot use character classes in ranges");
                nodes[r].left = nodes[first].type;
                nodes[r].right = escapeChar();
                nodes[chain].next = r;
                chain = r;
                first = -1;
            } else {
                if (first != -1) {
                    nodes[chain].next = first;
                    chain = first;
                }
                first = charNode(true);
            }
        }
        if (first != -1) nodes[chain].next = first;
        nodes[ret].left = nodes[ret].next;
        nodes[ret].next = -1;
        return ret;
    }

    // One item and its repeat, if any.
    SQInteger parseItem() {
        SQInteger ret;
        switch (*p) {
        case '(': {
            if (++nesting > kMaxNesting) error("expression too deeply nested");
            ++p;
            SQInteger expr;
            if (*p == '?') {
                ++p;
                expect(':');
                expr = newNode(OP_NOCAPEXPR);
            } else {
                expr = newNode(OP_EXPR);
            }
            const SQInteger inner = parseList();
            nodes[expr].left = inner;
            ret = expr;
            expect(')');
            --nesting;
            break;
        }
        case '[':
            ++p;
            ret = parseClass();
            expect(']');
            break;
        case '$': ++p; ret = newNode(OP_EOL); break;
        case '.': ++p; ret = newNode(OP_DOT); break;
        default: ret = charNode(false); break;
        }
        bool repeat = false;
        SQInteger p0 = 0, p1 = 0;
        switch (*p) {
        case '*': p0 = 0; p1 = 0xFFFF; ++p; repeat = true; break;
        case '+': p0 = 1; p1 = 0xFFFF; ++p; repeat = true; break;
        case '?': p0 = 0; p1 = 1; ++p; repeat = true; break;
        case '{':
            ++p;
            if (!std::isdigit(static_cast<unsigned char>(*p))) error("number expected");
            p0 = static_cast<unsigned short>(parseNumber());
            switch (*p) {
            case '}': p1 = p0; ++p; break;
            case ',':
                ++p;
                p1 = 0xFFFF;
                if (std::isdigit(static_cast<unsigned char>(*p))) p1 = static_cast<unsigned short>(parseNumber());
                expect('}');
                break;
            default: error(", or } expected");
            }
            repeat = true;
            break;
        default: break;
        }
        if (repeat) {
            const SQInteger n = newNode(OP_GREEDY);
            nodes[n].left = ret;
            nodes[n].right = (p0 << 16) | p1;
            ret = n;
        }
        return ret;
    }

    // Items one after the other up to a '|', a ')', a '*' or '+' left over, or the end.
    SQInteger parseSequence() {
        const SQInteger head = parseItem();
        SQInteger last = head;
        while (*p != '|' && *p != ')' && *p != '*' && *p != '+' && *p != 0) {
            const SQInteger n = parseItem();
            nodes[last].next = n;
            last = n;
        }
        return head;
    }

    SQInteger parseList() {
        SQInteger ret = -1;
        if (*p == '^') {
            ++p;
            ret = newNode(OP_BOL);
        }
        const SQInteger e = parseSequence();
        if (ret != -1) nodes[ret].next = e;
        else ret = e;
        if (*p == '|') {
            ++p;
            const SQInteger alt = newNode(OP_OR);
            nodes[alt].left = ret;
            const SQInteger right = parseList();
            nodes[alt].right = right;
            ret = alt;
        }
        return ret;
    }

    bool matchClass(const RexNode *node, char ch) const {
        const int c = static_cast<signed char>(ch);
        for (;;) {
            switch (node->type) {
            case OP_RANGE:
                if (c >= node->left && c <= node->right) return true;
                break;
            case OP_CCLASS:
                if (matchCharClass(node->left, ch)) return true;
                break;
            default:
                if (c == node->type) return true;
            }
            if (node->next == -1) return false;
            node = &nodes[node->next];
        }
    }

    // Past the end of the text reads as the string's terminating zero.
    bool isSpace(const char *s) const { return s < eol && std::isspace(static_cast<unsigned char>(*s)) != 0; }

    const RexNode *at(SQInteger i) { return i == -1 ? nullptr : &nodes[i]; }

    // Where `node` ends when matched at `str`, or null; `next` is what follows it.
    const char *matchNode(const RexNode *node, const char *str, const RexNode *next) {
        if (gaveUp) return nullptr;
        if (++steps > maxSteps || depth >= kMaxMatchDepth) {
            gaveUp = true;
            return nullptr;
        }
        if (charged != nullptr && steps - chargedSteps >= kChargedSteps && !chargeSteps()) return nullptr;
        ++depth;
        const char *r = matchStep(node, str, next);
        --depth;
        return gaveUp ? nullptr : r;
    }

    const char *matchStep(const RexNode *node, const char *str, const RexNode *next) {
        const int type = node->type;
        switch (type) {
        case OP_GREEDY: {
            const RexNode *stop = node->next != -1 ? &nodes[node->next] : next;
            const SQInteger p0 = (node->right >> 16) & 0xFFFF, p1 = node->right & 0xFFFF;
            SQInteger count = 0;
            const char *s = str, *good = str;
            while (count == 0xFFFF || count < p1) {
                if (!(s = matchNode(&nodes[node->left], s, stop))) break;
                ++count;
                good = s;
                // Stops as soon as what follows matches here, unless that is a repeat that
                // may take nothing.
                if (stop && (stop->type != OP_GREEDY || ((stop->right >> 16) & 0xFFFF) != 0)) {
                    const RexNode *after = nullptr;
                    if (stop->next != -1) after = &nodes[stop->next];
                    else if (next && next->next != -1) after = &nodes[next->next];
                    if (matchNode(stop, s, after)) {
                        if (p0 == p1 && p0 == count) break;
                        if (count >= p0 && p1 == 0xFFFF) break;
                        if (count >= p0 && count <= p1) break;
                    }
                }
                if (s >= eol) break;
            }
            if (p0 == p1 && p0 == count) return good;
            if (count >= p0 && p1 == 0xFFFF) return good;
            if (count >= p0 && count <= p1) return good;
            return nullptr;
        }
        case OP_OR: {
            for (SQInteger branch : {node->left, node->right}) {
                const char *s = str;
                const RexNode *item = &nodes[branch];
                while ((s = matchNode(item, s, nullptr))) {
                    if (item->next == -1) return s;
                    item = &nodes[item->next];
                }
            }
            return nullptr;
        }
        case OP_EXPR:
        case OP_NOCAPEXPR: {
            const RexNode *item = &nodes[node->left];
            const char *cur = str;
            SQInteger capture = -1;
            if (type != OP_NOCAPEXPR && node->right == currsubexp) {
                capture = currsubexp;
                matches[capture].begin = cur;
                ++currsubexp;
            }
            const SQInteger saved = currsubexp;
            for (;;) {
                const RexNode *after = item->next != -1 ? &nodes[item->next] : next;
                if (!(cur = matchNode(item, cur, after))) {
                    if (capture != -1) {
                        matches[capture].begin = nullptr;
                        matches[capture].len = 0;
                    }
                    return nullptr;
                }
                if (item->next == -1) break;
                item = &nodes[item->next];
            }
            currsubexp = saved;
            if (capture != -1) matches[capture].len = cur - matches[capture].begin;
            return cur;
        }
        case OP_WB: {
            // A boundary lies between the character here and the one after it.
            const bool boundary = (str == bol && !isSpace(str)) || (str == eol && !isSpace(str - 1)) ||
                                  (!isSpace(str) && isSpace(str + 1)) || (isSpace(str) && !isSpace(str + 1));
            return boundary == (node->left == 'b') ? str : nullptr;
        }
        case OP_BOL: return str == bol ? str : nullptr;
        case OP_EOL: return str == eol ? str : nullptr;
        case OP_DOT: return str == eol ? nullptr : str + 1;
        case OP_NCLASS:
        case OP_CLASS:
            if (str == eol) return nullptr;
            if (matchClass(&nodes[node->left], *str) == (type == OP_CLASS)) return str + 1;
            return nullptr;
        case OP_CCLASS:
            if (str == eol) return nullptr;
            return matchCharClass(node->left, *str) ? str + 1 : nullptr;
        case OP_MB: {
            if (str == eol || static_cast<signed char>(*str) != node->left) return nullptr;
            SQInteger open = 1;
            while (++str < eol) {
                const int c = static_cast<signed char>(*str);
                if (c == node->right) {
                    if (--open == 0) return str + 1;
                } else if (c == node->left) {
                    ++open;
                }
            }
            return nullptr;
        }
        default:
            if (str == eol || charCode(str) != type) return nullptr;
            return str + 1;
        }
    }

    // Charges the steps not yet charged; false (the search given up, stopped set) when the
    // call must stop.
    bool chargeSteps() {
        const uint64_t n = steps - chargedSteps;
        chargedSteps = steps;
        if (charged == nullptr || n == 0 || SQ_SUCCEEDED(sq_chargework(charged, static_cast<SQInteger>(n) / SQ_WORK_ELEMENTS_PER_TICK)))
            return true;
        stopped = gaveUp = true;
        return false;
    }

    // The bound on steps covers one whole search or match, every start it tries included.
    void startSearch(const char *begin, const char *end) {
        bol = begin;
        eol = end;
        steps = 0;
        const uint64_t length = static_cast<uint64_t>(end - begin);
        maxSteps = length > kMaxMatchSteps / kMatchStepsPerChar ? length * kMatchStepsPerChar : kMaxMatchSteps;
        chargedSteps = 0;
        stopped = false;
        gaveUp = false;
    }

    const char *matchFrom(const RexNode *node, const char *str, const RexNode *next) {
        depth = 0;
        return matchNode(node, str, next);
    }
};

bool sqstd::RexMatchRange(SQRex *exp, const SQChar *begin, const SQChar *end) {
    exp->startSearch(begin, end);
    exp->currsubexp = 0;
    const char *res = exp->matchFrom(&exp->nodes[0], begin, nullptr);
    return res != nullptr && res == end;
}

SQRex *sqstd::RexCompile(const SQChar *pattern, const SQChar **error, HSQMEMORYACCOUNT account, HSQUIRRELVM charged) {
    if (account && !sq_takememory(account, sizeof(SQRex))) throw std::bad_alloc();
    SQRex *exp = new (std::nothrow) SQRex(account);
    if (!exp) {
        if (account) sq_givememory(account, sizeof(SQRex));
        throw std::bad_alloc();
    }
    try {
        exp->charged = charged;
        exp->p = pattern;
        exp->first = exp->newNode(OP_EXPR);
        const SQInteger res = exp->parseList();
        exp->nodes[exp->first].left = res;
        if (*exp->p != 0) SQRex::error("unexpected character");
        exp->chargeNodes();
        exp->charged = nullptr;
        exp->matches.assign(static_cast<size_t>(exp->subexpressions), SQRexMatch{nullptr, 0});
    } catch (const CompileStopped &) {
        if (error) *error = nullptr;
        sqstd_rex_free(exp);
        return nullptr;
    } catch (const PatternError &e) {
        if (error) *error = e.text;
        sqstd_rex_free(exp);
        return nullptr;
    } catch (...) {
        sqstd_rex_free(exp);
        throw;
    }
    return exp;
}

extern "C" {

SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error) {
    try {
        return sqstd::RexCompile(pattern, error, nullptr);
    } catch (const std::bad_alloc &) {
        if (error) *error = "out of memory";
        return nullptr;
    }
}

void sqstd_rex_free(SQRex *exp) {
    if (!exp) return;
    HSQMEMORYACCOUNT account = exp->account;
    delete exp;
    if (account) sq_givememory(account, sizeof(SQRex));
}

SQBool sqstd_rex_match(SQRex *exp, const SQChar *text) {
    return sqstd::RexMatchRange(exp, text, text + std::char_traits<char>::length(text)) ? SQTrue : SQFalse;
}

// Tries each start in turn; the match found first is the one returned. A start at the very
// end of the text is not tried.
SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end,
                             const SQChar **out_begin, const SQChar **out_end) {
    exp->startSearch(text_begin, text_end);
    if (text_begin >= text_end) return SQFalse;
    const char *cur = nullptr;
    SQInteger node = exp->first;
    do {
        cur = text_begin;
        while (node != -1) {
            exp->currsubexp = 0;
            cur = exp->matchFrom(&exp->nodes[node], cur, nullptr);
            if (!cur) break;
            node = exp->nodes[node].next;
        }
        ++text_begin;
    } while (cur == nullptr && text_begin != text_end && !exp->gaveUp);
    if (cur == nullptr) return SQFalse;
    --text_begin;
    if (out_begin) *out_begin = text_begin;
    if (out_end) *out_end = cur;
    return SQTrue;
}

SQBool sqstd_rex_search(SQRex *exp, const SQChar *text, const SQChar **out_begin, const SQChar **out_end) {
    return sqstd_rex_searchrange(exp, text, text + std::char_traits<char>::length(text), out_begin, out_end);
}

}  // extern "C"

bool sqstd::RexGaveUp(const SQRex *exp) { return exp->gaveUp; }

void sqstd::RexChargeTo(SQRex *exp, HSQUIRRELVM v) { exp->charged = v; }

bool sqstd::RexChargeRest(SQRex *exp) {
    const bool ok = exp->chargeSteps() && !exp->stopped;
    exp->charged = nullptr;
    return ok;
}

extern "C" {

SQInteger sqstd_rex_getsubexpcount(SQRex *exp) { return exp->subexpressions; }

SQBool sqstd_rex_getsubexp(SQRex *exp, SQInteger n, SQRexMatch *subexp) {
    if (n < 0 || n >= exp->subexpressions) return SQFalse;
    *subexp = exp->matches[static_cast<size_t>(n)];
    return SQTrue;
}

}  // extern "C"
