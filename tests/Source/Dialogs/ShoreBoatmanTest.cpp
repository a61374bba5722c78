// The boatman on the sample game's Shore, played through the level and the dialog manager:
// his greeting, then his question, whose second answer waits for the journal; the third
// answer's reaction plays his reply.
#include "Dialogs/BlackBarManager.h"
#include "Source/GAME/LevelTestSupport.h"
#include "Gui/InfoWindow.h"
#include "SampleProgram.h"
#include "Settings/GameStructure.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

namespace {

using leveltest::ClickAt;

class Host : public DialogHost {
public:
    bool IsPlayActive() override { return true; }
    Fendle::TPoint<int> GetCursorPos() override { return cursor; }
    Fendle::TPoint<int> cursor{0, 0};
};

class ShoreBoatmanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_TRUE(program.StartContent());
        resources = std::make_unique<Fendle::ResourceManager>();
        ASSERT_NO_FATAL_FAILURE(sampletest::LoadSampleGroups(*resources));
        structure.Load(tesk::vfs::Path(GameStructure::kRoot));
        SetGuiBoxLookup([this](const nstd::string& id) { return structure.GetBox(id); });
        location.folder = "locations\\shore\\";
        location.name = "shore";
        location.cursor = new Level_Cursor("shore");
        dialogs = new BlackBarManager;
        dialogs->SetHost(&host);
        dialogs->LoadLocationStrings("shore");
        shore = leveltest::FinishedLevel(location, leveltest::Desc("Shore"));
        location.current = shore.get();
        shore->SetActive(true, true);
    }
    void TearDown() override
    {
        if (!resources)
            return;
        shore.reset();
        dialogs = nullptr;
        location.cursor.reset();
        SetGuiBoxLookup(nullptr);
        resources.reset();
    }
    std::string OnScreen() const
    {
        const std::string path = dialogs->Current() ? dialogs->Current()->Record().path.str() : "";
        return path.substr(path.find_last_of('\\') + 1);
    }
    void ClickBoatman() { ClickAt(location, *shore, 556, 400); }

    sampletest::ScopedSampleProgram program;
    std::unique_ptr<Fendle::ResourceManager> resources;
    GameStructure structure;
    leveltest::TestLocation location;
    Host host;
    boost::intrusive_ptr<BlackBarManager> dialogs;
    Level_BoardPtr shore;
};

TEST_F(ShoreBoatmanTest, TheBoatmanGreetsThenAsksAndTheThirdAnswerGetsHisReply)
{
    ClickBoatman();
    ASSERT_EQ(OnScreen(), "boatman.xml");
    for (int i = 0; i < 3; ++i)
        dialogs->ShowAll(false);
    ASSERT_EQ(OnScreen(), "");
    EXPECT_TRUE(shore->FindObject("Shore.boatman")->IsFinished()) << "his greeting's last text ends it";

    ClickBoatman();
    ASSERT_EQ(OnScreen(), "boatman_choice.xml");
    ASSERT_NE(dialogs->Current()->Choice(), nullptr);
    EXPECT_EQ(dialogs->Current()->Choice()->Lines().size(), 2u) << "no journal yet";
    dialogs->ShowAll(false);  // a click beside the answers
    EXPECT_EQ(OnScreen(), "");

    // The journal's reaction (in the Cottage) moves the boatman on.
    GameEvent_ChangeState journal;
    journal.obj_name = "Shore.boatman_ask";
    journal.state_name = "journal";
    Ovek::GenerateEvent(journal);
    ClickBoatman();
    ASSERT_EQ(OnScreen(), "boatman_choice.xml");
    const tesk::vector<ChoiceLine>& lines = dialogs->Current()->Choice()->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].id, "ANSWER_JOURNAL");
    host.cursor = {lines[2].x + 5, lines[2].y + lines[2].h / 2};
    dialogs->MouseDown(host.cursor.x, host.cursor.y, Fendle::Widget::kButtonLeft, 1);
    EXPECT_EQ(OnScreen(), "");
    Ovek::GenerateEvent(gamelib::event::GameUpdate{0.02f});
    EXPECT_EQ(OnScreen(), "boatman_bye.xml") << "the answer's reaction plays his reply";
}

} // namespace
