// Hints on the sample game's Shore location: on arrival the hint shows the boatman, uncharged;
// greeted and the loft's key taken, it leads to the cottage's drawer that the key unlocked,
// and with the journal found back to the boatman;
// from the Boathouse it points at the way back; the location's flash light follows the mouse.
#include "Location/LocationHints.h"
#include "Location/LocationBoard.h"
#include "GAME/LocationLoadProgress.h"
#include "SampleProgram.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Heard : public Ovek::Subscriber<GameEvent_Dialog>, public Ovek::Subscriber<GameEvent_Button> {
public:
    Heard()
    {
        Ovek::Generator<GameEvent_Dialog>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_Button>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_Dialog& record) override { said.push_back("dialog " + record.path.str()); }
    void OnEvent(GameEvent_Button& record) override { said.push_back(record.id.str() + " " + record.state.str()); }
    std::vector<std::string> said;
};

class LocationHintsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_TRUE(program.StartContent());
        const char* arguments[] = {"vantrel"};
        ASSERT_TRUE(props.Init(1, arguments));
        Ovek::InstallParticleResources();
        resources = std::make_unique<Fendle::ResourceManager>();
        ASSERT_NO_FATAL_FAILURE(sampletest::LoadSampleGroups(*resources));
        ASSERT_TRUE(desc.Load(tesk::vfs::Path("./locations/"), "shore"));
        progress.stop = false;
        board = new LocationBoard(nullptr, &desc, progress);
        board->RestoreState(progress);
        for (const Level_BoardPtr& level : board->Levels())
            for (const GameObjectPtr& object : level->Objects())
                object->ResetToFirstState();
    }
    void TearDown() override
    {
        if (!resources)
            return;
        board = nullptr;
        resources.reset();
        Fendle::ResourceManager::SetPSystemMaker(nullptr);
    }
    std::string Pointed()
    {
        const Hint* hint = board->GetHints().GetHint();
        if (hint->GetState() == Hint::kIdle || hint->ShownObject() == nullptr)
            return "";
        const TVector2<float> at = hint->Target();
        return std::to_string(int(at.x)) + "," + std::to_string(int(at.y));
    }

    sampletest::ScopedSampleProgram program;
    tesk::AppProps props;
    std::unique_ptr<Fendle::ResourceManager> resources;
    LocationDesc desc;
    LocationLoadProgress progress;
    LocationBoardPtr board;
    Heard heard;
};

TEST_F(LocationHintsTest, TheHintFollowsTheStoryFromTheBoatmanToTheCottageAndBack)
{
    ASSERT_EQ(board->GetCurrentLevel()->GetLevelName(), "Shore");
    board->UseHint();
    EXPECT_EQ(Pointed(), "557,401") << "the boatman in his boat, not the crab the story has no use for";
    EXPECT_TRUE(heard.said.empty()) << "the first greeting's hint is not charged";

    // Greeted, the anchor's signs read, the cottage's lock opened, its list done and the loft's
    // key taken: the hint leads on to the cottage, where the drawer the key unlocked is the
    // next step, a level away and so not charged; in the cottage it marks the drawer.
    Ovek::GenerateEvent(GameEvent_setDone{"Shore.boatman", 0.0f});
    Ovek::GenerateEvent(GameEvent_setDone{"Shore.cottage_door", 0.0f});
    Ovek::GenerateEvent(GameEvent_ChangeState{"Shore.to_cottage", "open"});
    Ovek::GenerateEvent(GameEvent_setDone{"Cottage.drawer_lock", 0.0f});
    Ovek::GenerateEvent(GameEvent_ChangeState{"Cottage.drawer_front", "open"});
    Ovek::GenerateEvent(GameEvent_HintState{"drawer"});
    board->UseHint();
    EXPECT_EQ(Pointed(), "691,277") << "the way into the cottage";
    EXPECT_TRUE(heard.said.empty());
    board->ShowLevelByName("Cottage");
    board->UseHint();
    ASSERT_NE(board->GetHints().GetHint()->Shown(), nullptr);
    EXPECT_EQ(board->GetHints().GetHint()->Shown()->name, "Cottage.drawer_front");
    board->ShowLevelByName("Shore");
    heard.said.clear();

    // The journal taken: the boatman has a question, and the hint is spent on it.
    Ovek::GenerateEvent(GameEvent_setDone{"Cottage.journal", 0.0f});
    board->UseHint();
    ASSERT_NE(board->GetHints().GetHint()->Shown(), nullptr);
    EXPECT_EQ(board->GetHints().GetHint()->Shown()->name, "Shore.boatman_ask");
    EXPECT_EQ(heard.said, (std::vector<std::string>{"hint spent"}));
}

