// Tests of the copy-on-write engine string.
#include "tesk/core/Path.h"
#include "tesk/core/PathText.h"
#include "tesk/core/nstd_string.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using nstd::string;

// Pins down the behaviour of nstd::string, whose copies share one counted representation until one
// of them is written. SharesWith and capacity make the sharing and the allocations visible, and
// the text comparisons show that a write never reaches another owner. The later tests cover edits,
// searches, ordering, hashing and copying on several threads. EmptyReferences reads the count of
// the static representation that empty strings share.
int32_t EmptyReferences()
{
    return nstd::CowStringStorage<char, tesk::allocator<char>>::EmptyRep()->references.load();
}

TEST(NstdString, EmptyStringsShareTheStaticRepresentationAndLeaveItsCountAlone)
{
    // Taken as a starting value, because other empty strings may be alive; only the difference is
    // checked.
    int32_t before = EmptyReferences();
    {
        string a;
        string b("");
        string c(0, 0, nullptr);
        EXPECT_TRUE(a.SharesWith(b));
        EXPECT_TRUE(a.SharesWith(c));
        EXPECT_EQ(0u, a.capacity());
        EXPECT_STREQ("", a.c_str());
        // The shared empty text is counted like any other: three strings add 3, and their
        // destructors take it back.
        EXPECT_EQ(before + 3, EmptyReferences());
    }
    EXPECT_EQ(before, EmptyReferences());
}

TEST(NstdString, CopiesShareUntilOneIsWritten)
{
    string s("hello");
    string t;
    t = s;
    EXPECT_TRUE(t.SharesWith(s));
    // The write gives t a representation of its own and leaves s as the owner of the old one.
    t.PushBack('!');
    EXPECT_FALSE(t.SharesWith(s));
    EXPECT_EQ("hello", s);
    EXPECT_EQ("hello!", t);

    // Every writer unshares: the source keeps its text whatever the copy does.
    struct Edit {
        const char* name;
        void (*apply)(string&);
        const char* expected;
    };
    // Each edit starts from "hello". Insert puts "ab" before index 1, and Replace swaps the 3
    // bytes "ell" for "E". At hands out a pointer for writing, so it has to unshare before the
    // caller writes through it.
    const Edit edits[] = {
        {"Append", [](string& x) { x.Append("xy"); }, "helloxy"},
        {"Insert", [](string& x) { x.Insert(1, "ab", 2); }, "habello"},
        {"Replace", [](string& x) { x.Replace(1, 3, "E", 1); }, "hEo"},
        {"Erase", [](string& x) { x.Erase(1, 2); }, "hlo"},
        {"EraseAll", [](string& x) { x.EraseRange(0, 5); }, ""},
        {"Resize", [](string& x) { x.Resize(2); }, "he"},
        {"At", [](string& x) { *x.At(0) = 'J'; }, "Jello"},
        {"Assign", [](string& x) { x.Assign("bye"); }, "bye"},
        {"AssignLonger", [](string& x) { x.Assign("goodbye"); }, "goodbye"},
    };
    for (const Edit& edit : edits) {
        // A fresh copy each round, so every edit meets a text that is really shared.
        string copy = s;
        edit.apply(copy);
        EXPECT_EQ(edit.expected, copy) << edit.name;
        EXPECT_EQ("hello", s) << edit.name;
    }
}

TEST(NstdString, AssignmentToItselfAndMovesKeepTheText)
{
    string s("abc");
    string& alias = s;
    // s is the only owner here, so releasing the old text before taking the new one would lose it.
    s = alias;
    EXPECT_EQ("abc", s);
    string moved(std::move(s));
    EXPECT_EQ("abc", moved);
    // A moved-from string is empty and can be assigned again.
    EXPECT_TRUE(s.empty());
    s = std::move(moved);
    EXPECT_EQ("abc", s);
}

