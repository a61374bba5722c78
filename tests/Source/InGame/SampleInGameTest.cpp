// The sample game's first location played inside the in-game screen, as a new game starts
// it: the board takes over from the loading thread and comes out of black (pictures at 0, 1
// and 2 seconds), the hint button charges, the menu button darkens and pauses the play, and
// the location's exit reaction shows the stage-complete overlay, whose click moves the
// player's list on.
#include "Events/ActionRecords.h"
#include "Events/GameEvents.h"
#include "GameApp.h"
#include "Gui/FillingButton.h"
#include "Gui/GuiNodeButton.h"
#include "InGame/Game_Board.h"
#include "InGame/Gui_Board.h"
#include "Profile/ProfileManager.h"
#include "_fendle/GoldenPicture.h"
#include "core/LogCapture.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/ResourceManager.SoundRes.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/thread/TeskThread.h"

#include <gtest/gtest.h>

#include "SampleGame.h"
#include "SampleAppTest.h"
#include "Source/Clicks.h"

#include <filesystem>
#include <sstream>

namespace {

using goldentest::RgbAt;

int Red(uint32_t pixel) { return int(pixel >> 16) & 0xFF; }

// The inside of a button's disc, where only the display draws.
boost::intrusive_ptr<Fendle::MemoryImage> Disc(Fendle::MemoryImage& picture)
{
    return goldentest::Crop(picture, 24, 704, 40, 40);
}

// The reaction a finishing object runs: its bundle with the location's exit, read as a level
// file writes it and run by the executor.
void RunExitReaction()
{
    std::istringstream text("<MouseUp><LocationExit delay=\"0.5\"/></MouseUp>");
    VFS::LoaderXml archive(text, tesk::vfs::Path("reaction.xml"));
    ASSERT_TRUE(archive.enterSection("MouseUp"));
    GameEvents bundle;
    ASSERT_TRUE(bundle.LoadActions(archive, ActionContext{"Shore.door", "Shore", "locations\\shore\\Shore\\"}));
    archive.leaveSection();
    ASSERT_TRUE(bundle.hasExit);
    bundle.Execute();
}

// A new game's first location: the Shore, built on its thread, its board just taken over.
class SampleInGameTest : public sampletest::SampleAppTest {
protected:
    SampleInGameTest() : SampleAppTest("ingametest") {}

    // The screen drawn with the animation clock read first.
    boost::intrusive_ptr<Fendle::MemoryImage> Draw()
    {
        Ovek::UpdateAnimaClock();
        return SampleAppTest::Draw();
    }
};

TEST_F(SampleInGameTest, ANewGameComesOutOfBlackPausesOnTheMenuAndMovesOnAfterTheCompletedLocation)
{
    ASSERT_NE(board->mParent, nullptr);
    ASSERT_NE(board->GetLocationBoard(), nullptr);
    Gui_Board* hud = board->GetHud();
    ASSERT_NE(hud, nullptr);
    // The menu button's brass rim, a known colour of its picture (#C8963A), and the
    // inside of its disc for the pictures.
    const int rimX = 44, rimY = 724 - 30;
    // The hand-over's own frame has run: the fade is one frame in.
    auto picture = Draw();
    EXPECT_LT(Red(RgbAt(*picture, 512, 384)), 4) << "black at the start";
    EXPECT_LT(Red(RgbAt(*picture, rimX, rimY)), 4);
    goldentest::ExpectGolden(*Disc(*picture), "fade_in_0s");
    Step(1.0f);
    picture = Draw();
    const int halfRed = Red(RgbAt(*picture, rimX, rimY));
    EXPECT_GT(halfRed, 0x50);
    EXPECT_LT(halfRed, 0x78);
    goldentest::ExpectGolden(*Disc(*picture), "fade_in_1s");
    Step(1.0f);
    EXPECT_TRUE(board->IsFadeInFinished());
    picture = Draw();
    EXPECT_GT(Red(RgbAt(*picture, rimX, rimY)), 0xB0);
    goldentest::ExpectGolden(*Disc(*picture), "fade_in_2s");
    const int lit = Red(RgbAt(*picture, 150, 300));

    // A new location's hint is charged; used, it empties and charges again over time.
    FillingButton* hint = hud->GetHintButton();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->IsFull());
    Ovek::Generator<GameEvent_Button>::Raise(GameEvent_Button{"hint", ""});
    EXPECT_FALSE(hint->IsFull());
    Step(2.0f);
    EXPECT_NEAR(hint->Filled(), 2.0f, 0.05f);

    // The menu button pauses the play and darkens the board.
    clicktest::Click(*manager, 44, 724);
    EXPECT_TRUE(hud->IsPaused());
    EXPECT_TRUE(board->IsGameMenuOpen()) << "the in-game menu opens over the paused board";
    Step(1.0f);
    picture = Draw();
    // Black of alpha 150 over the scene at least (the menu's own backdrop darkens more).
    EXPECT_LE(Red(RgbAt(*picture, 150, 300)), lit * 105 / 255 + 4);
    EXPECT_TRUE(board->GetPauseOverlay().IsPointVisible(512, 384));
    const float fadeWhilePaused = hint->Filled();
    Step(1.0f);
    EXPECT_FLOAT_EQ(hint->Filled(), fadeWhilePaused) << "the hint does not charge while paused";
    hud->OnMenuAnswer("back");
    EXPECT_FALSE(hud->IsPaused());
    EXPECT_FALSE(board->IsGameMenuOpen());
    Step(0.1f);

    // The exit reaction: the overlay darkens the screen after its delay and a click passes it.
    RunExitReaction();
    Step(1.6f);
    EXPECT_TRUE(board->GetCompleteOverlay().IsShown());
    picture = Draw();
    EXPECT_LT(Red(RgbAt(*picture, rimX, rimY)), 0x30) << "the backdrop lies over the display";
    clicktest::Click(*manager, 512, 384);
    Step(0.1f);
    EXPECT_TRUE(board->IsLocationFinished());
    EXPECT_EQ(board->GetExitAction(), Game_Board::kExitNextLocation);
    EXPECT_EQ(GetProfileManager()->GetCurrentLocationIndex(), 2) << "the next entry is the player's";
}

} // namespace
