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

class FinishLog : public Ovek::Subscriber<GameEvent_OnDlgTxtFinish> {
public:
    FinishLog() { Ovek::Generator<GameEvent_OnDlgTxtFinish>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_OnDlgTxtFinish& event) override { ids.push_back(event.id.str()); }
    std::vector<std::string> ids;
};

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
    {
        // A press beside the answers, while the board's cursor still lies on one of them from
        // its last update: no answer; the question passes with its own id.
        const ChoiceLine first = dialogs->Current()->Choice()->Lines()[0];
        const std::string question = dialogs->Current()->Texts().front().id.str();
        host.cursor = {first.x + 5, first.y + first.h / 2};
        FinishLog finished;
        dialogs->MouseDown(first.x + 5, first.y - 40, Fendle::Widget::kButtonLeft, 1);
        EXPECT_EQ(OnScreen(), "");
        EXPECT_EQ(finished.ids, std::vector<std::string>{question});
    }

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
    const ChoiceLine third = lines[2];
    FinishLog finished;
    // The board's cursor is that of its last update, which may lag behind the press: the
    // answer is the one where the press happened.
    host.cursor = {third.x + 5, lines[0].y - 40};
    dialogs->MouseDown(third.x + 5, third.y + third.h / 2, Fendle::Widget::kButtonLeft, 1);
    EXPECT_EQ(OnScreen(), "");
    EXPECT_EQ(finished.ids, std::vector<std::string>{third.id.str()});
    Ovek::GenerateEvent(gamelib::event::GameUpdate{0.02f});
    EXPECT_EQ(OnScreen(), "boatman_bye.xml") << "the answer's reaction plays his reply";
}

} // namespace
