// The sample game's diary in play: pages reach it through game events, the display's Diary
// button opens it over the Shore, its bookmarks switch books, a page's sketch and a story
// page's scene open in close-ups, its Close bookmark or a click beside the book closes it
// and the received pages are in the profile.
#include "Events/GameEventRecords.h"
#include "Game/Diary/Diary.h"
#include "Game/Diary/DiaryPage.h"
#include "Game/Diary/NewTaskList.h"
#include "GameApp.h"
#include "InGame/Game_Board.h"
#include "InGame/Gui_Board.h"
#include "Profile/ProfileManager.h"
#include "SampleAppTest.h"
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

#include "SampleGame.h"
#include "core/TempFolder.h"

#include <memory>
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

// The sample game's application with the Shore started and its opening fade over; then the
// first pages of the story reach the diary, which stays closed.
class SampleDiaryTest : public sampletest::SampleAppTest {
protected:
    SampleDiaryTest() : SampleAppTest("diarytest") {}

    void SetUp() override
    {
        SampleAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        diary = board->GetDiary();
        ASSERT_NE(diary, nullptr);
        booksAtStart = {diary->DiaryPages().size(), diary->StoryPages().size(), diary->Tabs().size()};
        // The levels take clicks once drawn and the opening fade has ended.
        Draw();
        Step(2.5f);
        button = std::make_unique<DiaryButtonLog>();
        for (const char* page : {"arrival", "boatman", "_story.journal", "_story.lantern"})
            Receive(page);
    }
    void TearDown() override
    {
        button.reset();
        SampleAppTest::TearDown();
    }

    // The screen drawn with the animation clock read first.
    boost::intrusive_ptr<Fendle::MemoryImage> Draw()
    {
        Ovek::UpdateAnimaClock();
        return SampleAppTest::Draw();
    }
    // A press and a release without a frame between them.
    void Click(int x, int y) { clicktest::Click(*manager, x, y); }
    // The display's Diary button: the book opens on its first pages, drawn once.
    void OpenTheDiary()
    {
        Click(836, 44);
        ASSERT_TRUE(board->IsDiaryShown()) << "the display's Diary button";
        Step(0.1f);
        Draw();
    }

    Diary* diary = nullptr;
    std::vector<size_t> booksAtStart;  // the diary's pages, story pages and tabs
    std::unique_ptr<DiaryButtonLog> button;
};

// The diary's books as the location starts; the pages arrive as the story's reactions give
// them, each marking the display's button, and the diary stays closed.
TEST_F(SampleDiaryTest, PagesArriveThroughGameEventsWhileTheDiaryStaysClosed)
{
    EXPECT_EQ(booksAtStart, (std::vector<size_t>{8, 3, 7}));
    EXPECT_EQ(button->states, (std::vector<std::string>{"new_page", "new_page", "new_page", "new_page"}));
    EXPECT_FALSE(board->IsDiaryShown());
}

// The display's Diary button opens the book over the Shore and holds the play; it shows the
// first two pages in their leather cover.
TEST_F(SampleDiaryTest, TheDisplaysDiaryButtonOpensTheBookAtItsFirstPages)
{
    Click(836, 44);
    ASSERT_TRUE(board->IsDiaryShown()) << "the display's Diary button";
    EXPECT_FALSE(board->IsPlayActive());
    EXPECT_EQ(button->states.back(), "main_state");
    Step(0.1f);
    ASSERT_EQ(diary->Sheets().size(), 2u);
    ASSERT_NE(diary->LeftPageWidget()->GetPage(), nullptr);
    EXPECT_EQ(diary->LeftPageWidget()->GetPage()->Name().str(), "arrival");
    ASSERT_NE(diary->RightPageWidget()->GetPage(), nullptr);
    EXPECT_EQ(diary->RightPageWidget()->GetPage()->Name().str(), "boatman");
    auto picture = Draw();
    // The leather cover (#6E3620 halfway down the book) shows left of the paper.
    const uint32_t leather = goldentest::PixelAt(*picture, 46, 384);
    EXPECT_NEAR(int(leather >> 16 & 0xFF), 0x6E, 6);
    EXPECT_NEAR(int(leather >> 8 & 0xFF), 0x36, 6);
    EXPECT_NEAR(int(leather & 0xFF), 0x20, 6);
    // The sketch on the first page (pale paper, #F2E8CE) sits below the page's middle.
    const uint32_t sketch = goldentest::PixelAt(*picture, 62 + 225 - 90 + 150, 64 + 440 - 120 + 30);
    EXPECT_NEAR(int(sketch >> 16 & 0xFF), 0xF2, 6);
    EXPECT_NEAR(int(sketch & 0xFF), 0xCE, 6);
}

// The number of dark ink pixels of a corner label's place: the rows of its letters below the
// frame that some pages draw round themselves.
int InkIn(Fendle::MemoryImage& picture, int x0, int x1)
{
    int ink = 0;
    for (int y = 683; y < 700; ++y)
        for (int x = x0; x < x1; ++x)
            ink += (goldentest::PixelAt(picture, x, y) >> 16 & 0xFF) < 130 ? 1 : 0;
    return ink;
}

