// The sample game's Lamp Room: its script turns the lamp's beam, breathes its colour and
// draws a spark at the beam's tip (golden picture and the spark's known pixel at two
// times); a click on the lens switches its cursor path on, and taking the keeper's note,
// once the room's list has shown it, ends the location.
#include "../GAME/LevelTestSupport.h"
#include "SampleContentTest.h"
#include "ScriptTestSupport.h"
#include "_fendle/GoldenPicture.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

#include <cmath>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;

using goldentest::PixelAt;

class Exits : public Ovek::Subscriber<GameEvent_LocationExit> {
public:
    Exits() { Ovek::Generator<GameEvent_LocationExit>::Instance().Subscribe(this, 0); }
    ~Exits() override { UnsubscribeAll(); }
    void OnEvent(GameEvent_LocationExit& exit) override { seen.push_back(exit); }
    std::vector<GameEvent_LocationExit> seen;
};

class LampRoomLevelTest : public sampletest::SampleContentTest {
protected:
    void SetUp() override
    {
        SampleContentTest::SetUp();
        if (!Started())
            return;
        script = std::make_unique<scripttest::GameScript>();
        location.folder = "locations\\lamp_room\\";
        location.name = "lamp_room";
        location.cursor = new Level_Cursor("lamp_room");

        objtest::ErrorWatch watch;
        room = FinishedLevel(location, Desc("LampRoom"));
        manager.AddWidget(room.get());
        location.current = room.get();
        room->SetActive(true, true);
        EXPECT_TRUE(objtest::Errors().empty()) << objtest::Errors().front();
    }
    void TearDown() override
    {
        if (!resources)
            return;
        manager.RemoveAllWidgets(false, false);
        room.reset();
        location.cursor.reset();
        script.reset();
        SampleContentTest::TearDown();
    }
    // Frames of 20 ms up to the time: the game update, the widgets and the animation clock.
    void PlayUntil(float seconds)
    {
        while (elapsed + 0.01f < seconds) {
            Ovek::GenerateEvent(gamelib::event::GameUpdate{0.02f});
            manager.UpdateFrameF(2);
            tesk::MsTimer::AdvanceVirtualClock(20);
            Ovek::UpdateAnimaClock();
            elapsed += 0.02f;
        }
    }
    // Where the spark sits at a time: 380 pixels from the lens centre along the beam,
    // which turns 36 degrees a second.
    static Fendle::TPoint<int> SparkAt(float seconds)
    {
        const double angle = seconds * 36.0 * M_PI / 180.0;
        return {static_cast<int>(512 + 380 * std::cos(angle)), static_cast<int>(300 + 380 * std::sin(angle))};
    }

    std::unique_ptr<scripttest::GameScript> script;
    TestLocation location;
    Level_BoardPtr room;
    float elapsed = 0.0f;
};

TEST_F(LampRoomLevelTest, TheScriptTurnsTheBeamAndDrawsItsSpark)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    ASSERT_FALSE(room->Script().IsNull());
    GameObject* beam = room->FindObject("LampRoom.beam");
    ASSERT_NE(beam, nullptr);

    PlayUntil(0.5f);
    EXPECT_NEAR(beam->getAngle(), 18.0f, 0.01f);
    auto early = frame.Draw(1024, 768, 0xFF000000u, [&](Fendle::Graphics& g) { manager.DrawScreen(g); });
    const Fendle::TPoint<int> first = SparkAt(0.5f);
    EXPECT_EQ(PixelAt(*early, first.x, first.y), 0xFFFFFFFFu) << "the spark's white core";

    PlayUntil(2.0f);
    EXPECT_NEAR(beam->getAngle(), 72.0f, 0.01f);
    const Ovek::Color colour = beam->getColor();
    EXPECT_EQ(colour.r, 255);
    EXPECT_GT(colour.b, 150) << "the light breathes towards white";
    auto late = frame.Draw(1024, 768, 0xFF000000u, [&](Fendle::Graphics& g) { manager.DrawScreen(g); });
    const Fendle::TPoint<int> second = SparkAt(2.0f);
    EXPECT_EQ(PixelAt(*late, second.x, second.y), 0xFFFFFFFFu);
    EXPECT_NE(PixelAt(*late, first.x, first.y), 0xFFFFFFFFu) << "the spark has moved on";
    ASSERT_EQ(room->ScriptImages().Entries().size(), 1u);
    EXPECT_EQ(room->ScriptImages().Entries()[0].positions.size(), 1u) << "cleared every frame";
    goldentest::ExpectGolden(*late, "lamp_room_level");
    EXPECT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
}

TEST_F(LampRoomLevelTest, TheLensDazzlesAndTheKeepersNoteEndsTheLocation)
{
    Exits exits;
    gamelib::CursorMode* dazzle = room->GetCursorMode();
    ASSERT_NE(dazzle, nullptr);
    EXPECT_FALSE(dazzle->IsEnabled());
    location.mouse = TVector2<float>(512, 250);
    manager.MouseMove(512, 250);
    PlayUntil(0.1f);
    manager.MouseDown(512, 250, 1);
    manager.MouseUp(512, 250, 1);
    EXPECT_TRUE(dazzle->IsEnabled()) << "a click on the lens sets the pointer drifting";
    EXPECT_TRUE(dazzle->Contains(512, 250));
    EXPECT_FALSE(dazzle->Contains(150, 650));

    // The note waits for the room's list: taken while things are left to find, it stays; the
    // list done, it can be taken a second later.
    GameObject* note = room->FindObject("LampRoom.note");
    ASSERT_NE(note, nullptr);
    location.mouse = TVector2<float>(150, 650);
    manager.MouseMove(150, 650);
    PlayUntil(0.4f);
    manager.MouseDown(150, 650, 1);
    manager.MouseUp(150, 650, 1);
    PlayUntil(0.6f);
    EXPECT_FALSE(note->IsFinished()) << "things are left to find";
    for (const char* found : {"feather", "shell", "bottle", "screw1", "screw2", "screw3", "scissors", "spyglass",
                              "watch", "funnel", "brush", "moth"})
        Ovek::GenerateEvent(GameEvent_setDone{nstd::string("LampRoom.") + found, 0.0f});
    PlayUntil(1.8f);
    EXPECT_TRUE(note->IsVisible() && note->IsEnabled());
    manager.MouseDown(150, 650, 1);
    manager.MouseUp(150, 650, 1);
    PlayUntil(2.0f);
    EXPECT_TRUE(note->IsFinished());
    // The location ends once the note has been read over the room: after its play time, on a
    // click, without the stage text.
    ASSERT_EQ(exits.seen.size(), 1u);
    EXPECT_FLOAT_EQ(exits.seen[0].delay, 14.0f);
    EXPECT_TRUE(exits.seen[0].wait_mouse_click);
    EXPECT_TRUE(exits.seen[0].show_text);
}

} // namespace