TEST_F(LocationHintsTest, AHintTakesAwayACloseUpItDoesNotLeadThroughAndStillShows)
{
    board->ShowLevelByName("Cottage");
    Level_Board* cottage = board->GetCurrentLevel();
    ASSERT_EQ(cottage->GetLevelName(), "Cottage");
    Ovek::GenerateEvent(GameEvent_HintState{"list"});
    cottage->OpenOrCloseContainer("Cottage.drawer", true, 0.0f);
    ASSERT_TRUE(cottage->HasOpenContainer());
    board->UseHint();
    EXPECT_FALSE(cottage->HasOpenContainer()) << "the drawer's close-up has nothing to do with the list";
    ASSERT_NE(board->GetHints().GetHint()->Shown(), nullptr);
    const std::string shown = board->GetHints().GetHint()->Shown()->name.str();
    EXPECT_TRUE(shown != "Cottage.journal" && shown != "Cottage.key" && shown.rfind("Cottage.", 0) == 0) << shown;
    EXPECT_FALSE(Pointed().empty());
}

TEST_F(LocationHintsTest, FromTheBoathouseTheHintPointsAtTheWayBack)
{
    board->ShowLevelByName("Boathouse");
    ASSERT_EQ(board->GetCurrentLevel()->GetLevelName(), "Boathouse");
    EXPECT_TRUE(heard.said.empty()) << "the shed stays dark until the lit lantern hangs on its hook";
    ASSERT_NE(board->GetOrbLight(), nullptr);
    EXPECT_FALSE(board->GetOrbLight()->IsOn());
    // The lantern hung: the hook's state lights the shed, and entering again lights it again.
    Ovek::GenerateEvent(GameEvent_ChangeState{"Boathouse.hook", "lit"});
    EXPECT_EQ(heard.said, (std::vector<std::string>{"flash_light turn_on"}));
    EXPECT_TRUE(board->GetOrbLight()->IsOn());
    board->ShowLevelByName("Shore");
    EXPECT_FALSE(board->GetOrbLight()->IsOn()) << "leaving puts it out";
    board->ShowLevelByName("Boathouse");
    EXPECT_TRUE(board->GetOrbLight()->IsOn());
    heard.said.clear();
    board->UseHint();
    const Hint* hint = board->GetHints().GetHint();
    ASSERT_NE(hint->ShownObject(), nullptr);
    GameObject* way = board->GetCurrentLevel()->FindObject("Boathouse.to_shore");
    ASSERT_NE(way, nullptr);
    const Fendle::TRect<int> rect = way->GetRect();
    EXPECT_EQ(Pointed(), std::to_string(rect.mX + rect.mWidth / 2) + "," + std::to_string(rect.mY + rect.mHeight / 2));
    EXPECT_TRUE(heard.said.empty()) << "no dialog, nothing spent";
}

TEST_F(LocationHintsTest, TheFlashLightFollowsTheMouse)
{
    OrbLight* light = board->GetOrbLight();
    ASSERT_NE(light, nullptr) << "the sample game sets the property \"OrbMode\"";
    board->GetHints().Update(0.02f, {300.0f, 200.0f});
    EXPECT_FLOAT_EQ(light->Aimed().x, 300.0f);
    EXPECT_FLOAT_EQ(light->OrbPos()->position().y, 200.0f);
}

} // namespace
