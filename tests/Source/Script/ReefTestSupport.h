// The test data's reef level, played with the program's script machine: the level's script is
// made with it, for the tests of what a level's script may do and what its natives cost.
#pragma once

#include "../GAME/LevelTestSupport.h"
#include "ScriptTestSupport.h"
#include "core/TempFolder.h"
#include "core/TestDataFiles.h"
#include "sqwrap/ScriptSandbox.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace scripttest {

// The test data's location "bay" with the program's script machine; the test builds its levels.
class BayScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vfstest::MountTestData());
        script = std::make_unique<GameScript>();
        location.cursor = new Level_Cursor("bay");
    }
    void TearDown() override
    {
        location.cursor.reset();
        script.reset();
        tesk::vfs::Shutdown();
    }

    leveltest::TestLocation location;
    std::unique_ptr<GameScript> script;
};

class ReefTest : public BayScriptTest {
protected:
    void SetUp() override
    {
        BayScriptTest::SetUp();
        if (HasFatalFailure())
            return;
        // Each reading of the level tells what it tells once more.
        tesk::ForgetNamesTold();
        objtest::ErrorWatch watch;
        reef = leveltest::FinishedLevel(location, leveltest::Desc("reef"));
        location.current = reef.get();
        // The second buoy is there on purpose (a script reaches the first): it is told, and
        // nothing else is.
        const std::vector<std::string> told(objtest::Errors().begin(), objtest::Errors().end());
        EXPECT_EQ(told, std::vector<std::string>{"locations/bay/reef/gameobjects.xml, line 13: object \"buoy\" is named "
                                                 "twice in the level (first at line 6)"});
        ASSERT_FALSE(reef->Script().IsNull()) << "the script class called with the level";
    }
    void TearDown() override
    {
        reef.reset();
        BayScriptTest::TearDown();
        unsetenv("APPDATA");
        unsetenv("XDG_DESKTOP_DIR");
    }

    // A user-data folder of its own in `home`, for the natives that write files: the program's
    // paths point into it; its scripts' folder, made.
    static std::filesystem::path UseUserData(const TempFolder& home)
    {
        tesk::AppPaths::Destroy();
        setenv("APPDATA", (home / "appdata").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (home / "desk").c_str(), 1);
        const char* args[] = {"game"};
        tesk::AppPaths::Create(1, args);
        tesk::AppPaths::Instance()->SetTitle("T");
        tesk::AppPaths::Update(1, args);
        const std::filesystem::path scripts(Sqwrap::ScriptFolder().c_str());
        std::filesystem::create_directories(scripts);
        return scripts;
    }

    Level_BoardPtr reef;
};

} // namespace scripttest
