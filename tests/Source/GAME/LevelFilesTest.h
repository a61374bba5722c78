// A hidden-object level of small files for the find-list and close-up tests: a location
// double with a string table, the level's files written and mounted, the level built as the
// location builds it, and game updates.
#pragma once

#include "../InGame/InGameTestSupport.h"
#include "LevelTestSupport.h"

#include "GAME/CISpyObjList.h"
#include "GAME/Container.h"
#include "Profile/LevelState.h"
#include "core/TestDataFiles.h"
#include "tesk/core/Generator.h"

#include <gtest/gtest.h>

namespace levelfiles {

class SpyLocation : public leveltest::TestLocation {
public:
    StringTable* GetStringTable() const override { return strings.get(); }
    void ResetHints() override { ++hintResets; }
    // Counted: the level's text visitor holds a reference while it binds the scene.
    boost::intrusive_ptr<StringTable> strings{new StringTable};
    int hintResets = 0;
};

inline std::string SpyObject(const std::string& name, int x, int y)
{
    return "<GameObject name=\"" + name + "\" type=\"SpyObj\"><Collision><CollisionRect center=\"" +
           std::to_string(x) + " " + std::to_string(y) + "\" wh=\"20 20\"/></Collision></GameObject>";
}

class LevelFilesTest : public ingametest::InGameTest {
protected:
    void SetUp() override
    {
        // The program's test data stays mounted between tests: these mount their own files.
        tesk::vfs::Shutdown();
        InGameTest::SetUp();
        location.cursor = new Level_Cursor("bay");
    }
    void TearDown() override
    {
        manager.RemoveAllWidgets(false, false);
        level.reset();
        location.cursor.reset();
        InGameTest::TearDown();
        // The other level tests of this program read the test data: mount it again.
        ASSERT_TRUE(vfstest::MountTestData());
    }
    void Files(const std::string& objects, const std::string& ispy)
    {
        Write("locations/bay/room/gameobjects.xml",
              "<Scene><GameObjects>" + objects + "</GameObjects></Scene>");
        Write("locations/bay/room/ISpy.xml", "<GameObjects>" + ispy + "</GameObjects>");
        Mount();
    }
    // The level as the location builds it: finished, restored, its find list arranged, shown.
    void Show(const LevelState& record = LevelState())
    {
        LevelDesc desc = leveltest::Desc("room");
        desc.i_spy = true;
        level = leveltest::FinishedLevel(location, desc);
        level->RestoreState(record);
        if (level->GetFindList() != nullptr)
            level->GetFindList()->ArrangeGroups();
        manager.AddWidget(level.get());
        location.current = level.get();
        level->SetActive(true, false);
    }
    // Game updates and widget updates of 50 ms for that long.
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds - 0.001f; t += 0.05f) {
            Ovek::GenerateEvent(gamelib::event::GameUpdate{0.05f});
            manager.UpdateFrameF(5);
        }
    }
    void ClickScreen(int x, int y)
    {
        location.mouse = TVector2<float>(static_cast<float>(x), static_cast<float>(y));
        Run(0.05f);
        Click(x, y);
    }

    SpyLocation location;
    Level_BoardPtr level;
};

} // namespace levelfiles
