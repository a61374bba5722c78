// The sample game's Cottage, the hidden-object level of the Shore, played through the widget
// manager: its find list comes up in priority order with the drawer's close-up over the room
// (golden picture), the moth comes in as the list names it, the drawer stays shut until the
// loft's key has unlocked it, the drawer's key goes to the belt, and the journal readies the
// boatman.
#include "LevelTestSupport.h"
#include "Source/Clicks.h"

#include "GAME/CISpyObjList.h"
#include "GAME/Container.h"
#include "Profile/LevelState.h"
#include "SampleContentTest.h"
#include "_fendle/GoldenPicture.h"
#include "core/TestDataFiles.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/core/Random.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;

using goldentest::PixelAt;

class ShoreLocation : public TestLocation {
public:
    StringTable* GetStringTable() const override { return strings.get(); }
    boost::intrusive_ptr<StringTable> strings{new StringTable};
};

// What the reactions of the Cottage raise for other parts of the game.
class Raised : public Ovek::Subscriber<GameEvent_BeltPack>, public Ovek::Subscriber<GameEvent_ChangeState> {
public:
    Raised()
    {
        Ovek::Generator<GameEvent_BeltPack>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_ChangeState>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_BeltPack& record) override
    {
        seen.push_back("belt " + std::to_string(record.do_) + " " + record.id.str());
    }
    void OnEvent(GameEvent_ChangeState& record) override
    {
        if (record.obj_name.find('.') != nstd::string::npos && record.obj_name.str().rfind("Cottage.", 0) != 0)
            seen.push_back("state " + record.obj_name.str() + " " + record.state_name.str());
    }
    std::vector<std::string> seen;
};

class CottageLevelTest : public sampletest::SampleContentTest {
protected:
    void Seed() override
    {
        sampletest::SeedParticles();
        tesk::SeedRandom(7);
    }
    void SetUp() override
    {
        SampleContentTest::SetUp();
        if (!Started())
            return;
        location.folder = "locations\\shore\\";
        location.name = "shore";
        location.cursor = new Level_Cursor("shore");
        Fendle::XMLParser parser;
        ASSERT_TRUE(parser.OpenFile(tesk::vfs::Path("strings/shore.str.xml")));
        ASSERT_TRUE(location.strings->Load(parser));
    }
    void TearDown() override
    {
        if (!resources)
            return;
        manager.RemoveAllWidgets(false, false);
        cottage.reset();
        location.cursor.reset();
        SampleContentTest::TearDown();
        Fendle::ResourceManager::SetPSystemMaker(nullptr);  // when a test installed it
        // The other level tests of this program read the test data: mount it again.
        program.Stop();
        ASSERT_TRUE(vfstest::MountTestData());
    }
    // The Cottage as the location shows it: restored (its find list made), arranged, shown.
    CISpyObjList& ShowCottage()
    {
        objtest::ErrorWatch watch;
        LevelDesc desc = Desc("Cottage");
        desc.i_spy = true;
        cottage = FinishedLevel(location, desc);
        cottage->RestoreState(LevelState("Cottage"));
        EXPECT_NE(cottage->GetFindList(), nullptr);
        cottage->GetFindList()->ArrangeGroups();
        manager.AddWidget(cottage.get());
        location.current = cottage.get();
        cottage->SetActive(true, true);
        EXPECT_TRUE(objtest::Errors().empty()) << objtest::Errors().front();
        return *cottage->GetFindList();
    }
    // The trail's particles (the other tests here draw without particles).
    void LoadTrailParticles()
    {
        Ovek::InstallParticleResources();
        resources->ReleaseGroup("Game");
        Fendle::ResourceManager::LoadContext load;
        ASSERT_TRUE(resources->LoadGroup("Game", load)) << load.error;
        ASSERT_NE(resources->GetPSystem("PS_ISPY_TRACK"), nullptr);
    }
    // The label of the three candles (one past the slots when it is not shown).
    static size_t CandleSlot(const CISpyObjList& list)
    {
        for (size_t i = 0; i < list.Slots().size(); ++i)
            if (list.Slots()[i].name == "ISPY_CANDLE")
                return i;
        return list.Slots().size();
    }
    void Frame()
    {
        Ovek::GenerateEvent(gamelib::event::GameUpdate{0.02f});
        manager.UpdateFrameF(2);
        tesk::MsTimer::AdvanceVirtualClock(20);
        Ovek::UpdateAnimaClock();
    }
    void Frames(float seconds)
    {
        for (float t = 0.0f; t < seconds - 0.001f; t += 0.02f)
            Frame();
    }
    // What the little key taken in the loft does to the drawer down here.
    void UnlockDrawer()
    {
        GameEvent_setDone unlock;
        unlock.obj_name = "Cottage.drawer_lock";
        Ovek::GenerateEvent(unlock);
        GameEvent_ChangeState open;
        open.obj_name = "Cottage.drawer_front";
        open.state_name = "open";
        Ovek::GenerateEvent(open);
        Frame();
    }
    void Click(int x, int y)
    {
        location.mouse = TVector2<float>(static_cast<float>(x), static_cast<float>(y));
        clicktest::Click(manager, x, y, [this] { Frame(); });
    }

