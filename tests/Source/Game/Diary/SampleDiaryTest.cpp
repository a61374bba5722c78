// The sample game's diary in play: pages reach it through game events, the display's Diary
// button opens it over the Shore, its bookmarks switch books, a page's sketch and a story
// page's scene open in close-ups, a click beside the book closes it and the received pages
// are in the profile.
#include "Events/GameEventRecords.h"
#include "Game/Diary/Diary.h"
#include "Game/Diary/DiaryPage.h"
#include "Game/Diary/NewTaskList.h"
#include "GameApp.h"
#include "InGame/Game_Board.h"
#include "InGame/Gui_Board.h"
#include "Profile/ProfileManager.h"
#include "SampleGameApp.h"
#include "Source/Clicks.h"
#include "_fendle/GoldenPicture.h"
#include "core/LogCapture.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/thread/TeskThread.h"

#include <gtest/gtest.h>

#include "Game/Diary/NewTaskList.h"
#include "tesk/_ovek/SGxText.h"

#include "SampleGame.h"

#include <string>
#include <vector>

namespace {

struct DiaryButtonLog : Ovek::Subscriber<GameEvent_Button> {
    DiaryButtonLog() { Ovek::Generator<GameEvent_Button>::Instance().Subscribe(this, 0); }
    ~DiaryButtonLog() override { UnsubscribeAll(); }
    void OnEvent(GameEvent_Button& event) override
    {
        if (event.id == "diary")
            states.push_back(event.state.str());
    }
    std::vector<std::string> states;
};

void Receive(const char* page)
{
    GameEvent_setDiaryState event;
    event.page_name = page;
    Ovek::Generator<GameEvent_setDiaryState>::Raise(event);
}

TEST(SampleDiaryTest, TheDisplaysDiaryButtonOpensTheBookOverTheShore)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    LogCapture log;
    TempFolder data;
    sampletest::ScopedSampleProgram program;
    ASSERT_TRUE(program.Start("diarytest", data.Path()));
    {
        tesk::AppProps props;
        ASSERT_TRUE(tesk::LoadProps(props, "properties.xml"));
        GameApp app;
        sampletest::LoadSampleGame(app);
        if (HasFatalFailure())
            return;
        auto* manager = dynamic_cast<Fendle::WidgetManager*>(app.WidgetManager());
        ASSERT_NE(manager, nullptr);
        manager->SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});

        Game_Board* board = sampletest::StartFirstLocation(app);
        ASSERT_NE(board, nullptr);
        Diary* diary = board->GetDiary();
        ASSERT_NE(diary, nullptr);
        EXPECT_EQ(diary->DiaryPages().size(), 4u);
        EXPECT_EQ(diary->StoryPages().size(), 3u);
        EXPECT_EQ(diary->Tabs().size(), 6u);

        goldentest::PictureFrame frame;
        ASSERT_TRUE(frame.Ready());
        auto draw = [&] {
            Ovek::UpdateAnimaClock();
            return frame.Draw(1024, 768, 0xFF000000u, [&](Fendle::Graphics& graphics) { manager->DrawScreen(graphics); });
        };
        auto step = [&](float seconds) {
            for (int i = static_cast<int>(seconds * 50.0f + 0.5f); i > 0; --i) {
                tesk::MsTimer::AdvanceVirtualClock(20);
                app.UpdateF(2.0f);
            }
        };
        auto click = [&](int x, int y) { clicktest::Click(*manager, x, y); };
        // The levels take clicks once drawn and the opening fade has ended.
        draw();
        step(2.5f);

        // Pages arrive as the story's reactions give them; the diary stays closed.
        DiaryButtonLog button;
        for (const char* page : {"arrival", "boatman", "_story.journal", "_story.lantern"})
            Receive(page);
        EXPECT_EQ(button.states, (std::vector<std::string>{"new_page", "new_page", "new_page", "new_page"}));
        EXPECT_FALSE(board->IsDiaryShown());

        click(836, 44);
        ASSERT_TRUE(board->IsDiaryShown()) << "the display's Diary button";
        EXPECT_FALSE(board->IsPlayActive());
        EXPECT_EQ(button.states.back(), "main_state");
        step(0.1f);
        ASSERT_EQ(diary->Sheets().size(), 2u);
        ASSERT_NE(diary->LeftPageWidget()->GetPage(), nullptr);
        EXPECT_EQ(diary->LeftPageWidget()->GetPage()->Name().str(), "arrival");
        ASSERT_NE(diary->RightPageWidget()->GetPage(), nullptr);
        EXPECT_EQ(diary->RightPageWidget()->GetPage()->Name().str(), "boatman");
        auto picture = draw();
        auto at = [&](int x, int y) { return goldentest::PixelAt(*picture, x, y); };
        // The leather cover (#6E3620 halfway down the book) shows left of the paper.
        const uint32_t leather = at(46, 384);
        EXPECT_NEAR(int(leather >> 16 & 0xFF), 0x6E, 6);
        EXPECT_NEAR(int(leather >> 8 & 0xFF), 0x36, 6);
        EXPECT_NEAR(int(leather & 0xFF), 0x20, 6);
        // The sketch on the first page (pale paper, #F2E8CE) sits below the page's middle.
        const uint32_t sketch = at(62 + 225 - 90 + 150, 64 + 440 - 120 + 30);
        EXPECT_NEAR(int(sketch >> 16 & 0xFF), 0xF2, 6);
        EXPECT_NEAR(int(sketch & 0xFF), 0xCE, 6);

        // The sketch opens in full; the next click closes the close-up, not the diary.
        click(62 + 225, 64 + 440);
        ASSERT_NE(diary->CloseUpPicture(), nullptr);
        EXPECT_EQ(diary->CloseUpPictureKind(), 2);
        click(500, 400);
        EXPECT_EQ(diary->CloseUpPicture(), nullptr);
        EXPECT_TRUE(board->IsDiaryShown());

        // The Story bookmark shows the story pages received.
        click(680, 36);
        EXPECT_EQ(diary->Mode(), Diary_Story);
        step(0.1f);
        ASSERT_NE(diary->LeftPageWidget()->GetPage(), nullptr);
        EXPECT_EQ(diary->LeftPageWidget()->GetPage()->Name().str(), "_story.journal");
        // The lantern's scene opens in a close-up: the lantern on its dark plate (400 x 400,
        // centred on the screen) over the book, the pages still showing beside the plate.
        click(512 + 225, 64 + 450);
        ASSERT_NE(diary->CloseUpScene(), nullptr);
        picture = draw();
        const uint32_t plate = at(700, 575);
        EXPECT_LT(int(plate >> 16 & 0xFF), 0x40) << std::hex << plate;
        const uint32_t page = at(150, 300);
        EXPECT_GT(int(page >> 16 & 0xFF), 0xA0) << std::hex << page;
        click(500, 400);
        EXPECT_EQ(diary->CloseUpScene(), nullptr);

        // The Tasks bookmark shows one page with the task list's text: the journal to find.
        GameEvent_TaskList arrived;
        arrived.id = "arrived";
        Ovek::GenerateEvent(arrived);
        step(0.1f);
        click(760, 36);
        EXPECT_EQ(diary->Mode(), Diary_Tasks);
        step(0.1f);
        ASSERT_EQ(diary->Sheets().size(), 1u);
        PageWidget* side = diary->LeftPageWidget()->GetPage() ? diary->LeftPageWidget() : diary->RightPageWidget();
        const auto* taskPage = dynamic_cast<const TaskListPage*>(side->GetPage());
        ASSERT_NE(taskPage, nullptr);
        ASSERT_NE(taskPage->TextNode(), nullptr);
        const std::string taskText = taskPage->TextNode()->text().str();
        EXPECT_FALSE(taskText.empty());
        EXPECT_EQ(taskText, board->GetTaskList()->GetText().str());
        // The album: no photo taken yet, so no page.
        click(840, 36);
        EXPECT_EQ(diary->Mode(), Diary_PhotoAlbum);
        step(0.1f);
        EXPECT_EQ(diary->Sheets().size(), 0u);

        // Beside the book: closed, back to the Diary book; the pages are in the profile.
        click(1010, 760);
        EXPECT_FALSE(board->IsDiaryShown());
        EXPECT_EQ(diary->Mode(), Diary_Diary);
        EXPECT_TRUE(board->IsPlayActive());
        board->SaveState(false);
        const auto& records = GetProfileManager()->GetCurrentProfile().gameState.DiaryPages;
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(records[2].id.str(), "_story.journal");

        // The developer's all-pages request rebuilds a shown diary with every page.
        board->ShowDiary(1);
        board->AddAllDiaryPages();
        EXPECT_EQ(diary->OpenedPages().size(), 7u);
        EXPECT_TRUE(board->IsDiaryShown());
        app.RemoveGameBoard();
    }
}

} // namespace