TEST(NstdString, GrowthRules)
{
    // Single-byte appends double the capacity, starting at 2.
    string s;
    std::vector<size_t> capacities;
    for (int i = 0; i < 17; ++i) {
        s.PushBack('a');
        // Notes a capacity only when it changes. The 17th append no longer fits into 16 and gives
        // the last step, 32.
        if (capacities.empty() || capacities.back() != s.capacity())
            capacities.push_back(s.capacity());
    }
    EXPECT_EQ((std::vector<size_t>{2, 4, 8, 16, 32}), capacities);

    // Appending a range reserves exactly what it needs; a constructed text has capacity = length.
    string t("abc");
    EXPECT_EQ(3u, t.capacity());
    // 3 + 4 = 7 bytes are needed and reserved, where doubling would have stopped at 6.
    t.Append("defg");
    EXPECT_EQ(7u, t.capacity());
    // A one-byte text still gets the minimum capacity of 2.
    EXPECT_EQ(2u, string("x").capacity());
    // Concatenation reserves the summed length once.
    EXPECT_EQ(7u, (string("abc") + "defg").capacity());
    // ConcatChar grows like PushBack: a full text doubles.
    EXPECT_EQ(14u, nstd::ConcatChar(t, 'h').capacity());
}

TEST(NstdString, EditingWithItsOwnText)
{
    string s("abc");
    // The source is the string's own buffer, which is full at 3 bytes. Growing to 6 moves the
    // text, so the source must stay readable until it has been copied.
    s.Insert(0, s.data(), s.size());
    EXPECT_EQ("abcabc", s);

    string t("xyz");
    t.Append(t.begin(), t.end());
    EXPECT_EQ("xyzxyz", t);

    string u("hello world");
    // Source and destination lie in the same text: the 5 bytes from offset 6, "world", overwrite
    // "hello".
    u.Replace(0, 5, u.data() + 6, 5);
    EXPECT_EQ("world world", u);

    string v("abcdef");
    // Keeps "cde" out of the middle of its own text, so the bytes move to the front of a range
    // they overlap.
    v.Assign(v.data() + 2, 3);
    EXPECT_EQ("cde", v);
}

TEST(NstdString, EraseForms)
{
    string s("abcdef");
    // A position equal to the length is valid and removes nothing.
    s.Erase(6, 5);
    EXPECT_EQ("abcdef", s);
    // The count is cut to what is left, so only "ef" goes.
    s.Erase(4, 100);
    EXPECT_EQ("abcd", s);
    s.Erase(1, 2);
    EXPECT_EQ("ad", s);

    string r("0123456789");
    // The range excludes its end: indexes 2 to 4 go, and the iterator returned stands on the byte
    // that followed them.
    auto it = r.Erase(r.begin() + 2, r.begin() + 5);
    EXPECT_EQ("0156789", r);
    EXPECT_EQ('5', *it);

    // Erasing a shared string's range returns a position in its new representation.
    string shared = r;
    it = shared.Erase(shared.begin() + 1, shared.begin() + 2);
    EXPECT_EQ(shared.begin() + 1, it);
    EXPECT_EQ("056789", shared);
    EXPECT_EQ("0156789", r);

    // r owns its text alone at this point. Emptying it keeps the buffer for later use instead of
    // going back to the shared empty text.
    size_t capacity = r.capacity();
    r.EraseRange(0, r.size());
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(capacity, r.capacity());
    EXPECT_STREQ("", r.c_str());
}

