// The hints of the sample game in the running in-game screen, as a player meets them: the tips
// that show by themselves after the first wait and then every period, each seen at its target
// for its time; the hint button on arrival marking the boatman; a hint at an item in the belt
// drawn over the belt; the developer overlay of the story's hint states.
#include "../ProgramRun.h"
#include "AppGlobals.h"
#include "GAME/Level_Board.h"
#include "GameApp.h"
#include "Gui/GuiNodeButton.h"
#include "Hints/Hint.h"
#include "InGame/Belt/NewBeltPackWidget.h"
#include "InGame/Game_Board.h"
#include "InGame/Gui_Board.h"
#include "Location/LocationBoard.h"
#include "SampleAppTest.h"
#include "Source/Clicks.h"
#include "Settings/Settings.h"
#include "_fendle/GoldenPicture.h"
#include "core/TempFolder.h"
#include "sqwrap/EngineScriptApi.h"
#include "sqwrap/VM.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Random.h"
#include "tesk/misc/AppProps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// How many pixels of the box around a point are clearly brighter in `now` than in `before`.
int BrightenedPixels(Fendle::MemoryImage& before, Fendle::MemoryImage& now, int cx, int cy, int halfWidth,
                     int halfHeight)
{
    auto brightness = [](uint32_t argb) { return int((argb >> 16) & 255) + int((argb >> 8) & 255) + int(argb & 255); };
    int count = 0;
    for (int y = std::max(0, cy - halfHeight); y < std::min(768, cy + halfHeight); ++y)
        for (int x = std::max(0, cx - halfWidth); x < std::min(1024, cx + halfWidth); ++x)
            count += brightness(goldentest::PixelAt(now, x, y)) > brightness(goldentest::PixelAt(before, x, y)) + 60;
    return count;
}

class SampleHintsTest : public sampletest::SampleAppTest {
protected:
    SampleHintsTest() : SampleAppTest("hintstest") {}

    void SetUp() override
    {
        // The generator as a test run alone finds it, whichever tests ran before in the process.
        tesk::SeedRandom(tesk::Random::kDefaultSeed);
        SampleAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        location = board->GetLocationBoard();
        ASSERT_NE(location, nullptr);
        // The fade-in, and the level's first drawing, which holds the play back until then.
        Step(2.1f);
        Draw();
        ASSERT_TRUE(location->NoLevelPending());
        arrived = played;
    }
    void BeforeApp() override
    {
        RegisterEngineScriptApi(*Sqwrap::GetScriptVM());
        // The program's particle systems, which the hint pointers show.
        Ovek::InstallParticleResources();
    }
    void AfterApp() override
    {
        Fendle::ResourceManager::SetPSystemMaker(nullptr);
        Sqwrap::DeleteScriptVM();
    }
    // Frames as the player sees them, each one drawn (particles live by the frames drawn);
    // the last one.
    boost::intrusive_ptr<Fendle::MemoryImage> Watch(float seconds)
    {
        boost::intrusive_ptr<Fendle::MemoryImage> last = Draw();
        for (int i = static_cast<int>(seconds * 50.0f + 0.5f); i > 0; --i) {
            Step(0.02f);
            last = Draw();
        }
        return last;
    }
    void ClickHintButton()
    {
        board->FillHintButton();
        Step(0.1f);
        GuiNodeButton* button = board->GetHud()->FindButton(nstd::string("hint"));
        ASSERT_NE(button, nullptr);
        Gui_Board* hud = board->GetHud();
        Click(hud->mX + button->mX + button->mWidth / 2, hud->mY + button->mY + button->mHeight / 2);
    }

    LocationBoard* location = nullptr;
    float arrived = 0.0f;  // when the level had been drawn and the play began
};

