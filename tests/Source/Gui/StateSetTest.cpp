// State sets: reading their records with the defaults of the element form, driving bound
// animation controls, and sounds that wait for their delay and stop by registered name.
#include "GuiTestSupport.h"
#include "Gui/BaseAnimaSoundable.h"
#include "Gui/VirtualButton.h"
#include "sound/RecordingDevice.h"
#include "sound/SoundTestSupport.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/VfsLoaderXml.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

void LoadStates(BaseAnimaSoundable& states, const std::string& xml)
{
    std::istringstream in(xml);
    VFS::LoaderXml loader(in, tesk::vfs::Path("guis\\states.xml"));
    ASSERT_TRUE(loader.enterSection("Button"));
    states.LoadStates(loader);
    loader.leaveSection();
}

TEST(StateSetTest, AnimationRecordsTakeTheElementDefaultsAndLaterSetsWin)
{
    BaseAnimaSoundable states;
    LoadStates(states, "<Button>"
                       "<Init size=\"3\"><Animation id=\"a\" state=\"play\"/><Animation id=\"b\" time=\"0\"/></Init>"
                       "<MouseUp><Animation id=\"old\"/></MouseUp>"
                       "<MouseUp><Animation id=\"new\" time=\"-2\" time_changed=\"1\"/></MouseUp>"
                       "</Button>");
    const AnimaSoundSet& show = states.GetStateSet("Init");
    ASSERT_EQ(show.animations.size(), 3u);  // "size" counts beyond the children
    EXPECT_EQ(show.animations[0].state, "play");
    EXPECT_FLOAT_EQ(show.animations[0].play_rate, 0.0f);  // no rate: the control stands still
    EXPECT_FALSE(show.animations[0].has_time);
    EXPECT_TRUE(show.animations[1].has_time);  // a time of 0 jumps without "time_changed"
    EXPECT_EQ(show.animations[2].id, "");      // a fresh record
    EXPECT_FLOAT_EQ(show.animations[2].play_rate, 1.0f);
    const AnimaSoundSet& twice = states.GetStateSet("MouseUp");
    ASSERT_EQ(twice.animations.size(), 1u);
    EXPECT_EQ(twice.animations[0].id, "new");
    EXPECT_TRUE(twice.animations[0].has_time);
    EXPECT_FLOAT_EQ(twice.animations[0].time, -2.0f);
    EXPECT_FALSE(states.HasStateSet("Nothing"));
    states.PlayState("Nothing");  // no set: nothing happens
}

class BoundStatesTest : public guitest::GuiFilesTest {};

TEST_F(BoundStatesTest, PlayingRestartsRunningAnimationsAndScrubbingShowsProgress)
{
    Mount();
    Ovek::SGxNodePtr scene;
    Ovek::LoadSGxFile(scene, tesk::vfs::Path("guis/test/parts/button.xml"), Fendle::ResourceManager::Get());
    ASSERT_TRUE(scene);
    BaseAnimaSoundable states;
    LoadStates(states, "<Button><MouseEnter><Animation id=\"Glow\" state=\"play\" play_rate=\"2\"/>"
                       "<Animation id=\"Nowhere\" state=\"play\"/></MouseEnter>"
                       "<Full><Animation id=\"Glow\" time=\"0\" state=\"stop\"/></Full></Button>");
    states.BindAnimas(scene.get());
    Ovek::AnimaControl* glow = states.BoundControl("Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(states.BoundControl("Nowhere"), nullptr);  // skipped whenever the set plays
    states.PlayState("MouseEnter");
    EXPECT_TRUE(glow->isPlaying());
    EXPECT_FLOAT_EQ(glow->rate(), 2.0f);
    glow->setTime(0.5f, false);
    states.PlayState("MouseEnter");  // still running: stopped and started again
    EXPECT_TRUE(glow->isPlaying());

    // Progress 10 of a period of 10 stands at the end of the range; later plays run at
    // range / period.
    states.ScrubAnimation("Full", 10.0f, 10.0f);
    EXPECT_FLOAT_EQ(glow->time(), 1.0f);
    EXPECT_FALSE(glow->isPlaying());
    glow->setRate(0.0f);
    states.PlayState("Full");
    EXPECT_FLOAT_EQ(glow->rate(), 0.1f);
    states.ScrubAnimation("Full", 1.0f, 0.0f);  // a period of 0 drives nothing
    EXPECT_FLOAT_EQ(glow->rate(), 0.1f);
}

class StateSoundsTest : public soundtest::SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        device = new soundtest::RecordingDevice();
        tesk::sound::SetDevice(device);
        tesk::sound::StartSilent({}, {});
    }
    void TearDown() override
    {
        states.reset();  // players do not outlive the sound system
        SoundSystemTest::TearDown();
    }
    // Whether the newest player of the set's first sound plays.
    bool Plays(const char* set)
    {
        const SoundRecord& record = states->GetStateSet(set).sounds[0];
        return !record.players.empty() && tesk::sound::IsHandlePlaying(record.players.back().Handle());
    }
    soundtest::RecordingDevice* device = nullptr;
    std::unique_ptr<BaseAnimaSoundable> states = std::make_unique<BaseAnimaSoundable>();
};