    ShoreLocation location;
    Level_BoardPtr cottage;
};

TEST_F(CottageLevelTest, TheFindListComesUpInPriorityOrderBesideTheDrawersCloseUp)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    CISpyObjList& list = ShowCottage();
    EXPECT_EQ(list.GetBackToLevel(), "Shore");
    // Two rows of three: the three groups of the highest priority, then the three of the
    // next; the four of priority 1 wait.
    ASSERT_EQ(list.Slots().size(), 6u) << "two rows of three";
    auto shown = [&](size_t from, size_t to) {
        std::set<std::string> names;
        for (size_t i = from; i < to; ++i)
            names.insert(list.Slots()[i].name.str());
        return names;
    };
    EXPECT_EQ(shown(0, 3), (std::set<std::string>{"ISPY_CANDLE", "ISPY_SPECTACLES", "ISPY_MOTH"}));
    EXPECT_EQ(shown(3, 6), (std::set<std::string>{"ISPY_COIN", "ISPY_CUP", "ISPY_COMPASS"}));
    ASSERT_EQ(list.PendingGroups().size(), 4u);
    for (const CISpyObjList::Slot& slot : list.Slots()) {
        if (slot.name == "ISPY_CANDLE") {
            EXPECT_EQ(list.LabelText(slot), "3 Candles");
        }
        if (slot.name == "ISPY_COIN") {
            EXPECT_EQ(list.LabelText(slot), "3 Pennies");
        }
    }
    EXPECT_FALSE(cottage->FindObject("Cottage.pipe")->IsEnabled()) << "its group waits";
    // The moth is not in the room before the list names it; the list coming up brings it in.
    GameObject* moth = cottage->FindObject("Cottage.moth");
    EXPECT_TRUE(moth->IsVisible());
    EXPECT_TRUE(moth->IsEnabled());

    UnlockDrawer();
    Click(630, 484);
    ASSERT_TRUE(cottage->HasOpenContainer()) << "the desk drawer";
    Frames(0.5f);
    auto picture = frame.Draw(1024, 768, 0xFF000000u, [&](Fendle::Graphics& graphics) {
        manager.DrawScreen(graphics);
        list.Draw(graphics);
    });
    // Outside the close-up: a copper penny among the net's corks, and the pale moth on the
    // keeper's olive coat.
    const uint32_t penny = PixelAt(*picture, 123, 192);
    EXPECT_GT(int((penny >> 16) & 255), int((penny >> 8) & 255) + 30) << std::hex << penny;
    EXPECT_GT(int((penny >> 8) & 255), int(penny & 255)) << std::hex << penny;
    const uint32_t pale = PixelAt(*picture, 800, 235);
    EXPECT_GT(int(pale & 255), 0x80) << std::hex << pale;
    goldentest::ExpectGolden(*picture, "cottage_level");
}

// A find's trail flies to its label in a time that grows with the distance: 1.1 s for the
// screen's diagonal (1280 pixels), never less than 0.1 s nor more than 1.1 s. The candles are
// three alike under one label, each moved before it is found.
TEST_F(CottageLevelTest, AFindsTrailTakesLongerTheFartherItsLabel)
{
    LoadTrailParticles();
    CISpyObjList& list = ShowCottage();
    Frames(0.1f);
    const size_t index = CandleSlot(list);
    ASSERT_LT(index, list.Slots().size());
    const CISpyObjList::Slot& slot = list.Slots()[index];
    ASSERT_EQ(slot.items.size(), 3u);
    const Fendle::TPoint<int> label = list.SlotCentre(index);
    const struct {
        float dx, dy;
        float duration;
    } cases[] = {{20.0f, 0.0f, 0.1f}, {0.0f, -640.0f, 0.55f}, {-1300.0f, -700.0f, 1.1f}};
    for (size_t i = 0; i < 3; ++i) {
        GameObject* candle = slot.items[i].object;
        ASSERT_NE(candle, nullptr);
        candle->SetPos(Vector3(float(label.x) + cases[i].dx, float(label.y) + cases[i].dy, candle->GetPos().z));
        Ovek::GenerateEvent(GameEvent_setDone{candle->GetName(), 0.0f});
        Frame();
        ASSERT_LT(i, slot.flights.size());
        const CISpyObjList::Flight& flight = slot.flights[i];
        ASSERT_TRUE(flight.trail) << "the trail starts at the next frame";
        EXPECT_NEAR(flight.duration, cases[i].duration, 1e-4f) << cases[i].dx << ", " << cases[i].dy;
    }
}