// Nothing touched after arriving on the Shore: the first tip comes after "FirstTipTime", the
// next one "TipTime" later, each seen at its target while it shows; the level gathers its
// points for the tips only then. The tips go when the display slides away.
TEST_F(SampleHintsTest, TipsComeAfterTheFirstWaitThenEveryPeriodAndShowAtTheirTargets)
{
    Dorrin* tips = location->GetTipPointer();
    ASSERT_NE(tips, nullptr);
    Level_Board* shore = location->GetActiveLevel();
    ASSERT_EQ(shore->GetLevelName(), "Shore");
    const int gathered = shore->HintGatherings();
    const float firstWait = Settings::ForLocation(gSettings.FirstTipTime, gSettings.TipTimeStep, 0, 0);
    const float period = Settings::ForLocation(gSettings.TipTime, gSettings.TipTimeStep, 0, 0);
    ASSERT_GT(firstWait, 5.0f);
    ASSERT_GT(period, firstWait);

    // Frames of the level without a tip, then until the tip pointer shows something.
    Step(firstWait - 3.0f);
    EXPECT_EQ(tips->Shown(), nullptr) << "no tip before the first wait";
    auto quiet = Draw();
    auto untilTip = [&](const HintPoint* previous) {
        const float start = played;
        while (tips->Shown() == previous && played - start < period + 5.0f)
            Step(0.02f);
        return played;
    };
    const float first = untilTip(nullptr);
    ASSERT_NE(tips->Shown(), nullptr);
    EXPECT_NEAR(first - arrived, firstWait, 0.05f);
    EXPECT_EQ(tips->Shown()->name, "Shore.boatman") << "the first of the story";
    const int cx = int(tips->Shown()->rect.mX), cy = int(tips->Shown()->rect.mY);
    // The sample's "HintShowView": long enough to find the light on the screen.
    const float showTime = tips->ShowTime();
    EXPECT_FLOAT_EQ(showTime, 2.5f);
    auto shown = Watch(showTime - 0.2f);
    EXPECT_GT(BrightenedPixels(*quiet, *shown, cx, cy, 50, 70), 20) << "the tip's light over the boatman";
    auto after = Watch(0.3f);
    EXPECT_EQ(tips->GetState(), Hint::kIdle) << "the tip shows for its time";
    EXPECT_LT(BrightenedPixels(*quiet, *after, cx, cy, 50, 70), 5) << "and is gone";

    const HintPoint* firstTip = tips->Shown();
    const float second = untilTip(firstTip);
    ASSERT_NE(tips->Shown(), firstTip);
    EXPECT_NEAR(second - first, period, 0.05f);
    EXPECT_EQ(tips->Shown()->kind, HintPoint::kJump) << tips->Shown()->name.c_str();
    const int jx = int(tips->Shown()->rect.mX), jy = int(tips->Shown()->rect.mY);
    auto jump = Watch(0.5f);
    EXPECT_GT(BrightenedPixels(*quiet, *jump, jx, jy, 50, 50), 20) << "the tip's light over the way";
    EXPECT_EQ(shore->HintGatherings() - gathered, 2) << "gathered once per tip, not every frame";

    // The display slides away, and the tip with it.
    Ovek::GenerateEvent(GameEvent_ShowHUD{false, 0.0f, 0.5f});
    auto hidden = Watch(1.0f);
    EXPECT_TRUE(tips->JumpGroup().children().empty());
    EXPECT_LT(BrightenedPixels(*quiet, *hidden, jx, jy, 50, 50), 5) << "no tip while the display is away";
}

