// The in-game board's dialogs: a dialog saved while its second text shows comes back at that
// text when the location is set up again, and finishing the dialogs ends it and the waiting.
#include "InGameTestSupport.h"
#include "InGame/Game_Board.h"
#include "GAME/LocationLoadProgress.h"
#include "tesk/core/Generator.h"

#include <gtest/gtest.h>

namespace {

class BoardDialogsTest : public ingametest::InGameTest {
protected:
    boost::intrusive_ptr<Game_Board> NewBoard()
    {
        boost::intrusive_ptr<Game_Board> board(new Game_Board);
        LocationLoadProgress progress;
        progress.stop = false;
        EXPECT_TRUE(board->SetUpLocation("shore", progress));
        return board;
    }
    static void Raise(const char* path)
    {
        GameEvent_Dialog record;
        record.path = path;
        Ovek::GenerateEvent(record);
    }
};

TEST_F(BoardDialogsTest, ADialogSavedAtItsSecondTextResumesThereWithTheLocation)
{
    Write("d/talk.xml", "<Dialog><Text id=\"one\"/><Text id=\"two\"/><Text id=\"three\"/></Dialog>");
    Write("d/later.xml", "<Dialog><Text id=\"later\"/></Dialog>");
    Mount();
    boost::intrusive_ptr<Game_Board> board = NewBoard();
    manager.AddWidget(board.get());
    Raise("d/talk.xml");
    Raise("d/later.xml");
    ASSERT_TRUE(board->IsDialogActive());
    board->FinishDialogs(false);  // passes "one"
    board->SaveState(false);
    ASSERT_EQ(Record().DialogList.size(), 2u);
    EXPECT_EQ(Record().DialogList[0].miss_the_text, 1);
    manager.RemoveWidget(board.get());
    board = nullptr;

    board = NewBoard();
    manager.AddWidget(board.get());
    Ovek::GenerateEvent(gamelib::event::GameUpdate{0.02f});
    BlackBarManager* dialogs = board->GetDialogs();
    ASSERT_NE(dialogs, nullptr);
    ASSERT_NE(dialogs->Current(), nullptr);
    EXPECT_EQ(dialogs->Current()->Texts().front().id, "two");
    board->FinishDialogs(true);
    EXPECT_FALSE(board->IsDialogActive());
    manager.RemoveWidget(board.get());
}

} // namespace