TEST(NstdString, SubStringAndResize)
{
    string s("hello");
    EXPECT_EQ("ell", s.SubString(1, 3));
    // The count is clipped to the end, and a start at or beyond the end gives an empty string,
    // where std::string::substr would throw for 9.
    EXPECT_EQ("llo", s.SubString(2, 100));
    EXPECT_EQ("", s.SubString(5, 1));
    EXPECT_EQ("", s.SubString(9, 1));
    // Asking for the whole text copies nothing; the result shares the representation.
    EXPECT_TRUE(s.SubString(0).SharesWith(s));

    s.Resize(2);
    EXPECT_EQ("he", s);
    EXPECT_EQ('\0', s.c_str()[2]);
    // Growing sets the length and a new terminator. The content of the two added bytes is not
    // checked here.
    s.Resize(4);
    EXPECT_EQ(4u, s.size());
    EXPECT_EQ('\0', s.c_str()[4]);

    string e;
    // Resizing an empty string to 0 must not allocate, hence the capacity of 0. Reserve then
    // allocates without changing the length.
    e.Resize(0);
    EXPECT_EQ(0u, e.capacity());
    e.Reserve(10);
    EXPECT_GE(e.capacity(), 10u);
    EXPECT_TRUE(e.empty());
}

TEST(NstdString, Searching)
{
    const size_t npos = string::npos;
    string s("abcabc");
    struct Case {
        const char* what;
        size_t got;
        size_t expected;
    };
    // The arguments are text, position and length of the text. For RFind the position is the
    // highest start allowed: from 3 the match at 4 is out of reach, so 1 is found, and 100 is cut
    // to 6. For FindFirstOf the text is a set of characters, so "cb" first matches the 'b' at 1,
    // and an empty set matches nothing.
    const Case cases[] = {
        {"find from 0", s.find("bc", 0, 2), 1},
        {"find from 2", s.find("bc", 2, 2), 4},
        {"find past", s.find("bc", 5, 2), npos},
        {"find absent", s.find("x", 0, 1), npos},
        {"find n=0 at end", s.find("", 6, 0), 6},
        {"find n=0 past end", s.find("", 7, 0), npos},
        {"find beyond end", s.find("a", 100, 1), npos},
        {"find empty string", string().find("", 0, 0), 0},
        {"RFind last", s.RFind("bc", npos, 2), 4},
        {"RFind below", s.RFind("bc", 3, 2), 1},
        {"RFind at 0", s.RFind("ab", 0, 2), 0},
        {"RFind too long", s.RFind("abcabca", npos, 7), npos},
        {"RFind n=0", s.RFind("", 100, 0), 6},
        {"FindFirstOf", s.FindFirstOf("cb", 0, 2), 1},
        {"FindFirstOf from", s.FindFirstOf("a", 1, 1), 3},
        {"FindFirstOf n=0", s.FindFirstOf("a", 0, 0), npos},
        {"FindFirstOf past", s.FindFirstOf("a", 7, 1), npos},
        {"FindFirstOf empty n=0", string().FindFirstOf("", 0, 0), npos},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.got) << c.what;
}

TEST(NstdString, ComparisonIsByUnsignedBytesThenLength)
{
    EXPECT_LT(string("abc").Compare("abcd"), 0);
    EXPECT_GT(string("b").Compare("abc"), 0);
    EXPECT_EQ(0, string("abc").Compare("abc"));
    // As a signed char 0x80 would be -128 and sort before 'z' (122); as an unsigned byte it is 128
    // and sorts after it.
    EXPECT_LT(string("z").Compare("\x80"), 0);
    EXPECT_TRUE(string("z") < string("\xff"));
    EXPECT_TRUE(string("abc") < string("abcd"));
    EXPECT_FALSE(string("abcd") < string("abc"));
    EXPECT_EQ(0, string("xabcx").Compare(1, 3, string("abc")));
    // Four bytes from index 1 are "abcx", which begins with "abc" and is longer, so it is greater.
    EXPECT_GT(string("xabcx").Compare(1, 4, string("abc")), 0);

    // The word-at-a-time loop must still order by the first differing byte.
    EXPECT_EQ(-1, nstd::CompareBytes("abcdefgh", "abcdefgi", 8));
    // The texts first differ at index 3, where 'z' is above 'd'. The later bytes point the other
    // way and would win if a little-endian word were compared as a number.
    EXPECT_EQ(1, nstd::CompareBytes("abcz0000", "abcdzzzz", 8));
    EXPECT_EQ(1, nstd::CompareBytes("\x80", "\x7f", 1));
    // Only 7 bytes count, so the differing eighth must not be looked at, even by a loop that reads
    // whole words.
    EXPECT_EQ(0, nstd::CompareBytes("abcdefgh", "abcdefgX", 7));

    EXPECT_TRUE(nstd::EqualsCStr(string("abc"), "abc"));
    // A text that merely begins with the other is not equal, whichever side is longer.
    EXPECT_FALSE(nstd::EqualsCStr(string("abc"), "ab"));
    EXPECT_TRUE(nstd::NotEqualsCStr(string("ab"), "abc"));
    EXPECT_TRUE(string("abc") == "abc");
    EXPECT_TRUE("abc" == string("abc"));
    EXPECT_TRUE(string("abc") != string("abd"));
}

