// A small belt file with item scenes in a temporary data root, a widget manager to click it,
// a player profile to save it into, and a clock that steps it in virtual time.
#pragma once

#include "InGame/Belt/NewBeltPackWidget.h"
#include "Profile/ProfileManager.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Random.h"
#include "tesk/core/FileSystem.h"
#include "tesk/misc/AppPaths.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace belttest {

// A coloured square of 40 pixels, centred on its node. The scene reader lays the colour on
// the square and on a colour link above it, so the channels are 0 or 255 to stay exact.
inline std::string SquareScene(const char* colour)
{
    return std::string("<SceneGraph><Resources/><Primitive rect=\"0 0 40 40\" color=\"") + colour +
           "\"/></SceneGraph>";
}

// The belt of location "shore": 8 slots of 60 pixels centred at (512, 718); the three parts
// of the lit lantern, a key with an appeared reaction, a stack of three shells that becomes
// a necklace, the toolbox that opens a popup level, and an item of another location.
inline const char* kBeltFile = R"(<?xml version="1.0"?>
<BeltPack rect="512 718 600 100">
  <Appear freeze_time="0.3" fade_in="0.1" fade_out="0.3"/>
  <Slots max="8" width="60" offset="20 20" normal_scale_jump_item="0.8" jump_item_offset="6 -4"/>
  <Buttons>
    <Button id="left" rect="10 50 20 60"/>
    <Button id="right" rect="590 50 20 60"/>
    <Button id="lock" rect="300 5 20 10"/>
  </Buttons>
</BeltPack>
<BeltPackItems>
  <Item id="lantern" path="lantern.xml" child="lit_lantern" tooltip="Lantern" location="shore"/>
  <Item id="oil_can" path="oil_can.xml" child="lit_lantern" location="shore"/>
  <Item id="wick" path="wick.xml" child="lit_lantern" location="shore"/>
  <Item id="lit_lantern" path="lit_lantern.xml" location="shore"/>
  <Item id="key" path="key.xml" location="shore" die1by1="1">
    <Appeared><SetState obj_name="Shore.door" state_name="unlockable"/></Appeared>
  </Item>
  <Item id="shell" path="shell.xml" count="3" child="necklace" location="shore"/>
  <Item id="necklace" path="shell.xml" location="shore"/>
  <Item id="toolbox" path="toolbox.xml" level_path="Toolbox" location="shore"/>
  <Item id="lamp_oil" path="oil_can.xml" location="lamp_room"/>
  <Item id="unseen" path="missing.xml" location="shore"/>
  <Item id="feather" path="key.xml" location="shore"/>
  <Item id="anchor" path="key.xml" location="shore"/>
  <Item id="journal" path="key.xml" location="shore"/>
  <Item id="rope" path="key.xml" location="shore"/>
  <Item id="net" path="key.xml" location="shore"/>
  <Item id="moth" path="key.xml" location="shore"/>
  <Item id="bucket" path="key.xml" location="shore"/>
</BeltPackItems>
)";

// Records what the belt raises.
class Recorder : public Ovek::Subscriber<GameEvent_ChangeState>, public Ovek::Subscriber<GameEvent_JumpLevel> {
public:
    Recorder()
    {
        Ovek::Generator<GameEvent_ChangeState>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_JumpLevel>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_ChangeState& record) override
    {
        said.push_back("state " + record.obj_name.str() + " " + record.state_name.str());
    }
    void OnEvent(GameEvent_JumpLevel& record) override
    {
        said.push_back("jump " + record.level_name.str() + (record.popup ? " popup" : ""));
    }
    std::vector<std::string> said;
};

class BeltTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        tesk::SeedRandom(1);
        Write("locations/!BeltPack/BeltPack.xml", kBeltFile);
        Write("locations/!BeltPack/lantern.xml", SquareScene("255 255 0 255"));
        Write("locations/!BeltPack/oil_can.xml", SquareScene("0 255 0 255"));
        Write("locations/!BeltPack/wick.xml", SquareScene("255 255 255 255"));
        Write("locations/!BeltPack/lit_lantern.xml", SquareScene("255 0 255 255"));
        Write("locations/!BeltPack/key.xml", SquareScene("0 255 255 255"));
        Write("locations/!BeltPack/shell.xml", SquareScene("0 0 255 255"));
        Write("locations/!BeltPack/toolbox.xml", SquareScene("255 0 0 255"));
        mResources = std::make_unique<Fendle::ResourceManager>();
        manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
        // The program's profile manager, over a user-data folder inside the data root.
        setenv("APPDATA", (root / "user").c_str(), 1);
        const char* argv[] = {"/opt/game/vantrel"};
        tesk::AppPaths::Create(1, argv);
        tesk::AppPaths::Instance()->SetTitle(nstd::string("BeltTest"));
        tesk::AppPaths::Update(1, argv);
        tesk::CreateFolders(tesk::AppPaths::Instance()->AppDataFolder().Text());
        ProfileManagerHolder::Create("Profiles.xml");
        // The paths above point the resource folder at the program's: back to the data root.
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
        GetProfileManager()->SelectOrAddProfile(nstd::string("Ann"));
        GetProfileManager()->GetCurrentProfileForWrite().gameState.GameMode = ProfileGameState::kModeStory;
    }
    void TearDown() override
    {
        manager.RemoveAllWidgets(false, false);
        belt.reset();
        ProfileManagerHolder::Destroy();
        tesk::AppPaths::Destroy();
        unsetenv("APPDATA");
        mResources.reset();
        VfsTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { vfstest::WriteFile(Dirs() / name, text); }
    // After files changed: the loose folder is listed again at the next build.
    void Remount()
    {
        tesk::vfs::Shutdown();
        tesk::vfs::Init();
        mMounted = false;
    }

    // A new belt for the location on the screen, as the in-game board adds it.
    NewBeltPackWidget& Build(const char* location = "shore")
    {
        if (!mMounted) {
            EXPECT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        }
        mMounted = true;
        if (belt)
            manager.RemoveWidget(belt.get());
        belt.reset(new NewBeltPackWidget(nstd::string(location)));
        manager.AddWidget(belt.get());
        return *belt;
    }
    // A second belt of the same location, built from the saved profile.
    NewBeltPackWidget& Reload()
    {
        belt->Save();
        manager.RemoveWidget(belt.get());
        belt.reset(new NewBeltPackWidget(nstd::string("shore")));
        manager.AddWidget(belt.get());
        return *belt;
    }

    static GameEvent_BeltPack Op(int what, const char* id, float delay = 0.0f)
    {
        GameEvent_BeltPack record;
        record.do_ = what;
        record.id = nstd::string(id);
        record.delay = delay;
        return record;
    }
    void Raise(int what, const char* id, float delay = 0.0f) { Ovek::GenerateEvent(Op(what, id, delay)); }
    // Frames of 20 ms.
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.02f)
            belt->UpdateF(2.0f);
    }
    // Frames until the belt is idle with nothing queued (at most a minute).
    void RunUntilIdle()
    {
        for (int frame = 0; frame < 3000 && !(belt->IsIdle() && belt->GetPending().empty()); ++frame)
            belt->UpdateF(2.0f);
        belt->UpdateF(2.0f);
    }
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        for (int i = 0; i < belt->GetItemCount(); ++i)
            ids.push_back(belt->GetItem(i)->GetId().str());
        return ids;
    }
    LocationState& Saved() { return *GetProfileManager()->GetCurrentProfileForWrite().gameState.GetLocationState("shore"); }
    // Moves and presses at a point of the screen.
    // clicks as the window layer gives them: 1 left, -1 right.
    void Press(int x, int y, int clicks = 1)
    {
        manager.MouseMove(x, y);
        belt->UpdateF(0.0f);
        manager.MouseDown(x, y, clicks);
        manager.MouseUp(x, y, clicks);
    }

    Fendle::WidgetManager manager;
    boost::intrusive_ptr<NewBeltPackWidget> belt;
    Recorder recorder;

private:
    std::unique_ptr<Fendle::ResourceManager> mResources;
    bool mMounted = false;
};

} // namespace belttest
