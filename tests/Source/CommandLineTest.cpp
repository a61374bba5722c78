// Splitting the command line: blanks, quotes, the argument limit and the buffer limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

std::vector<std::string> Split(const std::string& text)
{
    CommandLine line(text.c_str());
    std::vector<std::string> arguments;
    for (int i = 0; i < line.Count(); ++i)
        arguments.push_back(line.At(i));
    EXPECT_EQ(line.Arguments()[line.Count()], nullptr) << "the vector ends with a null entry";
    return arguments;
}

std::string Words(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "w" + std::to_string(i) + " ";
    return text;
}

TEST(CommandLineTest, SplitsAtBlanksAndGroupsQuotes)
{
    using Args = std::vector<std::string>;
    struct Case {
        std::string text;
        Args expected;
    };
    const Case cases[] = {
        {"game.exe -nosound \"a b\" c", {"game.exe", "-nosound", "a b", "c"}},
        // A quote opened inside a word: the closing quote ends the argument at once.
        {"game.exe x\"y z\"w", {"game.exe", "xy z", "w"}},
        {"\"a b\"c", {"a b", "c"}},
        {" \t\r\n\v\f ", {}},
        {"", {}},
        {"one\ttwo\nthree", {"one", "two", "three"}},
        // Nothing between the quotes: no argument.
        {"a \"\" b", {"a", "b"}},
        // A quote never closed runs to the end.
        {"a \"b  c", {"a", "b  c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text), c.expected) << c.text;
}

TEST(CommandLineTest, KeepsFifteenArguments)
{
    const std::vector<std::string> arguments = Split(Words(20));
    ASSERT_EQ(arguments.size(), 15u);
    EXPECT_EQ(arguments.front(), "w0");
    EXPECT_EQ(arguments.back(), "w14");
}

// 512 places hold the characters and the NULs: an argument reaching the end is cut and
// kept, and the rest of the line is dropped.
TEST(CommandLineTest, AFullBufferCutsTheArgumentThatReachesItsEnd)
{
    const std::string first(500, 'a');
    const std::vector<std::string> arguments = Split(first + " " + std::string(40, 'b') + " c");
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], first);
    // 501 places used by the first argument and its NUL; 10 characters and a NUL fill the rest.
    EXPECT_EQ(arguments[1], std::string(10, 'b'));

    const std::vector<std::string> exact = Split(std::string(510, 'x') + " y z");
    ASSERT_EQ(exact.size(), 1u) << "no room is left for another argument and its NUL";
    EXPECT_EQ(exact[0].size(), 510u);
}

TEST(CommandLineTest, JoinedArgumentsSplitBackToThemselves)
{
    const char* argv[] = {"/opt/game/vantrel", "-script:/tmp/my input.txt", "", "-nosound"};
    char text[CommandLine::kBufferSize];
    JoinArguments(4, argv, text, sizeof text);
    EXPECT_STREQ(text, "/opt/game/vantrel \"-script:/tmp/my input.txt\" \"\" -nosound");
    // The empty argument has no characters, so it is not kept.
    EXPECT_EQ(Split(text), (std::vector<std::string>{"/opt/game/vantrel", "-script:/tmp/my input.txt", "-nosound"}));
}

} // namespace
