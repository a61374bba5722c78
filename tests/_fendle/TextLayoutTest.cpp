// Line measuring: line ends, word wrap, inline codes and colour-code reading.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/TextLayout.h"

namespace {

using Fendle::TextLayout;

// Every character 10 wide except space (4), "^" (7) and "!" (3); "b" after "a" kerns by -1.
class FixedFont : public Fendle::Font {
public:
    boost::intrusive_ptr<Font> Clone() const override { return new FixedFont(*this); }
    int DrawString(tesk::Render&, const char* text, int length, int, int, uint32_t& previous) const override
    {
        return StringWidth(text, length, previous);
    }
    int CharWidth(uint32_t c, uint32_t previous) const override
    {
        int width = c == ' ' ? 4 : c == '^' ? 7 : c == '!' ? 3 : 10;
        return width - (c == 'b' && previous == 'a' ? 1 : 0);
    }
};

struct Measured
{
    int width;
    int bytes;
};

Measured Measure(const std::string& text, int wrap = -1)
{
    static const FixedFont font;
    int inOut = wrap;
    int width = TextLayout::MeasureTextLine(font, text.data(), static_cast<int>(text.size()), 0, inOut);
    return {width, inOut};
}

TEST(TextLayout, MeasuresOneLineWithCodesAndLineEnds)
{
    struct Case
    {
        std::string text;
        int wrap;
        int width;
        int bytes;
    };
    const Case cases[] = {
        {"ab", -1, 19, 2},                   // kerning after the first character
        {"a^^b", -1, 27, 4},                  // "^^" is one "^" of two bytes
        {"x^!tab^y", -1, 36, 8},              // x, four spaces, y after a space
        {"one\ntwo", -1, 30, 4},
        {"one\n\rtwo", -1, 30, 5},
        {"one\r\ntwo", -1, 30, 5},
        {"one\\ntwo", -1, 30, 5},
        {"one\rtwo", -1, 70, 7},              // a lone carriage return is a character
        {"a^!endl^b", -1, 10, 8},
        {"a^FF0000^b", -1, 19, 10},           // colour codes have no width and keep kerning
        {"a^!x", -1, 26, 4},                  // "^!" without a code measures as "!"
        {"a^", -1, 17, 2},                    // a final "^" is itself
        {"a^FF", -1, 10, 4},                  // a code cut by the end stops at the end
        {"aaa bbb", 44, 30, 3},               // wraps before the space
        {"aaa bbb", 43, 30, 3},
        {"aaa bbb", 100, 64, 7},
        {"aaa bbb", 64, 64, 7},               // exactly as wide as the wrap width: one line
        {"aaa bbb", 63, 30, 3},
        {" aaa", 15, 34, 4},                  // leading spaces are no break
        {"aaaaa", 15, 50, 5},                 // one long word is not broken
        {std::string("a\0b", 3), -1, 10, 1},
    };
    for (const Case& c : cases) {
        Measured m = Measure(c.text, c.wrap);
        EXPECT_EQ(m.width, c.width) << c.text;
        EXPECT_EQ(m.bytes, c.bytes) << c.text;
    }
}

TEST(TextLayout, ATabIsAWrapPoint)
{
    Measured m = Measure("aa^!tab^bb", 30);
    EXPECT_EQ(m.width, 20);
    EXPECT_EQ(m.bytes, 2);
}

TEST(TextLayout, ColourCodesReadAtMostSixHexDigitsAndNeverPastTheText)
{
    struct Case
    {
        const char* text;
        int available;
        uint32_t color;
        int read;
    };
    const Case cases[] = {
        {"FF0000^", 7, 0xFFFF0000u, 6},
        {"00ff80^", 7, 0xFF00FF80u, 6},
        {"12345^", 6, 0x0FF12345u, 5},       // five digits: alpha 15
        {"ABCD^", 5, 0x00FFABCDu, 4},         // four: alpha 0
        {"FFFFFFFF", 8, 0xFFFFFFFFu, 6},
        {"zz", 2, 255u, 0},
        {"FF0000", 3, 0xFFFF0u, 3},          // only what is there
        {"oldclr^", 7, 0x11223344u, 6},
        {"oldcl", 5, 255u, 0},
    };
    for (const Case& c : cases) {
        uint32_t color = 0;
        EXPECT_EQ(TextLayout::ParseColorCode(c.text, c.available, color, 0x11223344u), c.read) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
    }
    EXPECT_EQ(TextLayout::GetTabWidth(FixedFont()), 16);
}

} // namespace
