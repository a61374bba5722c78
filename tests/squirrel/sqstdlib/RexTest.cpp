// The regular expression engine of the string library, driven through its C interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sqstdstring.h"

namespace {

// Drives the sqstd_rex functions over tables of patterns and checks search ranges, whole-text
// matches, captures, compile errors and the behaviour on costly patterns. compile() puts the
// compiled expression into a RexPtr, which frees it at the end of its scope, and search() turns a
// match into offsets that are easy to compare. Captures are read from the same expression that was
// searched, so the order is compile, search, then getsubexp.
struct RexDeleter {
    void operator()(SQRex *r) const { sqstd_rex_free(r); }
};
using RexPtr = std::unique_ptr<SQRex, RexDeleter>;

RexPtr compile(const char *pattern) {
    const SQChar *error = nullptr;
    RexPtr rex(sqstd_rex_compile(pattern, &error));
    // An EXPECT is used because ASSERT cannot return from a function that has a result. A failed
    // compile therefore still hands back an empty pointer, which callers have to check before use.
    EXPECT_TRUE(rex) << pattern << ": " << (error ? error : "");
    return rex;
}

// The first match as "begin-end", or "none".
std::string search(const char *pattern, const std::string &text) {
    RexPtr rex = compile(pattern);
    if (!rex) return "bad pattern";
    const SQChar *b, *e;
    // The end is passed explicitly, so the search covers the string's full size. The two output
    // pointers are read only after a success.
    if (!sqstd_rex_searchrange(rex.get(), text.data(), text.data() + text.size(), &b, &e)) return "none";
    // The end offset is exclusive: "abc" in "xxabcxx" takes bytes 2, 3 and 4 and gives "2-5".
    return std::to_string(b - text.data()) + "-" + std::to_string(e - text.data());
}

TEST(Rex, SearchFindsTheLeftmostGreedyMatch) {
    struct Case { const char *pattern, *text, *expected; };
    // The row "a.*b$" on "a1b2b3" finds nothing because the repeat stops at the first b and is not
    // extended to try again. For "\m()" on "x(a(b)c)d(e", the parenthesis at 1 opens, the pair at
    // 3 and 5 nests inside, and the one at 7 closes, giving 1-8. In "(()" the start at 0 never
    // balances, so the match begins at 1.
    const Case cases[] = {
        {"abc", "xxabcxx", "2-5"},
        {"a.c", "abc a-c", "0-3"},
        {"b*", "aabbb", "0-0"},
        {"b+", "aabbb", "2-5"},
        {"ab?c", "ac abc", "0-2"},
        {"a{2}", "aaaa", "0-2"},
        {"a{2,}", "aaaa", "0-4"},
        {"a{1,3}", "aaaa", "0-3"},
        {"x{0}y", "xy", "1-2"},
        {"cat|dog", "hotdog cat", "3-6"},
        {"a|ab", "ab", "0-1"},
        {"(a|ab)c", "abc", "none"},  // the first branch that matches is kept
        {"a.*b", "a1b2b3", "0-3"},  // a repeat stops where what follows first matches
        {"a.*b$", "a1b2b3", "none"},
        {"^abc", "xabc", "none"},
        {"^abc$", "abc", "0-3"},
        {"$", "abc", "none"},  // the end itself is no start
        {"[a-c]+", "xxcabz", "2-5"},
        {"[^a-c]+", "abxyzc", "2-5"},
        {"[-a]+", "b-a-b", "1-4"},
        {"[\\d_]+", "ab1_2c", "2-5"},
        {"[\\]]", "a]b", "1-2"},
        {"\\d+", "abc 123 de", "4-7"},
        // Balanced runs: from an opening character to its matching closing one.
        {"\\m()", "x(a(b)c)d(e", "1-8"},
        {"\\m()", "(()", "1-3"},
        {"f\\m()!", "f(()())!", "0-8"},
        {"\\m[]+", "[a][b[c]]z", "0-9"},
        {"\\D+", "12ab34", "2-4"},
        {"\\w+", "  foo_1 ", "2-7"},
        {"\\W", "ab,c", "2-3"},
        {"\\s+", "a \t\nb", "1-4"},
        {"\\S+", "  xy ", "2-4"},
        {"\\a+", "12Ab3", "2-4"},
        {"\\A+", "Ab12c", "2-4"},
        {"\\l+", "ABcdE", "2-4"},
        {"\\u+", "abCDe", "2-4"},
        {"\\x+", "zz0fAg", "2-5"},
        {"\\X", "0fAg", "3-4"},
        {"\\c", "ab\x01", "2-3"},
        {"\\C+", "\x01" "ab\x02", "1-3"},
        {"\\p+", "ab.,;c", "2-5"},
        {"\\P+", ".ab,", "1-3"},
        {"\\bfoo\\b", "afoo foo", "none"},  // \\b looks at the character here and the next
        {"fo\\b", "afoo foo", "1-3"},
        {"\\Boo", "foo", "1-3"},
        {"\\t\\n\\r\\f", "x\t\n\r\f", "1-5"},
        {"\\.\\*\\(", "a.*(", "1-4"},
        {"(?:ab)+", "xababa", "1-5"},
        {"(a*)*b", "aaab", "0-4"},
        {"(a|b)+c", "abac", "0-4"},
    };
    for (const Case &c : cases) EXPECT_EQ(search(c.pattern, c.text), c.expected) << c.pattern << " on " << c.text;
}

TEST(Rex, MatchRequiresTheWholeText) {
    struct Case { const char *pattern, *text; bool expected; };
    // "a|ab" fails on "ab" because the first branch takes only the a and leaves the b over.
    const Case cases[] = {
        {"abc", "abc", true},   {"abc", "abcd", false}, {"abc", "xabc", false}, {"a|ab", "ab", false},
        {"a*", "", true},       {"\\d+", "123", true},  {"\\d+", "12a", false}, {"(ab)*c?", "ababc", true},
    };
    for (const Case &c : cases) {
        RexPtr rex = compile(c.pattern);
        ASSERT_TRUE(rex);
        EXPECT_EQ(sqstd_rex_match(rex.get(), c.text) == SQTrue, c.expected) << c.pattern << " on " << c.text;
    }
}

TEST(Rex, CapturesReportEachGroupAndLeaveUntakenGroupsEmpty) {
    RexPtr rex = compile("(\\d+) ([a-zA-Z]+)(\\p)(x)?");
    ASSERT_TRUE(rex);
    // The count includes the whole match: four groups plus one make 5.
    EXPECT_EQ(sqstd_rex_getsubexpcount(rex.get()), 5);
    const char *text = "stuff 123 Test;";
    const SQChar *b, *e;
    ASSERT_TRUE(sqstd_rex_search(rex.get(), text, &b, &e));
    const char *expected[] = {"123 Test;", "123", "Test", ";"};
    // Index 0 is the whole match; the groups follow in the order of their opening parentheses.
    for (int i = 0; i < 4; ++i) {
        SQRexMatch m;
        ASSERT_TRUE(sqstd_rex_getsubexp(rex.get(), i, &m));
        EXPECT_EQ(std::string(m.begin, m.len), expected[i]);
    }
    SQRexMatch untaken;
    ASSERT_TRUE(sqstd_rex_getsubexp(rex.get(), 4, &untaken));
    // Asking for a group that took no part still succeeds, so callers must look at begin rather
    // than at the return value. Here the text ends after the semicolon and (x)? takes nothing.
    EXPECT_EQ(untaken.begin, nullptr);
    SQRexMatch outside;
    // With a count of 5 the valid indexes are 0 to 4, and both sides of that range are refused.
    EXPECT_FALSE(sqstd_rex_getsubexp(rex.get(), 5, &outside));
    EXPECT_FALSE(sqstd_rex_getsubexp(rex.get(), -1, &outside));
}

TEST(Rex, RepeatedGroupsTakeThePassThatEnteredThemAtTheirNumber) {
    RexPtr rex = compile("(?:(a)|(b))+");
    ASSERT_TRUE(rex);
    const char *text = "ab";
    // The range outputs may be null when only the captures are wanted.
    ASSERT_TRUE(sqstd_rex_search(rex.get(), text, nullptr, nullptr));
    SQRexMatch a, b;
    sqstd_rex_getsubexp(rex.get(), 1, &a);
    sqstd_rex_getsubexp(rex.get(), 2, &b);
    EXPECT_EQ(a.len, 0);  // tried again on the 'b' and failed there
    // The first pass takes the a through group 1, the second takes the b through group 2, so the
    // captures reflect the later pass.
    EXPECT_EQ(std::string(b.begin, b.len), "b");
}

TEST(Rex, BadPatternsFailToCompileWithAReason) {
    const char *patterns[] = {"(ab", "ab)", "[ab", "[]", "[z-a]", "[a-]", "a**", "a{", "a{2", "a{x}",
                              "ab\\", "[--\\", "(?:a", "(?a)", "", "a|", "^", "\\m\"\"", "\\ma"};
    for (const char *p : patterns) {
        // Reset for each pattern, so that a reason left by an earlier one cannot satisfy the check
        // below.
        const SQChar *error = nullptr;
        SQRex *rex = sqstd_rex_compile(p, &error);
        EXPECT_EQ(rex, nullptr) << p;
        EXPECT_TRUE(error && *error) << p;
        // Releases the expression if a pattern compiles after all; when the expectation above
        // holds, the pointer is null.
        sqstd_rex_free(rex);
    }
}

TEST(Rex, HugePatternsAndLongTextsStayBounded) {
    const SQChar *error = nullptr;
    // Each parenthesis opens a group inside the previous one, so the compiler faces 1000 levels of
    // nesting and has to come back with a failure.
    std::string deep(1000, '(');
    EXPECT_EQ(sqstd_rex_compile(deep.c_str(), &error), nullptr);
    // A pattern that backtracks exponentially in naive matchers.
    RexPtr rex = compile("(a*)*b");
    // There is no b in the text, so the search has to fail from every start, which is the worst
    // case for this pattern.
    std::string text(20000, 'a');
    EXPECT_FALSE(sqstd_rex_searchrange(rex.get(), text.data(), text.data() + text.size(), nullptr, nullptr));
    // Repeats of repeats, and a repeat of something that takes nothing: given up, not hung.
    const std::string shorter(200, 'a');
    // The counts multiply to 1000 * 1000 * 1000, a billion letters wanted from a text of 200.
    RexPtr nested = compile("(((a{1000}){1000}){1000})b");
    EXPECT_FALSE(sqstd_rex_searchrange(nested.get(), shorter.data(), shorter.data() + shorter.size(), nullptr, nullptr));
    RexPtr empty = compile("$+b");
    EXPECT_FALSE(sqstd_rex_searchrange(empty.get(), shorter.data(), shorter.data() + shorter.size(), nullptr, nullptr));
}

}  // namespace
