// A level's objects by name: a name two objects of a level's file carry.
#include "LevelFilesTest.h"

#include "tesk/core/ContentErrors.h"

#include <gtest/gtest.h>

namespace {

using LevelObjectNamesTest = levelfiles::LevelFilesTest;

// Names find the first object; the second is told once at its line, naming the first's line,
// and not told again when its picture is refused.
TEST_F(LevelObjectNamesTest, AnObjectNamedTwiceIsToldOnceAtTheSecondsLine)
{
    tesk::ForgetNamesTold();
    objtest::ErrorWatch watch;
    Files(levelfiles::SpyObject("cup", 100, 100) + "\n" + levelfiles::SpyObject("jug", 200, 100) + "\n" +
              levelfiles::SpyObject("cup", 300, 100),
          "");
    Show();
    std::vector<std::string> twice;
    for (const std::string& error : objtest::Errors())
        if (error.find("cup") != std::string::npos)
            twice.push_back(error);
    EXPECT_EQ(twice, std::vector<std::string>{"locations/bay/room/gameobjects.xml, line 3: object \"cup\" is named "
                                              "twice in the level (first at line 1)"});
    EXPECT_NE(level->FindObject("room.cup"), nullptr);
    EXPECT_NE(level->FindObject("room.jug"), nullptr);
}

} // namespace