TEST_F(StateSoundsTest, DelayedSoundsStartAfterTheirDelayAndStopRecordsFindThemByName)
{
    LoadStates(*states, "<Button>"
                        "<MouseDown><Sound path=\"bell\" delay=\"0.5\" looped=\"1\" volume=\"0.5\"/></MouseDown>"
                        "<MouseLeave><Sound path=\"gong\" state=\"stop\"/></MouseLeave>"
                        "<MouseUp><Sound path=\"bell\" state=\"stop\" delay=\"0.3\"/></MouseUp>"
                        "</Button>");
    states->PlayState("MouseDown");
    states->UpdateSounds(0.25f);
    states->UpdateSounds(0.25f);
    EXPECT_FALSE(Plays("MouseDown"));  // exactly the delay: not yet
    states->UpdateSounds(0.01f);
    EXPECT_TRUE(Plays("MouseDown"));

    states->PlayState("MouseLeave");  // names no sound that plays
    states->UpdateSounds(0.01f);
    EXPECT_TRUE(Plays("MouseDown"));

    // The stop record's "bell" stops what "./sounds/" + "bell" registered.
    states->PlayState("MouseUp");
    states->UpdateSounds(0.2f);
    EXPECT_TRUE(Plays("MouseDown"));
    states->UpdateSounds(0.2f);
    tesk::sound::RunPass();
    EXPECT_FALSE(Plays("MouseDown"));
    states->UpdateSounds(0.01f);  // ended players leave their lists
    EXPECT_TRUE(states->GetStateSet("MouseDown").sounds[0].players.empty());
    EXPECT_TRUE(states->GetStateSet("MouseUp").sounds[0].players.empty());
}

struct CommandRecorder : VirtualButtonParent {
    std::vector<std::string> commands;
    void OnVirtualButton(const nstd::string& command) override { commands.push_back(command.str()); }
};

TEST_F(BoundStatesTest, VirtualButtonsCoverTheirDefaultRectangleAndAlwaysSendTheirCommand)
{
    Mount();
    CommandRecorder owner;
    boost::intrusive_ptr<VirtualButton> tab(new VirtualButton("tab", "page_2", &owner));
    std::istringstream in("<Tab><Activate/></Tab>");
    VFS::LoaderXml loader(in, tesk::vfs::Path("guis\\tab.xml"));
    ASSERT_TRUE(loader.enterSection("Tab"));
    tab->Load(loader);
    EXPECT_EQ(Fendle::TRect<int>(tab->mX, tab->mY, tab->mWidth, tab->mHeight), Fendle::TRect<int>(50, 50, 100, 100));
    EXPECT_TRUE(tab->HasStateSet("Activate"));
    // The tab lies on a full-screen page, as the diary's tabs do: the release over the page
    // still comes back to the tab.
    boost::intrusive_ptr<Fendle::Widget> page(new Fendle::Widget(7));
    page->Resize(0, 0, 1024, 768);
    manager.AddWidget(page.get());
    page->AddWidget(tab.get());
    Drag(100, 100, 400, 400);  // released after leaving it
    EXPECT_EQ(owner.commands, std::vector<std::string>{"page_2"});
    // The press is over: the next press on the page is the page's own.
    int x = 0, y = 0;
    EXPECT_EQ(manager.GetWidgetAt(400, 400, x, y), page.get());
    page->RemoveWidget(tab.get());
    manager.RemoveWidget(page.get());
}

} // namespace
