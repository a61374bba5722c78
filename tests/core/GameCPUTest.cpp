// Tests of the command processor: routing by prefix, defaults, replacement, the fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssertHook.h"
#include "LogCapture.h"
#include "tesk/core/AppCommand.h"
#include "tesk/core/GameCPU.h"
#include "tesk/core/Generator.h"

namespace {

using Calls = std::vector<std::string>;

// Drives GameCPU the way the program does, by raising an AppCommand that a live processor picks up
// without being named by the sender. Handlers are registered under a prefix and receive the text
// after it, which the recorders log as "name[rest]". Raising is synchronous, so Run can return the
// recorded calls at once. The tests cover routing, the fallback, replacement, a large tree, an
// empty handler and the end of a processor's life.
void Command(const char* text)
{
    Ovek::Generator<tesk::AppCommand>::Raise(tesk::AppCommand{text, "", 0});
}

// A processor whose handlers record "name[rest]"; the defaults are kept unless a test
// replaces them.
class GameCPUTest : public ::testing::Test {
protected:
    Ovek::GameCPU::Handler Recorder(const std::string& name)
    {
        // The name is captured by value, since the handler outlives the argument.
        return [this, name](const char* text) {
            calls.push_back(name + "[" + text + "]");
            return 0;
        };
    }
    Calls Run(const char* command)
    {
        // Cleared first, so that the result holds the calls of this command alone.
        calls.clear();
        Command(command);
        return calls;
    }

    Ovek::GameCPU cpu;
    Calls calls;
};

TEST_F(GameCPUTest, RoutesCommandsByPrefixWithoutRegardToCase)
{
    for (const char* group : {"cm:level.", "cm:location.", "cm:app."})
        cpu.AddPrefix(group);
    cpu.SetHandler("cm:level.jump", Recorder("jump"));
    cpu.SetHandler("cm:level.next", Recorder("next"));
    cpu.SetHandler("cm:level.prev", Recorder("prev"));
    cpu.SetHandler("cm:app.quit", Recorder("quit"));
    // The empty prefix sets the handler for text that does not begin with "cm:", and the null
    // prefix on the next line the one for "cm:" commands that no handler takes.
    cpu.SetHandler("", Recorder("A"));
    cpu.SetHandler(nullptr, Recorder("B"));

    // A prefix handler gets the rest as it was written, blank included, while the two defaults get
    // the whole command: "cm:level.nope" matches the group "cm:level." but reaches B uncut.
    const std::pair<const char*, Calls> cases[] = {
        {"cm:level.jump 5", {"jump[ 5]"}},
        {"CM:LEVEL.PREV", {"prev[]"}},
        {"cm:Level.Next", {"next[]"}},
        {"cm:app.quit", {"quit[]"}},
        {"cm:app.quitnow", {"quit[now]"}},  // a command also takes longer ones
        {"cm:level.nope", {"B[cm:level.nope]"}},
        {"cm:location.start", {"B[cm:location.start]"}},  // a group without commands
        {"cm:", {"B[cm:]"}},
        {"cm", {"A[cm]"}},
        {"hello", {"A[hello]"}},
        {"", {"A[]"}},
    };
    for (const auto& [command, expected] : cases)
        EXPECT_EQ(Run(command), expected) << command;
}

TEST_F(GameCPUTest, UnhandledCommandsEndInTheFallback)
{
    cpu.SetHandler("cm:level.next", Recorder("next"));
    CapturedBoxes boxes(tesk::kIdOk, false);
    LogCapture log;
    // The fallback logs the command in its original case. Text without the "cm:" prefix leaves no
    // line, as the last check shows.
    Command("cm:level.nope");
    Command("CM:nothing");
    Command("no prefix at all");
    // An unknown command is a log line; no box interrupts the game.
    EXPECT_TRUE(boxes.Boxes().empty());
    const std::string text = log.Text();
    EXPECT_NE(text.find("TeskCM_OnCommandFinally( \"cm:level.nope\",  )\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TeskCM_OnCommandFinally( \"CM:nothing\",  )\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("no prefix at all"), std::string::npos) << text;
}

TEST_F(GameCPUTest, LaterRegistrationsReplaceOrTakeOver)
{
    const int first = cpu.AddPrefix("cm:app.quit");
    cpu.SetHandler("cm:app.quit", Recorder("old"));
    cpu.SetHandler("cm:app.quit", Recorder("new"));
    // Adding a known prefix again returns its existing number and leaves its handler in place.
    EXPECT_EQ(cpu.AddPrefix("cm:app.quit"), first);
    EXPECT_EQ(Run("cm:app.quit"), (Calls{"new[]"}));

    // The newer piece "app." is tried first and from then on takes "cm:app.quit" too.
    cpu.SetHandler("cm:app.", Recorder("group"));
    EXPECT_EQ(Run("cm:app.quit"), (Calls{"group[quit]"}));

    // Bind takes a handler without a result; otherwise it matches and cuts the prefix like
    // SetHandler.
    cpu.Bind("cm:bound", [this](const char* text) { calls.push_back(std::string("bound[") + text + "]"); });
    EXPECT_EQ(Run("cm:bound!"), (Calls{"bound[!]"}));
}

TEST_F(GameCPUTest, TreeGrowsPastTwoHundredFiftyFiveEntries)
{
    constexpr int kCommands = 300;
    for (int i = 0; i < kCommands; ++i) {
        // The closing dot keeps one name from being the start of another: without it "cm:c25"
        // would also match "cm:c255".
        const std::string name = "cm:c" + std::to_string(i) + ".";
        EXPECT_GT(cpu.AddPrefix(name.c_str()), 0);
        cpu.SetHandler(name.c_str(), Recorder(std::to_string(i)));
    }
    // Entries on both sides of 255 are tried, where a number kept in one byte would wrap round,
    // along with the first and the last.
    for (int i : {0, 254, 255, 256, kCommands - 1}) {
        const std::string name = "cm:c" + std::to_string(i) + ".x";
        EXPECT_EQ(Run(name.c_str()), (Calls{std::to_string(i) + "[x]"}));
    }
}

TEST_F(GameCPUTest, EmptyHandlerIsReportedAndTheProgramGoesOn)
{
    cpu.SetHandler("cm:empty", Ovek::GameCPU::Handler());
    // Set up after the registration, so the single box counted below comes from running the
    // command. The box is answered with Ignore, which lets the program continue.
    CapturedBoxes boxes(tesk::kIdIgnore, true);
    Command("cm:empty");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Assertion Failed!");
}

TEST(GameCPULifetimeTest, DestroyedProcessorHearsNoMoreCommands)
{
    int heard = 0;
    {
        Ovek::GameCPU cpu;
        cpu.Bind("cm:ping", [&heard](const char*) { ++heard; });
        Command("cm:ping");
    }
    // Still raised with no processor alive. The destructor must have ended the subscription, or
    // this would call into a dead object.
    Command("cm:ping");
    EXPECT_EQ(heard, 1);
}

} // namespace
