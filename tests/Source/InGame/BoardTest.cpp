// The in-game board: its set-up, the fade-in and the exit fade in pictures, exits, the
// state changes it keeps per location, saving and the tooltip's layout.
#include "InGameTestSupport.h"
#include "../Gui/GuiTestFont.h"
#include "InGame/Game_Board.h"
#include "Gui/GuiNodeButton.h"
#include "InGame/Gui_Board.h"
#include "GAME/LocationLoadProgress.h"
#include "_fendle/GoldenPicture.h"
#include "tesk/core/Generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using goldentest::PixelAt;

GameEvent_LocationChageState Change(const char* location, const char* object, const char* state)
{
    GameEvent_LocationChageState record;
    record.location_name = location;
    record.obj_name = object;
    record.state_name = state;
    return record;
}

class ChangeProbe : public Ovek::Subscriber<GameEvent_ChangeState> {
public:
    ChangeProbe() { Ovek::Generator<GameEvent_ChangeState>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_ChangeState& payload) override { heard.push_back(payload.obj_name.str() + "=" + payload.state_name.str()); }
    std::vector<std::string> heard;
};

class BoardTest : public ingametest::InGameTest {
protected:
    boost::intrusive_ptr<Game_Board> NewBoard(const char* location = "shore")
    {
        boost::intrusive_ptr<Game_Board> board(new Game_Board);
        LocationLoadProgress progress;
        progress.stop = false;
        EXPECT_TRUE(board->SetUpLocation(location, progress));
        EXPECT_EQ(progress.done.load(), progress.total.load());
        return board;
    }
};

TEST_F(BoardTest, AStopDuringTheSetUpLeavesItIncompleteAndSavingOff)
{
    boost::intrusive_ptr<Game_Board> board(new Game_Board);
    LocationLoadProgress progress;  // stop is set until a thread runs
    EXPECT_FALSE(board->SetUpLocation("shore", progress));
    EXPECT_FALSE(board->IsSetUpComplete());
    EXPECT_EQ(board->GetHud(), nullptr);
    EXPECT_FALSE(GetProfileManager()->IsSavingEnabled());
    boost::intrusive_ptr<Game_Board> next = NewBoard();
    manager.AddWidget(next.get());
    EXPECT_TRUE(GetProfileManager()->IsSavingEnabled());  // on again at the hand-over
    manager.RemoveWidget(next.get());
}

TEST_F(BoardTest, TheScreenComesOutOfBlackOverTwoSecondsAndGoesBackOnExit)
{
    boost::intrusive_ptr<Game_Board> board = NewBoard();
    manager.AddWidget(board.get());
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    auto draw = [&] {
        return frame.Draw(1024, 768, 0xFFFFFFFFu, [&](Fendle::Graphics& graphics) { manager.DrawScreen(graphics); });
    };
    EXPECT_EQ(PixelAt(*draw(), 512, 384) & 0xFFFFFF, 0x000000u);
    Step(1.0f);
    const uint32_t half = PixelAt(*draw(), 512, 384) & 0xFF;
    EXPECT_NEAR(int(half), 127, 2);  // alpha 255 - 128 of black over white
    Step(1.0f);
    EXPECT_TRUE(board->IsFadeInFinished());
    EXPECT_EQ(PixelAt(*draw(), 512, 384) & 0xFFFFFF, 0xFFFFFFu);

    board->StartExit(Game_Board::kExitMainMenu);
    EXPECT_EQ(PixelAt(*draw(), 10, 10) & 0xFFFFFF, 0xFFFFFFu);  // not drawn at 0
    Step(0.5f);
    board->StartExit(Game_Board::kExitMainMenu);  // the same action does not restart the fade
    EXPECT_FLOAT_EQ(board->GetExitTimer(), 0.5f);
    board->StartExit(Game_Board::kExitRestart);
    EXPECT_FLOAT_EQ(board->GetExitTimer(), 0.0f);
    EXPECT_EQ(board->GetExitAction(), Game_Board::kExitRestart);
    Step(2.0f);
    EXPECT_EQ(PixelAt(*draw(), 10, 10) & 0xFFFFFF, 0x000000u);
    manager.RemoveWidget(board.get());
}

