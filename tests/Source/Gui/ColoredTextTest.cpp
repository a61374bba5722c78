// Tables of colour-coded text: measuring, splitting with the colour carried on, wrapping with
// over-wide words, and justification.
#include "Gui/ColoredText.h"
#include "GuiTestFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Std(const TextLines& lines)
{
    std::vector<std::string> out;
    for (const nstd::string& line : lines)
        out.push_back(line.str());
    return out;
}

WordParagraphs Paragraphs(std::initializer_list<std::initializer_list<const char*>> words)
{
    WordParagraphs paragraphs;
    for (const auto& paragraph : words) {
        TextLines line;
        for (const char* word : paragraph)
            line.push_back(word);
        paragraphs.push_back(line);
    }
    return paragraphs;
}

TEST(ColoredTextTest, WidthLeavesOutCodesAndCountsDoubledCaretsOnce)
{
    const guitest::StepFont font;
    const struct {
        const char* text;
        int width;
    } cases[] = {
        {"", 0},
        {"word", 24},
        {"^ff0000^word", 24},        // a code takes no room
        {"^oldclr^wo^00ff00^rd", 24},
        {"a^^b", 18},                // one literal caret
        {"a^b", 18},                 // a caret with fewer than 8 characters left is literal
        {"^abc", 24},
        {"^^^^", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColoredTextWidth(&font, c.text), c.width) << c.text;
    EXPECT_EQ(ColoredTextWidth(nullptr, "word"), 0);
}

TEST(ColoredTextTest, SplittingCarriesTheColourIntoEveryPiece)
{
    const struct {
        const char* text;
        const char* separator;
        bool skipEmpty, carry;
        std::vector<std::string> pieces;
    } cases[] = {
        {"one two", " ", true, true, {"one", "two"}},
        {"^ff0000^one two", " ", true, true, {"^ff0000^^ff0000^one", "^ff0000^two"}},
        {"^ff0000^one ^oldclr^two", " ", true, true, {"^ff0000^^ff0000^one", "^oldclr^two"}},
        {"^00ff00^green\nstill", "\n", false, true, {"^00ff00^^00ff00^green", "^00ff00^still"}},
        {"^ff0000^a b", " ", true, false, {"^ff0000^a", "b"}},       // no carry: codes stay put
        {"a^^b c", " ", true, true, {"a^^b", "c"}},                  // a literal caret is no code
        {"abc\n", "\n", false, false, {"abc", ""}},
        {"abc\n", "\n", true, false, {"abc"}},
        {"a  b", " ", false, false, {"a", "", "b"}},
        {"a  b", " ", true, false, {"a", "b"}},
        {"x\\ny", "\\n", false, false, {"x", "y"}},                   // a two-character separator
        {"ab", "abc", false, false, {"ab"}},                          // a shorter rest never matches
        {"", " ", false, false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Std(SplitColoredText(c.text, c.separator, c.skipEmpty, c.carry)), c.pieces) << c.text;
}

TEST(ColoredTextTest, WrappingBreaksAtWordsAndCutsWordsWiderThanTheBox)
{
    const guitest::StepFont font;
    const struct {
        WordParagraphs paragraphs;
        int width;
        const char* wrapped;
    } cases[] = {
        // The second word opens a line of its own and keeps the blank that would follow it.
        {Paragraphs({{"one", "two"}}), 20, "one\ntwo "},
        {Paragraphs({{"one", "two"}}), 100, "one two"},
        // A word wider than the box is cut between characters; the next word starts anew.
        {Paragraphs({{"abcdefgh", "x"}}), 20, "abc\ndef\ngh\nx"},
        {Paragraphs({{"ab", "abcdefgh"}}), 20, "ab\nabc\ndef\ngh"},
        // A word exactly as wide as the box fills one line.
        {Paragraphs({{"abc"}}), 18, "abc"},
        // Codes take no width, also inside a cut word.
        {Paragraphs({{"^ff0000^ab", "cd"}}), 30, "^ff0000^ab cd"},
        {Paragraphs({{"^ff0000^abcdefgh"}}), 20, "^ff0000^abc\ndef\ngh"},
        // An empty paragraph is an empty line.
        {Paragraphs({{"a"}, {}, {"b"}}), 100, "a\n\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapColoredText(c.paragraphs, &font, c.width, false).str(), c.wrapped) << c.wrapped;
}

TEST(ColoredTextTest, JustifyWidensInnerLinesToTheWidestByDoublingBlanks)
{
    const guitest::StepFont font;  // blanks 1 pixel wide
    const WordParagraphs words = Paragraphs({{"aaaa", "bb", "c", "d", "eeeee"}});
    // Lines "aaaa bb" (37, the widest), "c d" (13), "eeeee " (the last, left alone).
    EXPECT_EQ(WrapColoredText(words, &font, 40, false).str(), "aaaa bb\nc d\neeeee ");
    const std::string justified = WrapColoredText(words, &font, 40, true).str();
    EXPECT_EQ(justified, "aaaa bb\nc" + std::string(25, ' ') + "d\neeeee ");

    // A line before an empty line stays as it is; each paragraph starts without a blank.
    EXPECT_EQ(WrapColoredText(Paragraphs({{"aaaa", "bb"}, {"c", "d"}, {}, {"e"}}), &font, 100, true).str(),
              "aaaa bb\nc d\n\ne");

    TextLines lines;
    lines.push_back("x y z\n");
    lines.push_back("end");
    EXPECT_EQ(JustifyLines(lines, &font, 0).str(), "x y z\nend");  // target 0 only joins
}

TEST(ColoredTextTest, JustifyEndsWhenBlanksAddNoWidth)
{
    const guitest::StepFont font(0);  // a blank without width can never widen a line
    TextLines lines;
    lines.push_back("c d\n");
    lines.push_back("eeeeeeee");
    const std::string joined = JustifyLines(lines, &font, 48).str();
    EXPECT_EQ(joined.rfind("c", 0), 0u);
    EXPECT_NE(joined.find("d\neeeeeeee"), std::string::npos);

    TextLines noBlank;
    noBlank.push_back("cd\n");
    noBlank.push_back("e");
    EXPECT_EQ(JustifyLines(noBlank, &font, 48).str(), "cd\ne");
}

TEST(ColoredTextTest, DoubleNextBlankAndFlushWrappedLine)
{
    nstd::string line = "a b c";
    EXPECT_EQ(DoubleNextBlank(line, 0), 3);
    EXPECT_EQ(line.str(), "a  b c");
    EXPECT_EQ(DoubleNextBlank(line, 3), 6);
    EXPECT_EQ(line.str(), "a  b  c");
    EXPECT_EQ(DoubleNextBlank(line, 7), -1);

    TextLines lines;
    nstd::string current;
    int width = 5, widest = 3;
    EXPECT_FALSE(FlushWrappedLine(lines, current, width, widest));
    EXPECT_EQ(width, 5);
    current = "\n";
    EXPECT_TRUE(FlushWrappedLine(lines, current, width, widest));
    current = "abc";
    width = 18;
    EXPECT_TRUE(FlushWrappedLine(lines, current, width, widest));
    EXPECT_EQ(Std(lines), (std::vector<std::string>{"\n", "abc\n"}));
    EXPECT_EQ(widest, 18);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(current.empty());
}

} // namespace