TEST(NstdString, ConcatenationAndTextFunctions)
{
    string a("ab");
    EXPECT_EQ("abcd", a + "cd");
    EXPECT_EQ("cdab", "cd" + a);
    EXPECT_EQ("abab", a + a);
    EXPECT_EQ("abc", nstd::ConcatChar(a, 'c'));
    // The concatenations above build new strings and leave their operand as it was.
    EXPECT_EQ("ab", a);

    string path("key=value=more");
    // Both functions cut at the first '=', so the second one stays in the value.
    EXPECT_EQ("key", nstd::StrBeforeChar(path, '='));
    EXPECT_EQ("value=more", nstd::StrAfterChar(path, '='));
    // Without the character either function returns the whole text, here as a shared copy.
    EXPECT_TRUE(nstd::StrBeforeChar(path, '#').SharesWith(path));
    EXPECT_EQ(path, nstd::StrAfterChar(path, '#'));
    EXPECT_EQ("", nstd::StrAfterChar(string("key="), '='));

    EXPECT_EQ("\n\n", ReplaceEscapedNewlines(string("\\n\\n")));
    // The input holds a backslash and an 'n' twice, the second time after another backslash. That
    // extra backslash does not protect the pair: it stays, and the newline follows it.
    EXPECT_EQ("a\nb\\\nc", ReplaceEscapedNewlines(string("a\\nb\\\\nc")));
    EXPECT_EQ("plain", ReplaceEscapedNewlines(string("plain")));

    // The "./" disappears, "/" joins with a separator and "+" appends directly; PathText then
    // writes backslashes.
    EXPECT_EQ("res\\images\\a.png", tesk::vfs::PathText(tesk::vfs::Path("res") / "./images" / "a" + ".png"));

    std::ostringstream out;
    // The stream is returned, so further output can be chained.
    nstd::WriteToStream(out, string("log")) << ' ' << string("line");
    EXPECT_EQ("log line", out.str());
}

TEST(NstdString, HashesLikeItsText)
{
    std::unordered_set<string> set{string("one"), string("two")};
    EXPECT_EQ(1u, set.count(string("one")));
    // Equal to the standard hash of the same characters, not just consistent with itself.
    EXPECT_EQ(std::hash<std::string_view>()("two"), std::hash<string>()(string("two")));
}

TEST(NstdString, CopiesOnManyThreadsKeepTheCountExact)
{
    string shared("shared text");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads only read shared, so its reference count is the one thing they all change.
        // Each PushBack must detach the copy first.
        threads.emplace_back([&shared] {
            for (int i = 0; i < 2000; ++i) {
                string copy = shared;
                copy.PushBack('x');
                ASSERT_EQ("shared textx", copy);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Two owners exist now. Had the count dropped too low, the append would take last for a sole
    // owner and write into the text of shared.
    string last = shared;
    last.PushBack('!');
    EXPECT_EQ("shared text", shared);
}

} // namespace
