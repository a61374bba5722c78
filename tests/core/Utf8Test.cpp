// UTF-8 decoding and the UTF-8 / UTF-16 conversions, including text cut to fit small buffers.
#include <gtest/gtest.h>

#include <string>

#include "AssertHook.h"
#include "tesk/core/utf8.h"

namespace {

std::u16string ToWide(const std::string& text, int capacity = 64)
{
    char16_t out[64];
    int n = tesk::Utf8ToWide(text.c_str(), int(text.size()), out, capacity);
    EXPECT_EQ(out[n], 0);
    return std::u16string(out, size_t(n));
}

std::string ToUtf8(const std::u16string& text, int capacity = 64)
{
    char out[64];
    int n = tesk::WideToUtf8(text.c_str(), int(text.size()), out, capacity);
    EXPECT_EQ(out[n], 0);
    return std::string(out, size_t(n));
}

} // namespace

TEST(Utf8, DecodeChar)
{
    struct Case { std::string bytes; int available; uint32_t cp; int consumed; };
    const Case cases[] = {
        {"A", 1, 'A', 1},
        {"\xC3\xA9", 2, 0xE9, 2},
        {"\xE2\x82\xAC", 3, 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
        {"\xC0\x80", 2, 0, 2},                 // overlong forms are not rejected
        {"\x80", 1, 0xFFFD, 1},                // continuation byte as lead
        {"\xF8\x80\x80\x80", 4, 0xFFFD, 1},    // invalid lead
        {"\xE2\x82", 2, 0xFFFD, 1},            // fewer bytes than the length
        {"\xE2\x82" "A", 3, 0xFFFD, 2},        // broken sequence stops before the 'A'
    };
    for (const Case& c : cases) {
        int count = c.available;
        uint32_t cp = tesk::Utf8DecodeChar(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                           count, 0xFFFD);
        EXPECT_EQ(cp, c.cp) << c.bytes;
        EXPECT_EQ(count, c.consumed) << c.bytes;
    }
}

TEST(Utf8, ToWide)
{
    EXPECT_EQ(ToWide("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ(ToWide("\xC3" "A"), u"?A");
    EXPECT_EQ(ToWide("h\xC3\xA9!"), u"h\u00E9!");
    char16_t out[4] = {1, 1, 1, 1};
    EXPECT_EQ(tesk::Utf8ToWide("abc", -1, out, 4), 3);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(tesk::Utf8ToWide("abc", -1, out, 1), 0);  // no room even for one unit
}

TEST(Utf8, ToUtf8)
{
    EXPECT_EQ(ToUtf8(u"\u20AC", 8), "\xE2\x82\xAC");
    EXPECT_EQ(ToUtf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ToUtf8(std::u16string{0xD83D, 'x', 'y'}), "?y");   // broken pair eats the unit
    EXPECT_EQ(ToUtf8(std::u16string{'a', 0xD83D}), "a");         // trailing high dropped
    EXPECT_EQ(ToUtf8(std::u16string{0xDE00, 'b'}), "?b");        // lone low surrogate
    EXPECT_EQ(ToUtf8(std::u16string{0xD83D, 0xE000}), "?");      // 0xE000 is no low surrogate
    EXPECT_EQ(ToUtf8(u"z\u00E9\u0800"), "z\xC3\xA9\xE0\xA0\x80");
}

// A buffer too small for the text cuts it at a character boundary; text from content
// never ends the program through an assertion.
TEST(Utf8, SmallBuffersTruncateAtCharacterBoundary)
{
    CapturedBoxes boxes(tesk::kIdAbort);
    EXPECT_EQ(ToUtf8(u"\u20AC", 3), "");
    EXPECT_EQ(ToUtf8(u"a\u20AC", 4), "a");
    // Only the high surrogate still fits: it is written alone.
    EXPECT_EQ(ToWide("x\xF0\x9F\x98\x80", 3), (std::u16string{'x', 0xD83D}));
    EXPECT_EQ(ToWide("abcdef", 4), u"abc");
    EXPECT_TRUE(boxes.Boxes().empty());
}