TEST_F(BoardTest, OneStateChangeIsKeptPerLocationAndTheFirstForTheLocationReplaysAtTheHandOver)
{
    boost::intrusive_ptr<Game_Board> board = NewBoard();
    Ovek::Generator<GameEvent_LocationChageState>::Raise(Change("", "Shore.door", "Open"));
    Ovek::Generator<GameEvent_LocationChageState>::Raise(Change("lamp_room", "Lamp.beam", "On"));
    Ovek::Generator<GameEvent_LocationChageState>::Raise(Change("shore", "Shore.door", "Ajar"));
    Ovek::Generator<GameEvent_LocationChageState>::Raise(Change("lamp_room", "Lamp.beam", "Off"));
    ASSERT_EQ(board->GetStateChanges().size(), 2u);
    EXPECT_EQ(board->GetStateChanges()[0].state_name, nstd::string("Off"));
    EXPECT_EQ(board->GetStateChanges()[1].state_name, nstd::string("Ajar"));
    board->SaveState(true);
    ASSERT_EQ(Record().LocStates.size(), 2u);
    board.reset();

    // A saved list with two records for the location replays only the first of them, and
    // only once the board is handed to the main thread's widget manager.
    Record().LocStates.push_back(Change("shore", "Shore.gate", "Shut"));
    ChangeProbe probe;
    boost::intrusive_ptr<Game_Board> again = NewBoard();
    EXPECT_TRUE(probe.heard.empty());
    manager.AddWidget(again.get());
    EXPECT_EQ(probe.heard, (std::vector<std::string>{"Shore.door=Ajar"}));
    manager.RemoveWidget(again.get());
    again.reset();

    // A change asked for between the set-up and the hand-over (the first level's "Enter")
    // is kept for the next set-up; this hand-over does not replay it.
    Record().LocStates.clear();
    probe.heard.clear();
    boost::intrusive_ptr<Game_Board> fresh = NewBoard();
    Ovek::Generator<GameEvent_LocationChageState>::Raise(Change("shore", "Shore.door", "Open"));
    manager.AddWidget(fresh.get());
    EXPECT_TRUE(probe.heard.empty());
    ASSERT_EQ(fresh->GetStateChanges().size(), 1u);
    manager.RemoveWidget(fresh.get());
}

TEST_F(BoardTest, SavingWritesTheOverlaysAndTheDisplayIntoTheProfile)
{
    Write("guis/game_gui/game_gui.xml", "<Buttons>" + ingametest::HudButton("menu", "", "60 40 80 40") + "</Buttons>");
    Mount();
    boost::intrusive_ptr<Game_Board> board = NewBoard();
    manager.AddWidget(board.get());  // saving is off until the hand-over
    GameEvent_LocationExit exit;
    exit.delay = 3.0f;
    Ovek::Generator<GameEvent_LocationExit>::Raise(exit);
    board->GetHud()->FindButton("menu")->SetHidden(true);
    board->SaveState(false);
    EXPECT_FALSE(GetProfileManager()->GetCurrentProfile().modified);  // written to its file
    EXPECT_TRUE(Record().PreCompleted);
    EXPECT_FLOAT_EQ(Record().LE_Delay, 3.0f);
    EXPECT_EQ(Record().GUIButtons, (tesk::vector<char>{1}));
    manager.RemoveWidget(board.get());
}

// Records where each line of text is drawn.
class PenFont : public guitest::StepFont {
public:
    int DrawString(tesk::Render&, const char* text, int length, int x, int y, uint32_t&) const override
    {
        drawn.push_back(std::string(text, size_t(length)) + "@" + std::to_string(x) + "," + std::to_string(y));
        return StringWidth(text, length, 0);
    }
    mutable std::vector<std::string> drawn;
};

TEST_F(BoardTest, TooltipLinesStackOneLineSpacingApartInsideTheScreen)
{
    Props()["GUI_TooltipPos"] = Fendle::TPoint<int>(16, 24);
    goldentest::PictureFrame frame;
    boost::intrusive_ptr<PenFont> font(new PenFont);  // 6 pixels a character, spacing 13
    frame.Draw(16, 16, 0, [&](Fendle::Graphics& graphics) {
        Game_Board::DrawTooltipIn(graphics, font.get(), "Shell\nfrom the ^ff0000^shore\nwet", {100, 100});
        Game_Board::DrawTooltipIn(graphics, font.get(), std::string(200, 'w').c_str(), {500, -40});
    });
    ASSERT_EQ(font->drawn.size(), 5u);
    EXPECT_EQ(font->drawn[0], "Shell@116,124");
    EXPECT_EQ(font->drawn[1].substr(font->drawn[1].find('@')), "@116,137");
    EXPECT_EQ(font->drawn[3], "wet@116,150");
    // 1200 pixels wide: it starts at the left edge; a line above the screen comes down.
    EXPECT_EQ(font->drawn[4].substr(font->drawn[4].find('@')), "@0,13");
}

} // namespace
