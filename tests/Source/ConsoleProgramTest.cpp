// The developer console's level and location commands in the real program on the sample
// game, played headless by an input script: stepping through the Shore's levels, the list
// of levels, the automatic hint and completing a level.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

using programtest::ExpectInOrder;

// The title skipped, a player named, developer mode on and the Shore started from the
// console; by 13 s the Shore is played. Stepping walks the location's ordinary levels and
// wraps around; the cottage's close-ups are shown and taken away again; a second levels-list
// command hides the list; the automatic hint switches;
// completing a level skips it.
TEST(ConsoleProgramTest, LevelAndLocationCommandsActOnThePlayedLocation)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    programtest::SampleRun run(programtest::fs::temp_directory_path() / ("tesk-console-" + std::to_string(getpid())));
    EXPECT_TRUE(run.Play(std::string(programtest::kTitleAndIntroSkipped) +
                         "10000 text Ida\n10100 key 13\n"
                         "10400 cm cm:location.autoHint\n"  // no board yet: nothing
                         "10600 cm cm:app.devmode\n"
                         "10700 cm cm:location.start 1\n"
                         "12900 wait Flow: in-game board of shore\n"
                         "13000 cm cm:level.next\n"
                         "13030 cm cm:level.openAllContainers\n"
                         "13060 cm cm:level.openAllContainers\n"
                         "13100 cm cm:level.prev\n"
                         "13200 cm cm:level.prev\n"
                         "13300 cm cm:location.levels_list\n"
                         "13400 cm cm:location.levels_list\n"
                         "13500 cm cm:location.autoHint\n"
                         "13600 cm cm:location.autoHint\n"
                         "13700 cm cm:level.complete\n"
                         "14000 close\n"));
    const std::string& log = run.Log();
    const size_t board = ExpectInOrder(log, {"\nFlow: in-game board of shore\n"});
    EXPECT_EQ(log.rfind("Console: ", board), std::string::npos) << "no command acts before the board is there";
    ExpectInOrder(log,
                  {"\nConsole: level Cottage\n", "\nConsole: containers shown: Cottage.drawer+\n",
                   "\nConsole: containers hidden: Cottage.drawer-\n", "\nConsole: level Shore\n", "\nConsole: level Loft\n",
                   "\nConsole: levels list shown\n", "\nConsole: levels list hidden\n",
                   "\nConsole: automatic hint on\n", "\nConsole: automatic hint off\n",
                   "\nConsole: level Loft completed\n"},
                  board);
}

} // namespace
