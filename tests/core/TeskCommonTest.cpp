// Clamps, powers of two, wrap-around and the 2D vector.
#include <gtest/gtest.h>

#include <cmath>

#include "tesk/core/FixedTextStream.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/TeskCommon.h"

// Checks the scalar math helpers, the 2D vector, the number and list parsers, formatting, case
// changes and the fixed-size text stream. The tests share no state and can run in any order.
// Table-driven tests stream the input into the failure message, so a broken row can be told from
// its neighbours. Where a function writes through an output argument, the test fills it with a
// known value first, which shows what a failed or short parse leaves alone.
TEST(TeskMath, ClampIsTheMedianOfThree)
{
    EXPECT_EQ(ClampInt(0, 7, 2), 2);
    EXPECT_EQ(ClampInt(0, -1, 2), 0);
    EXPECT_EQ(ClampInt(0, 1, 2), 1);
    EXPECT_EQ(ClampInt(2, 1, 0), 1);   // order does not matter
    EXPECT_EQ(ClampInt(7, 0, 2), 2);
    EXPECT_EQ(ClampFloat(0.0f, 1.5f, 1.0f), 1.0f);
    EXPECT_EQ(ClampFloat(1.0f, -3.0f, 0.0f), 0.0f);
    EXPECT_EQ(tesk::Max<int>(3, -4), 3);
    EXPECT_EQ(MaxFloat(-1.0f, -2.0f), -1.0f);
    EXPECT_EQ(tesk::MinInt(3, -4), -4);
    EXPECT_EQ(tesk::Min<float>(0.5f, 0.25f), 0.25f);
}