// The corners' "Back" and "On" are written in ink where there is a page to turn to, and
// greyed where there is none: with three pages the book opens on the third, whose spread
// has pages before it only; turned back, the first spread has pages after it only.
TEST_F(SampleDiaryTest, TheCornerLabelsAreInkOnlyWhereThereIsAPageToTurnTo)
{
    Receive("cottage");
    ASSERT_NO_FATAL_FAILURE(OpenTheDiary());
    ASSERT_NE(diary->LeftPageWidget()->GetPage(), nullptr);
    ASSERT_EQ(diary->LeftPageWidget()->GetPage()->Name().str(), "cottage");
    auto last = Draw();
    EXPECT_GT(InkIn(*last, 70, 130), 40) << "Back";
    EXPECT_EQ(InkIn(*last, 894, 954), 0) << "On";

    Click(100, 690);
    Step(1.0f);
    ASSERT_NE(diary->LeftPageWidget()->GetPage(), nullptr);
    ASSERT_EQ(diary->LeftPageWidget()->GetPage()->Name().str(), "arrival");
    auto first = Draw();
    EXPECT_EQ(InkIn(*first, 70, 130), 0) << "Back";
    EXPECT_GT(InkIn(*first, 894, 954), 40) << "On";
}

// A page's sketch opens in full; the next click closes the close-up, not the diary.
TEST_F(SampleDiaryTest, APagesSketchOpensInACloseUpThatTheNextClickCloses)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDiary());
    Click(62 + 225, 64 + 440);
    ASSERT_NE(diary->CloseUpPicture(), nullptr);
    EXPECT_EQ(diary->CloseUpPictureKind(), 2);
    Click(500, 400);
    EXPECT_EQ(diary->CloseUpPicture(), nullptr);
    EXPECT_TRUE(board->IsDiaryShown());
}

// The Story bookmark shows the story pages received. The lantern's scene opens in a close-up:
// the lantern on its dark plate (400 x 400, centred on the screen) over the book, the pages
// still showing beside the plate.
TEST_F(SampleDiaryTest, TheStoryBookmarkShowsTheStoryPagesAndAPagesSceneInACloseUp)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDiary());
    Click(680, 36);
    EXPECT_EQ(diary->Mode(), Diary_Story);
    Step(0.1f);
    ASSERT_NE(diary->LeftPageWidget()->GetPage(), nullptr);
    EXPECT_EQ(diary->LeftPageWidget()->GetPage()->Name().str(), "_story.journal");
    Click(512 + 225, 64 + 450);
    ASSERT_NE(diary->CloseUpScene(), nullptr);
    auto picture = Draw();
    const uint32_t plate = goldentest::PixelAt(*picture, 700, 575);
    EXPECT_LT(int(plate >> 16 & 0xFF), 0x40) << std::hex << plate;
    const uint32_t page = goldentest::PixelAt(*picture, 150, 300);
    EXPECT_GT(int(page >> 16 & 0xFF), 0xA0) << std::hex << page;
    Click(500, 400);
    EXPECT_EQ(diary->CloseUpScene(), nullptr);
}

// The Tasks bookmark shows one page with the task list's text: the journal to find. The
// album: no photo taken yet, so no page.
TEST_F(SampleDiaryTest, TheTasksBookmarkShowsTheTaskListAndTheAlbumNoPageYet)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDiary());
    GameEvent_TaskList arrived;
    arrived.id = "arrived";
    Ovek::GenerateEvent(arrived);
    Step(0.1f);
    Click(760, 36);
    EXPECT_EQ(diary->Mode(), Diary_Tasks);
    Step(0.1f);
    ASSERT_EQ(diary->Sheets().size(), 1u);
    PageWidget* side = diary->LeftPageWidget()->GetPage() ? diary->LeftPageWidget() : diary->RightPageWidget();
    const auto* taskPage = dynamic_cast<const TaskListPage*>(side->GetPage());
    ASSERT_NE(taskPage, nullptr);
    ASSERT_NE(taskPage->TextNode(), nullptr);
    const std::string taskText = taskPage->TextNode()->text().str();
    EXPECT_FALSE(taskText.empty());
    EXPECT_EQ(taskText, board->GetTaskList()->GetText().str());
    Click(840, 36);
    EXPECT_EQ(diary->Mode(), Diary_PhotoAlbum);
    Step(0.1f);
    EXPECT_EQ(diary->Sheets().size(), 0u);
}

// The Close bookmark at the end of the row (drawn red like the others, over the display's
// buttons that the open book covers), or a click beside the book, closes it, back at the
// Diary book whatever book was open, and the play goes on; the pages received are in the
// profile.
TEST_F(SampleDiaryTest, TheCloseBookmarkOrAClickBesideTheBookClosesItAndThePagesAreKept)
{
    const struct {
        const char* way;
        int x, y;
    } closings[] = {{"the Close bookmark", 920, 36}, {"a click beside the book", 1010, 760}};
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.way);
        ASSERT_NO_FATAL_FAILURE(OpenTheDiary());
        const uint32_t tab = goldentest::RgbAt(*Draw(), 920, 20);
        EXPECT_GT(int(tab >> 16 & 0xFF), int(tab >> 8 & 0xFF) + 60) << std::hex << tab;
        Click(840, 36);
        ASSERT_EQ(diary->Mode(), Diary_PhotoAlbum);
        Step(0.1f);
        Click(closing.x, closing.y);
        EXPECT_FALSE(board->IsDiaryShown());
        EXPECT_EQ(diary->Mode(), Diary_Diary);
        EXPECT_TRUE(board->IsPlayActive());
    }
    board->SaveState(false);
    const auto& records = GetProfileManager()->GetCurrentProfile().gameState.DiaryPages;
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].id.str(), "_story.journal");
}

// The developer's all-pages request rebuilds a shown diary with every page.
TEST_F(SampleDiaryTest, TheDevelopersAllPagesRequestRebuildsAShownDiary)
{
    board->ShowDiary(1);
    board->AddAllDiaryPages();
    EXPECT_EQ(diary->OpenedPages().size(), 11u);
    EXPECT_TRUE(board->IsDiaryShown());
}

} // namespace