// The trail eases along its curve: it leaves the object sideways towards its label's side,
// comes down onto the label from above, starts and ends slowly, and rests on the label once
// its time is over. The candle lies 300 to the right of its label and 400 above it.
TEST_F(CottageLevelTest, AFindsTrailEasesAlongItsCurve)
{
    LoadTrailParticles();
    CISpyObjList& list = ShowCottage();
    Frames(0.1f);
    const size_t index = CandleSlot(list);
    ASSERT_LT(index, list.Slots().size());
    const CISpyObjList::Slot& slot = list.Slots()[index];
    const Fendle::TPoint<int> label = list.SlotCentre(index);
    GameObject* candle = slot.items[0].object;
    ASSERT_NE(candle, nullptr);
    candle->SetPos(Vector3(float(label.x) + 300.0f, float(label.y) - 400.0f, candle->GetPos().z));
    Ovek::GenerateEvent(GameEvent_setDone{candle->GetName(), 0.0f});

    using Point = TVector2<float>;
    auto lerp = [](Point a, Point b, float s) { return Point(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s); };
    for (int frame = 1; frame <= 24; ++frame) {
        Frame();
        ASSERT_FALSE(slot.flights.empty());
        const CISpyObjList::Flight& flight = slot.flights[0];
        ASSERT_TRUE(flight.trail);
        const Point p0 = flight.p0, p3 = flight.p3;
        ASSERT_EQ(p3, Point(float(label.x), float(label.y)));
        // 300 to the left and 400 down: 500 away, 0.43 s (500 x 1.1 / 1280) of flight.
        ASSERT_NEAR(std::hypot(p0.x - p3.x, p0.y - p3.y), 500.0f, 1.0f);
        const float duration = 500.0f * 1.1f / 1280.0f;
        // Sideways by 0.3 of the distance towards the label, down by 0.4 of it onto the label.
        const Point p1(p0.x - 150.0f, p0.y), p2(p3.x, p3.y - 200.0f);
        const float t = std::min(0.02f * float(frame), duration) / duration;
        const float s = t * t * (3.0f - 2.0f * t);
        // The cubic curve through its control points, by repeated division.
        const Point a = lerp(p0, p1, s), b = lerp(p1, p2, s), c = lerp(p2, p3, s);
        const Point expected = lerp(lerp(a, b, s), lerp(b, c, s), s);
        const Point at = flight.trail->position();
        EXPECT_NEAR(at.x, expected.x, 0.5f) << "frame " << frame;
        EXPECT_NEAR(at.y, expected.y, 0.5f) << "frame " << frame;
    }
    EXPECT_EQ(slot.flights[0].trail->position(), TVector2<float>(float(label.x), float(label.y)))
        << "the trail rests on its label";
}

TEST_F(CottageLevelTest, TheDrawersKeyGoesToTheBeltAndTheJournalReadiesTheBoatman)
{
    CISpyObjList& list = ShowCottage();
    Raised raised;
    // Locked: a click finds it so and opens nothing.
    Click(630, 484);
    Frames(0.5f);
    EXPECT_FALSE(cottage->HasOpenContainer()) << "the drawer is locked";
    EXPECT_FALSE(cottage->FindObject("Cottage.drawer_lock")->IsFinished());

    UnlockDrawer();
    Click(630, 484);
    Frames(0.5f);
    ASSERT_TRUE(cottage->HasOpenContainer());
    // The journal on the drawer's left, the key on its right.
    Click(422, 424);
    EXPECT_TRUE(cottage->FindObject("Cottage.journal")->IsFinished());
    EXPECT_EQ(raised.seen, (std::vector<std::string>{"state Shore.boatman_ask journal"}));
    raised.seen.clear();
    Click(592, 400);
    EXPECT_TRUE(cottage->FindObject("Cottage.key")->IsFinished());
    EXPECT_EQ(raised.seen, (std::vector<std::string>{"belt 1 key"}));
    Frames(1.5f);
    EXPECT_FALSE(cottage->HasOpenContainer()) << "the empty drawer closes";
    EXPECT_TRUE(cottage->FindObject("Cottage.drawer_front")->IsFinished());

    // A candle found among the sticks of chalk: its label is struck through and counts down.
    Click(236, 238);
    EXPECT_TRUE(cottage->FindObject("Cottage.candle1")->IsFinished());
    Frames(2.2f);
    for (const CISpyObjList::Slot& slot : list.Slots()) {
        if (slot.name == "ISPY_CANDLE") {
            EXPECT_EQ(list.LabelText(slot), "2 Candles");
        }
    }
}

} // namespace