TEST(TeskMath, NextPowerOfTwo)
{
    // Zero stays zero and an exact power maps to itself, while 33 goes up to 64. 0x80000000 is the
    // largest input whose answer still fits in 32 bits.
    const uint32_t cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {33, 64}, {64, 64},
                                 {65, 128}, {1025, 2048}, {0x80000000u, 0x80000000u}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(TeskMath, WrapAngleAndWrapFloat)
{
    const float twoPi = 6.2831855f;
    EXPECT_FLOAT_EQ(WrapAngle(-0.5f), twoPi - 0.5f);
    EXPECT_FLOAT_EQ(WrapAngle(7.0f), 7.0f - twoPi);
    EXPECT_EQ(WrapAngle(1.0f), 1.0f);
    // One turn is not enough here: -7 + 6.283 is still negative, so a second turn is added and the
    // result is about 5.566.
    EXPECT_FLOAT_EQ(WrapAngle(-7.0f), 2.0f * twoPi - 7.0f);
    EXPECT_EQ(WrapAngle(twoPi), 0.0f);

    EXPECT_FLOAT_EQ(WrapFloat(0.0f, 370.0f, 360.0f), 10.0f);
    // The arguments are lower bound, value, upper bound. 190 lies 10 past the top, so it comes out
    // 10 above the bottom, at -170.
    EXPECT_FLOAT_EQ(WrapFloat(-180.0f, 190.0f, 180.0f), -170.0f);
    EXPECT_FLOAT_EQ(WrapFloat(-180.0f, -540.0f, 180.0f), -180.0f);
    EXPECT_EQ(WrapFloat(5.0f, 1.0f, 5.0f), 5.0f);   // empty range
    EXPECT_EQ(WrapFloat(5.0f, 1.0f, 2.0f), 5.0f);   // reversed range
    // In float, 360 - 1e-9 rounds to 360 exactly, so simply adding the range would return the
    // excluded upper bound.
    float tiny = WrapFloat(0.0f, -1e-9f, 360.0f);   // never the upper bound itself
    EXPECT_GE(tiny, 0.0f);
    EXPECT_LT(tiny, 360.0f);
}

TEST(TeskMath, Vector2)
{
    TVector2<float> v;
    v.SetFromAngle(float(M_PI) / 2.0f);
    // The float nearest to half of pi is not exact, so its cosine is only close to zero and needs
    // a tolerance.
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_EQ(TVector2<float>(3.0f, 4.0f).Length(), 5.0f);
}

// Hex is tried when no decimal number can be read: "ff" gives 255. "0x1F" gives 0, because the
// decimal pass takes the leading 0 and stops at the x. "FFFFFFFF" fills 32 bits and reads as -1,
// while a ninth F is refused.
TEST(TeskText, ParseIntTriesDecimalThenHex)
{
    struct Case { const char* text; bool ok; int value; };
    const Case cases[] = {
        {"-12", true, -12}, {"  42 apples", true, 42}, {"ff", true, 255}, {"0x1F", true, 0},
        {"FFFFFFFF", true, -1}, {"", false, 0}, {"zz", false, 0}, {"+7", true, 7},
        // Beyond the range: refused, never cut to some other number.
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"99999999999999999", false, 0},
        {"999999999999999999999999", false, 0}, {"FFFFFFFFF", false, 0},
    };
    for (const Case& c : cases) {
        int out = 1234;
        EXPECT_EQ(ParseInt(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : 1234) << c.text;  // untouched on failure
        EXPECT_EQ(ParseIntOr(c.text, -99), c.ok ? c.value : -99) << c.text;
    }
}

TEST(TeskText, ParseFloat)
{
    float out = 5.0f;
    // Leading blanks are skipped and reading stops at the x, leaving 1.25e1, which is 12.5.
    EXPECT_TRUE(ParseFloat(" 1.25e1x", out));
    EXPECT_EQ(out, 12.5f);
    EXPECT_TRUE(ParseFloat("-.5", out));
    EXPECT_EQ(out, -0.5f);
    EXPECT_FALSE(ParseFloat("abc", out));
    EXPECT_FALSE(ParseFloat("", out));
    EXPECT_EQ(out, -0.5f);
}

TEST(TeskText, ParseLists)
{
    float f[4] = {9, 9, 9, 9};
    // The last argument is the room in the array: two numbers are stored, the third is ignored and
    // f[2] keeps its 9.
    EXPECT_EQ(ParseFloatList("1.5, 2,3", f, 2), 2);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[1], 2.0f);
    EXPECT_EQ(f[2], 9.0f);
    EXPECT_EQ(ParseFloatList("", f, 4), 0);
    EXPECT_EQ(ParseFloatList("1", f, 0), 0);

    int n[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(ParseIntList("1,2,", n, 5), 3);   // a trailing comma adds a 0
    EXPECT_EQ(n[2], 0);
    // An empty field and a word each store 0 and keep their place, so the result is 4, 0, 0, 6 and
    // n[4] is not written.
    EXPECT_EQ(ParseIntList("4,,x, 6", n, 5), 4);
    EXPECT_EQ(n[0], 4);
    EXPECT_EQ(n[1], 0);
    EXPECT_EQ(n[2], 0);
    EXPECT_EQ(n[3], 6);
    EXPECT_EQ(n[4], 9);

    // Out of range: the nearest end of the type.
    EXPECT_EQ(ParseIntList("99999999999999999,-99999999999999999", n, 2), 2);
    EXPECT_EQ(n[0], 2147483647);
    EXPECT_EQ(n[1], -2147483647 - 1);
    EXPECT_EQ(ParseFloatList("1e300,-1e300", f, 2), 2);
    EXPECT_EQ(f[0], HUGE_VALF);
    EXPECT_EQ(f[1], -HUGE_VALF);
}

// Sound exactly when the list parsers read the whole text: what they would read in part (a
// letter glued to a number, a word, numbers parted by blanks) is not.
TEST(TeskText, NumberListsAreSoundWhenReadInFull)
{
    struct Case {
        const char* text;
        // Selects the integer rules: "1.5" is unsound under them because an integer read stops at
        // the point.
        bool integers;
        bool sound;
    };
    const Case cases[] = {
        {"", true, true},          {" 12 , -3 ", true, true}, {"1,,2,", true, true},  {"0.5,-1e3", false, true},
        {"12px", true, false},     {"0.4x5", false, false},   {"1.5", true, false},   {"1 2", true, false},
        {"4,,x, 6", true, false},  {"ninety", false, false},  {"16,16z", true, false}, {",7,", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberListIsSound(c.text, c.integers), c.sound) << '"' << c.text << '"';
}

TEST(TeskText, FormattingRoundTripsAndLongTexts)
{
    EXPECT_EQ(StrFormat("%d-%s-%.2f", 7, "x", 1.5), "7-x-1.50");
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int
    // before the minus is applied.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    for (float v : {0.1f, -3.75f, 1e-7f, 123456.789f}) {
        float back = 0;
        // Nine significant digits are enough to restore a 32-bit float exactly, which is why the
        // comparison below has no tolerance.
        ASSERT_TRUE(ParseFloat(StrFormat("%.9g", v), back));
        EXPECT_EQ(back, v);
    }
    for (int v : {0, -1, 2147483647, -2147483647 - 1}) {
        int back = 1;
        ASSERT_TRUE(ParseInt(IntToString(v), back));
        EXPECT_EQ(back, v);
    }
    std::string longText(20000, 'q');
    // The odd character makes a shifted or repeated piece visible; a run of equal letters would
    // hide it.
    longText[12345] = 'Z';
    nstd::string formatted = StrFormat("<%s>", longText.c_str());
    EXPECT_EQ(formatted.size(), 20002u);
    EXPECT_EQ(formatted.str(), "<" + longText + ">");
}

TEST(TeskText, CaseAndTrimTouchOnlyAscii)
{
    nstd::string text("Hello \xC3\x89t\xC3\xA9 WORLD");
    nstd::string shared(text);
    ToLowerInPlace(text);
    EXPECT_EQ(text, "hello \xC3\x89t\xC3\xA9 world");
    EXPECT_EQ(shared, "Hello \xC3\x89t\xC3\xA9 WORLD");  // the shared copy is untouched
    // 0xE0 is a lowercase letter in Latin-1, so a locale-aware conversion could change it; here it
    // has to pass through as it is.
    EXPECT_EQ(ToUpper(nstd::string("abc\xE0z")), "ABC\xE0Z");
    EXPECT_EQ(ToLower(nstd::string("")), "");
    EXPECT_EQ(Trim(nstd::string(" \t\r\n a b \v\f")), "a b");
    EXPECT_EQ(Trim(nstd::string(" \t ")), "");
    EXPECT_EQ(Trim(nstd::string("")), "");
}

TEST(TeskText, FixedTextStreamKeepsWhatFitsAfterOverflow)
{
    char buffer[8];
    tesk::FixedTextStream out(buffer, sizeof buffer);
    out << 12 << "ab";
    EXPECT_STREQ(out.CStr(), "12ab");
    out << 3.5 << "overflowing";
    EXPECT_FALSE(out.good());
    EXPECT_STREQ(out.CStr(), "12ab3.5");  // seven characters and the NUL
    EXPECT_EQ(out.Length(), 7u);
    // Reset clears the failed state along with the text, so the stream accepts writes again.
    out.Reset();
    EXPECT_TRUE(out.good());
    out << "x";
    EXPECT_STREQ(out.CStr(), "x");
}
