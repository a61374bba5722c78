// The descriptor language: commands, comments, quoting, nested lists and definitions.
#include "core/VfsFixture.h"

#include <string>
#include <vector>

#include "tesk/_fendle/DescParser.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Vfs.h"

namespace {

std::vector<std::string> gReports;

void Collect(const char* text) { gReports.emplace_back(text); }

using Fendle::DescParser;
using Fendle::ListDataElement;
using Fendle::SingleDataElement;

// Writes each handed command as one line: words as they are, lists in brackets. A command
// named "fail" fails with the unknown-command code.
class RecordingParser : public DescParser {
public:
    RecordingParser() : DescParser(kSemicolonEndsCommand) {}

    std::vector<std::string> commands;
    std::vector<std::string> errors;

protected:
    int HandleCommand(ListDataElement& command) override
    {
        commands.push_back(Write(command));
        return static_cast<SingleDataElement&>(*command.mElements[0]).mWord == "fail" ? kUnknownCommand : kOk;
    }
    void Error(const std::string& text) override { errors.push_back(text); }

private:
    static std::string Write(const ListDataElement& list)
    {
        std::string out;
        for (const auto& element : list.mElements) {
            if (!out.empty())
                out += ' ';
            out += element->IsList() ? "[" + Write(static_cast<const ListDataElement&>(*element)) + "]"
                                     : static_cast<const SingleDataElement&>(*element).mWord;
        }
        return out;
    }
};

class DescParserTest : public vfstest::VfsTest {
protected:
    // Loads the text as a descriptor file of the loose data folder.
    bool Load(const std::string& text)
    {
        vfstest::WriteFile(Dirs() / "desc.txt", text);
        EXPECT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        return parser.LoadDescriptor("desc.txt");
    }

    RecordingParser parser;
};

TEST_F(DescParserTest, CutsCommandsAtSemicolonsOutsideQuotesAndSkipsComments)
{
    ASSERT_TRUE(Load("# a comment line; not a command\r\n"
                     "  one two,three;;\n"
                     "\t\n"
                     "two 'a;b' \"c;d\";\n"
                     "multi\n"
                     "   # comment inside a command\n"
                     "  line;\n"
                     "last"));
    EXPECT_EQ(parser.commands,
              (std::vector<std::string>{"one two three", "two 'a;b' \"c;d\"", "multi line", "last"}));
    EXPECT_EQ(parser.CommandLine(), 8);
}

// A file without a command defines nothing: it is refused and told once, at its end.
TEST_F(DescParserTest, AFileWithoutACommandIsRefusedAndTold)
{
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook(&Collect);
    const struct {
        const char* text;
        const char* told;
    } cases[] = {
        {"", "desc.txt, line 1, column 1: the file holds no command; it is not loaded"},
        {"# nothing\n;\n  ;;\n# more\n", "desc.txt, line 5, column 1: the file holds no command; it is not loaded"},
        {"  , ;\t", "desc.txt, line 1, column 9: the file holds no command; it is not loaded"},
    };
    for (const auto& c : cases) {
        RecordingParser fresh;
        gReports.clear();
        vfstest::WriteFile(Dirs() / "desc.txt", c.text);
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        EXPECT_FALSE(fresh.LoadDescriptor("desc.txt")) << c.text;
        EXPECT_TRUE(fresh.commands.empty());
        EXPECT_EQ(gReports, std::vector<std::string>{c.told}) << c.text;
    }
    // A definition alone is a command.
    EXPECT_TRUE(Load("Define A (1);"));
    tesk::SetContentErrorHook(previous);
}

TEST_F(DescParserTest, DefinitionsReplaceNamesInsideNestedListsAndLiteralsUnquote)
{
    ASSERT_TRUE(Load("Define Pair (1 2);\n"
                     "define word 'x';\n"
                     "DEFINE Pair (3 4);\n"
                     "use Pair (pair word 'it''s' \"q\"\"q\" -5 +6 'a\\'b' '\\\\') ((pair));"));
    ASSERT_EQ(parser.commands.size(), 1u);
    // Top-level words stay as written; names inside lists become deep copies of the latest
    // definition, quoted words lose their quotes.
    EXPECT_EQ(parser.commands[0], "use Pair [[3 4] 'x' it's q\"q -5 +6 a'b \\] [[[3 4]]]");
}

TEST_F(DescParserTest, CommandErrorsAndTheirResultCodes)
{
    struct Case
    {
        std::string text;
        int result;
        const char* error;
    };
    const Case cases[] = {
        {"(1) b", DescParser::kMissingCommand, ""},
        {"Define a", DescParser::kParameterCount, ""},
        {"Define 5x (1)", DescParser::kParameterFormat, ""},
        {"Define 'x' (1)", DescParser::kParameterFormat, ""},
        {"Define (1) (1)", DescParser::kParameterFormat, ""},
        {"cmd (undefined)", DescParser::kParsingError, "Unable to Dereference \"undefined\""},
        {"cmd a)", DescParser::kParsingError, "Unexpected List End"},
        {"cmd a(1)", DescParser::kParsingError, "Unexpected List Start"},
        {"cmd (1 2", DescParser::kParsingError, "Unterminated List"},
        {"cmd 'abc", DescParser::kParsingError, "Unterminated Single Quotes"},
        {"cmd \"abc", DescParser::kParsingError, "Unterminated Double Quotes"},
        {"", DescParser::kOk, ""},
        // Nesting is limited, so a hostile file cannot exhaust the stack.
        {"cmd " + std::string(100000, '(') , DescParser::kParsingError, "Unexpected List Start"},
        {"cmd " + std::string(60, '(') + std::string(60, ')'), DescParser::kOk, ""},
    };
    for (const Case& c : cases) {
        RecordingParser fresh;
        EXPECT_EQ(fresh.ParseCommand(c.text), c.result) << c.text;
        EXPECT_EQ(fresh.errors.empty() ? "" : fresh.errors.back(), std::string(c.error)) << c.text;
    }
}

// Each definition may copy earlier ones many times: a few short lines would expand to
// millions of words, so expansion stops with an error at a bound.
TEST_F(DescParserTest, DefinitionsThatExpandWithoutBoundAreRefused)
{
    std::string text = "Define A0 (1 2 3 4 5 6 7 8 9 0);\n";
    for (int i = 1; i <= 6; ++i) {
        const std::string previous = "A" + std::to_string(i - 1);
        text += "Define A" + std::to_string(i) + " (";
        for (int k = 0; k < 10; ++k)
            text += previous + " ";
        text += ");\n";
    }
    EXPECT_FALSE(Load(text + "use (A6);"));
    EXPECT_NE(std::find(parser.errors.begin(), parser.errors.end(), "Definitions Expand Too Far"), parser.errors.end());
    RecordingParser fresh;
    EXPECT_EQ(fresh.ParseCommand("Define B (1 2 3)"), DescParser::kOk);
    EXPECT_EQ(fresh.ParseCommand("use (B B B B)"), DescParser::kOk);
}

TEST_F(DescParserTest, AFailingCommandStopsTheLoadAndReportsItsText)
{
    EXPECT_FALSE(Load("first;\nfail now;\nnever;"));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"first", "fail now"}));
    EXPECT_EQ(parser.errors, (std::vector<std::string>{"Unlnown Command"}));
    EXPECT_EQ(parser.CommandLine(), 2);
}

TEST_F(DescParserTest, AMissingFileFails)
{
    EXPECT_FALSE(Load("") && parser.LoadDescriptor("nowhere.txt"));
}

} // namespace