// On arrival the hint button marks the boatman. Greeted, with the toolbox taken, the hint
// from the boathouse shows the toolbox in the belt, which opens where the wick is: the mark
// lies over the belt. The toolbox opened, the hint marks the wick inside the popup; the
// lantern made, it marks the hook in the boathouse where the lantern hangs.
TEST_F(SampleHintsTest, TheHintFollowsTheStoryFromTheBoatmanThroughTheBeltAndAPopupToTheBoathouse)
{
    auto before = Draw();
    ClickHintButton();
    Hint* hint = location->GetHints().GetHint();
    ASSERT_NE(hint->Shown(), nullptr);
    EXPECT_EQ(hint->Shown()->name, "Shore.boatman");
    Step(0.2f);
    auto marked = Draw();
    const int bx = int(hint->Shown()->rect.mX), by = int(hint->Shown()->rect.mY);
    // The mark's bright ring lies 40 pixels around the target, there for the sample's show
    // time and gone after it.
    EXPECT_GT(BrightenedPixels(*before, *marked, bx + 40, by, 4, 12), 8);
    EXPECT_GT(BrightenedPixels(*before, *marked, bx - 40, by, 4, 12), 8);
    auto stillMarked = Watch(hint->ShowTime() - 0.4f);
    EXPECT_GT(BrightenedPixels(*before, *stillMarked, bx + 40, by, 4, 12), 8) << "the mark stays to be found";
    auto unmarked = Watch(0.3f);
    EXPECT_EQ(hint->GetState(), Hint::kIdle);
    EXPECT_LT(BrightenedPixels(*before, *unmarked, bx + 40, by, 4, 12), 3) << "and goes";

    for (int i = 0; i < 4; ++i) {  // the boatman, then his greeting's three lines, one click each
        Click(556, 400);
        Step(1.5f);
    }
    const HintStateRecord* stage = location->GetLocationHint().GetCurrentState();
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->name, "anchor") << "greeted";
    // The story up to the boathouse door opened with its key (the program's playthrough plays
    // it): the rope pulled free and the spar across the doors fallen, the way in is open and
    // the hint asks for the lantern.
    Ovek::GenerateEvent(GameEvent_ChangeState{"Shore.rope", "free"});
    Ovek::GenerateEvent(GameEvent_setDone{"Shore.boathouse_door", 0.0f});
    Ovek::GenerateEvent(GameEvent_ChangeState{"Shore.to_boathouse", "open"});
    Ovek::GenerateEvent(GameEvent_HintState{"lantern"});
    Click(200, 600);  // the storm lantern, into the belt
    Step(3.0f);
    Click(120, 610);  // the toolbox, into the belt
    Step(3.0f);
    Click(66, 370);  // the way to the boathouse
    Step(3.0f);
    ASSERT_EQ(location->GetActiveLevel()->GetLevelName(), "Boathouse");
    NewBeltPackWidget* belt = board->GetBelt();
    ASSERT_NE(belt, nullptr);
    Fendle::TRect<float> slot;
    ASSERT_TRUE(belt->GetItemScreenRect("toolbox", slot));
    // The pointer over the belt keeps it out.
    manager->MouseMove(int(slot.mX) + 200, int(slot.mY));
    Step(1.0f);
    auto beltShown = Draw();
    location->UseHint();
    ASSERT_NE(hint->Shown(), nullptr);
    EXPECT_EQ(hint->Shown()->name, "BeltPack.toolbox");
    EXPECT_FLOAT_EQ(hint->Shown()->rect.mX, float(int(slot.mX)));
    Step(0.2f);
    auto overBelt = Draw();
    const int sx = int(hint->Shown()->rect.mX), sy = int(hint->Shown()->rect.mY);
    EXPECT_GT(BrightenedPixels(*beltShown, *overBelt, sx + 40, sy, 4, 12), 8) << "the mark over the belt";
    EXPECT_GT(BrightenedPixels(*beltShown, *overBelt, sx, sy - 40, 12, 4), 8);

    // The toolbox opened from the belt: the hint marks its wick inside the popup's frame.
    Step(1.0f);
    Click(sx, sy);
    Watch(2.0f);  // the popup zooms open frame by frame
    Level_Board* popup = location->GetOpenPopupLevel();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetLevelName(), "Toolbox");
    auto opened = Draw();
    location->UseHint();
    ASSERT_NE(hint->Shown(), nullptr);
    EXPECT_EQ(hint->Shown()->name, "Toolbox.wick");
    const Fendle::TRect<int>& box = popup->Content().levelRect;
    const int wx = int(hint->Shown()->rect.mX), wy = int(hint->Shown()->rect.mY);
    EXPECT_GT(wx, box.mX);
    EXPECT_LT(wx, box.mX + box.mWidth);
    EXPECT_GT(wy, box.mY);
    EXPECT_LT(wy, box.mY + box.mHeight);
    Step(0.2f);
    auto wick = Draw();
    EXPECT_GT(BrightenedPixels(*opened, *wick, wx + 40, wy, 4, 12), 8) << "the mark on the wick in the popup";

    // The wick taken, the popup closes by itself and the empty toolbox leaves the belt; the oil
    // can taken: the lantern is made, and the hint marks where it hangs in the boathouse.
    Click(wx, wy);
    Step(3.5f);  // the wick flies into the belt, which takes no clicks meanwhile
    Watch(2.0f);
    ASSERT_EQ(location->GetOpenPopupLevel(), nullptr);
    EXPECT_FALSE(belt->GetItemScreenRect("toolbox", slot)) << "the empty toolbox is gone";
    Click(700, 560);
    Step(5.0f);
    Fendle::TRect<float> lantern;
    ASSERT_TRUE(belt->GetItemScreenRect("lit_lantern", lantern)) << "the lantern is made";
    auto dark = Draw();
    location->UseHint();
    ASSERT_NE(hint->Shown(), nullptr);
    EXPECT_EQ(hint->Shown()->name, "Boathouse.hook");
    const int hx = int(hint->Shown()->rect.mX), hy = int(hint->Shown()->rect.mY);
    Step(0.2f);
    auto hook = Draw();
    EXPECT_GT(BrightenedPixels(*dark, *hook, hx + 40, hy, 4, 12), 8) << "the mark on the hook";
}

// Asked once the journal is found, the boatman tells of the rock pool: the hint leaves him for
// the pool. Asked again later, he no longer offers that answer, whose reaction would turn the
// story's hint back to the pool.
TEST_F(SampleHintsTest, TheBoatmanTellsOfTheRockPoolOnceAndTheHintLeavesHimForThePool)
{
    auto ask = [this](int answerY) {
        Click(556, 400);  // the boatman: his question and its answers
        Step(2.5f);
        Click(560, answerY);
        Step(2.5f);
        Click(300, 120);  // his reply passed, in the sky
        Step(1.5f);
    };
    for (int i = 0; i < 4; ++i) {  // the boatman, then his greeting's three lines
        Click(556, 400);
        Step(1.5f);
    }
    // The shell and the feather back on the anchor; the journal found in the cottage.
    for (const char* done : {"Shore.shell", "Shore.feather", "Shore.anchor"})
        Ovek::GenerateEvent(GameEvent_setDone{done, 0.0f});
    Ovek::GenerateEvent(GameEvent_ChangeState{"Shore.boatman_ask", "journal"});
    Step(8.0f);  // the anchor's signs shown over the shore
    ask(679);  // the journal's answer, the second line
    const HintStateRecord* stage = location->GetLocationHint().GetCurrentState();
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->name, "pool");
    location->UseHint();
    Hint* hint = location->GetHints().GetHint();
    ASSERT_NE(hint->Shown(), nullptr);
    EXPECT_EQ(hint->Shown()->name, "Shore.pool");

    Ovek::GenerateEvent(GameEvent_HintState{"boathouse"});  // the pool done, its key in the belt
    ask(679);  // the second line now: "Not yet"
    stage = location->GetLocationHint().GetCurrentState();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->name, "boathouse");
}

// In developer mode the developer information steps through its modes; the second lays the
// story's hint state over the play: its name, its dialogs and its objects, on a darkened
// screen.
TEST(SampleHintsProgramTest, TheDeveloperInformationShowsTheHintStates)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    programtest::SampleRun run(std::filesystem::temp_directory_path() /
                               ("tesk-hintstates-" + std::to_string(getpid())));
    ASSERT_TRUE(run.Play(std::string(programtest::kNewGameToTheShore) +
                         "44000 capture play.png\n"
                         "44100 cm cm:app.devmode\n"
                         "44200 cm cm:location.developerInfo\n"
                         "44300 cm cm:location.developerInfo\n"
                         "45000 capture states.png\n"
                         "45100 cm cm:location.developerInfo\n"
                         "45500 capture off.png\n"
                         "46000 close\n"));
    programtest::ExpectInOrder(run.Log(), {"\nConsole: developer info 1\n", "\nConsole: developer info 2\n",
                                           "\nConsole: developer info 0\n"});
    auto brightness = [](uint32_t rgb) { return int(rgb >> 16) + int((rgb >> 8) & 255) + int(rgb & 255); };
    // The sand of the beach, darkened under the overlay and bright again without it.
    const uint32_t sand = programtest::CapturedPixel(run.Frame("play.png"), 512, 600);
    const uint32_t dimmed = programtest::CapturedPixel(run.Frame("states.png"), 512, 600);
    const uint32_t again = programtest::CapturedPixel(run.Frame("off.png"), 512, 600);
    EXPECT_LT(brightness(dimmed) * 2, brightness(sand)) << std::hex << sand << " " << dimmed;
    EXPECT_EQ(again, sand);
    // White letters where the state's objects are listed ("Objects:", then "boatman"), over the
    // sky, which holds none without the overlay.
    auto whiteLetters = [&](const char* name) {
        const goldentest::CapturedPicture frame(run.Frame(name));
        int white = 0;
        for (int y = 36; y < 76 && frame.FullSize(); ++y)
            for (int x = 512; x < 620; ++x)
                white += brightness(frame.At(x, y)) > 690;
        return white;
    };
    EXPECT_GT(whiteLetters("states.png"), 40);
    EXPECT_EQ(whiteLetters("play.png"), 0);
    goldentest::ExpectGoldenFile(run.Frame("states.png"), "hint_states_overlay", 0.02);
}

} // namespace
