// The diary book over a small "Diary.xml": books and their sheets, commands and tabs, pages
// received through game events, turning, close-ups, the album's pages, the profile's record
// and the picture of a half-turned sheet.
#include "../../InGame/InGameTestSupport.h"
#include "_fendle/GoldenPicture.h"
#include "Events/GameEventRecords.h"
#include "Game/Diary/Diary.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Subscriber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A page scene: a picture of its own colour (300 x 400) over the page's middle, and a control
// named "wave" running over one second.
std::string PageScene(const std::string& colour)
{
    // The picture and the animation are named without a folder, so a wave.xml has to lie beside
    // each scene built here. SetUp writes one into pages and another into objs for that reason.
    return "<SceneGraph><Resources/><Group><XSprite image_path=\"" + colour +
           "\"/><Text name=\"wave\" text=\"\" anima=\"wave\"/></Group></SceneGraph>";
}

// The paper under the pages, in screen coordinates: 824 x 608 at the middle of the screen.
const char* kBackground = "<SceneGraph><Resources/><XSprite image_path=\"paper\" pos=\"512 384 0\"/></SceneGraph>";

// Rectangles are given as centre and size, so "512 384 800 600" starts at 112, 84. One Page, one
// Obj and one BookMark lack their name or id on purpose, and the tests count on their being
// skipped. "map" covers 50..149 on both axes and "under" 70..169, so their overlap shows which of
// two objects wins; keep their order in the file.
const char* kLayout = R"(<Diary back_rect="512 384 840 620">
  <OnLeaf/>
  <Pages rect="512 384 800 600" offset_from_center_l="0" offset_from_center_r="0"
         double_page_obj_center="paper" double_page_obj_first_and_last="paper">
    <Page name="p1" obj_path="pages/red">
      <Obj id="map" rect="100 100 100 100" image="pics/map.png"/>
      <Obj id="under" rect="120 120 100 100" image="pics/other.png"/>
      <Obj id="scene" rect="300 100 40 40" image="objs/lamp.obj"/>
      <Obj rect="10 10 10 10" image="pics/noid.png"/>
    </Page>
    <Page name="p2" obj_path="pages/green"/>
    <Page name="p3" obj_path="pages/blue"/>
    <Page name="p4" obj_path="pages/red"/>
    <Page name="p5" obj_path="pages/green"/>
    <Page obj_path="pages/blue"/>
  </Pages>
  <StoryPages>
    <Page name="journal" obj_path="pages/blue"/>
    <Page name="lantern" obj_path="pages/green"/>
  </StoryPages>
  <PhotoPage>
    <Thumb center="-100 -100" width_height="120 90"/>
    <Thumb center="100 -100" width_height="120 90"/>
  </PhotoPage>
  <BookMark name="diary_tab" command="Diary" rect="940 150 40 60"/>
  <BookMark name="story_tab" command="Story" rect="940 230 40 60"/>
  <BookMark command="Tasks" rect="940 310 40 60"/>
</Diary>)";

// The fatal assertion inside needs a function that returns void. When it fails it leaves this
// helper alone, and the caller goes on to its next statement.
void WritePicture(const std::filesystem::path& path, uint32_t colour, int width = 8, int height = 8)
{
    std::filesystem::create_directories(path.parent_path());
    auto picture = Fendle::MemoryImage::Create(width, height, Fendle::Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(picture->GetBits());
    // The pixels are filled as one run, which counts on four bytes a pixel and on no padding
    // between the rows.
    for (int k = 0; k < width * height; ++k)
        bits[k] = colour;
    ASSERT_TRUE(tesk::SavePNG(nstd::string(path.c_str()), picture.get()));
}

// Collects button events as "id state" in the order they arrive. It hears nothing raised before it
// was built, so a test creates it ahead of the events it wants to count.
struct ButtonLog : Ovek::Subscriber<GameEvent_Button> {
    ButtonLog() { Ovek::Generator<GameEvent_Button>::Instance().Subscribe(this, 0); }
    ~ButtonLog() override { UnsubscribeAll(); }
    void OnEvent(GameEvent_Button& event) override { states.push_back(event.id.str() + " " + event.state.str()); }
    std::vector<std::string> states;
};

// Fixture that writes a small diary folder and keeps one diary for the test. SetUp does not build
// the diary: a test calls Make first, then Receive to feed it pages, then Show to put it on
// screen.
class DiaryTest : public ingametest::InGameTest {
protected:
    void SetUp() override
    {
        InGameTest::SetUp();
        Write("locations/!Diary/Diary.xml", kLayout);
        Write("locations/!Diary/paper.xml", kBackground);
        // The same animation goes into both folders because the page scenes and the lamp scene
        // each look for "wave" next to themselves.
        Write("locations/!Diary/pages/wave.xml", guitest::kGlowContainer);
        Write("locations/!Diary/objs/wave.xml", guitest::kGlowContainer);
        Write("locations/!Diary/pages/red.xml", PageScene("red"));
        Write("locations/!Diary/pages/green.xml", PageScene("green"));
        Write("locations/!Diary/pages/blue.xml", PageScene("blue"));
        Write("locations/!Diary/objs/lamp.obj.xml", PageScene("red"));
        WritePicture(Dirs() / "locations/!Diary/pages/red.png", 0xFFC81E1Eu, 300, 400);
        WritePicture(Dirs() / "locations/!Diary/pages/green.png", 0xFF1EA01Eu, 300, 400);
        WritePicture(Dirs() / "locations/!Diary/pages/blue.png", 0xFF1E1EC8u, 300, 400);
        WritePicture(Dirs() / "locations/!Diary/objs/red.png", 0xFFC81E1Eu, 300, 400);
        // The paper is wider than the 800 x 600 book by 12 pixels on each side and higher by 4 at
        // top and bottom.
        WritePicture(Dirs() / "locations/!Diary/paper.png", 0xFFF0E6C8u, 824, 608);
        WritePicture(Dirs() / "locations/!Diary/pics/map.png", 0xFF804020u);
        // The album page's scene reuses the paper background, whose picture is already in this
        // folder.
        Write("locations/!Diary/photoalbum_page.obj.xml", kBackground);
        // Number 4 is left out so that the album has a gap to stop at. The product wraps at 32
        // bits, which still gives every thumbnail its own grey: for 2 it is 0xFE202020, for 5 it
        // is 0xFB505050.
        for (int n : {1, 2, 3, 5})
            WritePicture(Dirs() / "album/thumbs" / ("photo_" + std::to_string(n) + ".png"), 0xFF101010u * n);
        // Mounting comes after the last file is written, so the files are in place when the game's
        // folders are opened.
        Mount();
    }
    void TearDown() override
    {
        // The diary is let go while everything the base fixture set up still stands; the base
        // TearDown must stay last.
        mDiary.reset();
        InGameTest::TearDown();
    }

    // Must run before the first Receive, since an event raised with no diary alive reaches nobody
    // here. A second call builds the new diary before the old one is released, so a test that
    // wants a clean reload resets mDiary first.
    Diary& Make()
    {
        mDiary = new Diary(nullptr, nullptr);
        // Stands in for the game's way of showing the diary. The parent check keeps an event with
        // open set from adding a diary that is already on screen a second time.
        mDiary->SetShowRequest([this] {
            if (!mDiary->mParent)
                manager.AddWidget(mDiary.get());
        });
        return *mDiary;
    }
    // Raises the event with its animation fields left at their defaults, so it tells of a page and
    // not of an animation. An empty "instead" means that no page is replaced.
    static void Receive(const std::string& page, const std::string& instead = "", bool open = false)
    {
        GameEvent_setDiaryState event;
        event.page_name = page.c_str();
        event.instead = instead.c_str();
        event.open = open;
        Ovek::Generator<GameEvent_setDiaryState>::Raise(event);
    }
    // Adds the diary without looking at its parent, so a test that shows it again removes or
    // closes it first.
    void Show() { manager.AddWidget(mDiary.get()); }
    // Runs the diary until its sheets rest.
    void Settle()
    {
        // The limit of 200 steps, 4 seconds in all, ends the loop if a sheet never lands; a turn
        // of two sheets needs about 0.7 seconds.
        for (int k = 0; k < 200 && mDiary->IsBusy(); ++k)
            Step(0.02f);
    }
    // Gives "-" for a widget that holds no page, which is the case beside a last odd page and
    // while sheets turn.
    std::string Shown(PageWidget* widget) { return widget->GetPage() ? widget->GetPage()->Name().str() : "-"; }
    std::string Spread() { return Shown(mDiary->LeftPageWidget()) + "|" + Shown(mDiary->RightPageWidget()); }
    std::vector<std::string> Opened()
    {
        std::vector<std::string> names;
        for (const nstd::string& name : mDiary->OpenedPages())
            names.push_back(name.str());
        return names;
    }

    // This reference keeps the diary alive after it leaves the manager, so tests can still read
    // its parent and its mode once it is closed.
    boost::intrusive_ptr<Diary> mDiary;
};

TEST_F(DiaryTest, LayoutGivesPagesTabsSlotsAndTheBookRectangle)
{
    Diary& diary = Make();
    EXPECT_EQ(diary.DiaryPages().size(), 5u) << "the page without a name is skipped";
    ASSERT_EQ(diary.StoryPages().size(), 2u);
    EXPECT_EQ(diary.StoryPages()[0]->Name().str(), "_story.journal");
    EXPECT_EQ(diary.DiaryPages()[0]->Objects().size(), 3u) << "the object without an id is skipped";
    EXPECT_EQ(diary.Tabs().size(), 2u) << "the bookmark without a name is skipped";
    // Centre 512, 384 less half of 800 x 600 gives 112, 84. With both offsets at 0 the two page
    // widgets below split this at x 512.
    EXPECT_EQ(diary.BookRect(), Fendle::TRect<int>(112, 84, 800, 600));
    EXPECT_EQ(diary.BackArea().GetRect(), Fendle::TRect<int>(92, 74, 840, 620));
    EXPECT_EQ(diary.LeftPageWidget()->GetRect(), Fendle::TRect<int>(112, 84, 400, 600));
    EXPECT_EQ(diary.RightPageWidget()->GetRect(), Fendle::TRect<int>(512, 84, 400, 600));
    ASSERT_EQ(diary.ThumbSlots().size(), 2u);
    // Slots are measured from the page's middle: centre -100, -100 less half of 120 x 90 gives
    // -160, -145.
    EXPECT_EQ(diary.ThumbSlots()[0], Fendle::TRect<int>(-160, -145, 120, 90));
}

TEST_F(DiaryTest, BooksOpenAtTheirNewestSpreadAndTabsSwitchThem)
{
    Diary& diary = Make();
    ButtonLog buttons;
    for (const char* page : {"p1", "p2", "p3", "p4"})
        Receive(page);
    EXPECT_EQ(buttons.states.size(), 4u);
    EXPECT_EQ(buttons.states[0], "diary new_page");
    Show();
    EXPECT_EQ(buttons.states.back(), "diary main_state");
    // Four pages take three sheets: p1 alone on the first, p2 and p3 back to back on the second,
    // p4 alone on the last. Spread n shows the pages at 2n and 2n + 1, counted from 0.
    EXPECT_EQ(diary.Sheets().size(), 3u);
    EXPECT_EQ(diary.CurrentSpread(), 1);
    EXPECT_EQ(Spread(), "p3|p4");
    EXPECT_TRUE(diary.Tabs()[0]->mDisabled) << "the tab of the book on show";
    EXPECT_FALSE(diary.Tabs()[1]->mDisabled);

    Receive("p5");
    // The diary is taken off and shown again because opening is what picks the newest spread.
    manager.RemoveWidget(mDiary.get());
    Show();
    EXPECT_EQ(diary.CurrentSpread(), 2);
    EXPECT_EQ(Spread(), "p5|-") << "five pages: the fifth alone on the left";

    Receive("_story.lantern");
    diary.OnCommand("Story");
    EXPECT_EQ(diary.Mode(), Diary_Story);
    EXPECT_EQ(Spread(), "_story.lantern|-") << "only received story pages";
    EXPECT_TRUE(diary.Tabs()[1]->mDisabled);
    diary.OnCommand("Switch");
    EXPECT_EQ(diary.Mode(), Diary_Story) << "Switch acts only between Diary and Tasks";
    diary.OnCommand("Diary");
    diary.OnCommand("Switch");
    EXPECT_EQ(diary.Mode(), Diary_Tasks);
    EXPECT_TRUE(diary.Sheets().empty()) << "no task list: an empty book";
    diary.OnCommand("Switch");
    EXPECT_EQ(diary.Mode(), Diary_Diary);

    // Turned back, closed and reopened: the remembered spread; a new page resets it.
    diary.OnCommand("Begin");
    // Begin starts a turn from spread 2; the sheets have to land before the next commands, since a
    // busy book ignores them.
    Settle();
    EXPECT_EQ(diary.CurrentSpread(), 0);
    diary.OnCommand("Story");
    // Closed from the story book on purpose: the next opening must start in the diary book again
    // and at the spread left there.
    diary.OnCommand("Close");
    EXPECT_EQ(mDiary->mParent, nullptr);
    EXPECT_EQ(diary.Mode(), Diary_Diary);
    Show();
    EXPECT_EQ(diary.CurrentSpread(), 0);
    EXPECT_EQ(Spread(), "p1|p2");
    manager.RemoveWidget(mDiary.get());
    Receive("p2b", "p2");  // a name without a page: four pages in the book
    Show();
    // p2b takes p2's place in the list but has no page, leaving p1, p3, p4 and p5. The newest
    // spread is therefore 1, not the remembered 0.
    EXPECT_EQ(diary.CurrentSpread(), 1);
}

TEST_F(DiaryTest, ReceivedPagesKeepTheirPlaceAndAKnownPageOpensTheDiary)
{
    Diary& diary = Make();
    struct Case {
        const char* page;
        const char* instead;
        std::vector<std::string> opened;
    };
    // The rows build on each other: each one starts from the list the row before it left, so their
    // order matters.
    const Case cases[] = {
        {"p1", "", {"p1"}},
        {"p2", "", {"p1", "p2"}},
        {"p1", "", {"p1", "p2"}},                // received twice: once
        {"p3", "p1", {"p3", "p2"}},              // takes p1's place
        {"p4", "gone", {"p3", "p2", "p4"}},      // instead of a page not opened: appended
    };
    for (const Case& c : cases) {
        Receive(c.page, c.instead);
        EXPECT_EQ(Opened(), c.opened) << c.page;
    }
    EXPECT_EQ(mDiary->mParent, nullptr) << "a new page never opens the diary";

    // An event that carries an animation stores a state on the page and leaves the list of opened
    // pages as it was.
    GameEvent_setDiaryState animation;
    animation.page_name = "p3";
    animation.animation = "wave";
    animation.animation_time = 0.5f;
    Ovek::Generator<GameEvent_setDiaryState>::Raise(animation);
    // DiaryPages follows the layout, so index 2 is p3 although p3 stands first among the opened
    // pages.
    ASSERT_EQ(diary.DiaryPages()[2]->States().size(), 1u);
    EXPECT_EQ(diary.DiaryPages()[2]->States()[0].second, 0.5f);
    EXPECT_EQ(Opened().size(), 3u);

    Receive("p3", "", true);
    ASSERT_NE(mDiary->mParent, nullptr) << "a known page with open shows the diary";
    EXPECT_EQ(diary.CurrentSpread(), 0);
    EXPECT_EQ(Spread(), "p3|p2");
    Receive("p4", "", true);
    // p4 is third in the received order p3, p2, p4, hence spread 1. The widgets hold pages at
    // once, without Settle, so a jump to a page turns no sheets.
    EXPECT_EQ(diary.CurrentSpread(), 1);
    EXPECT_EQ(Spread(), "p4|-");
}

TEST_F(DiaryTest, CommandsTurnSheetsOneTenthOfASecondApart)
{
    Diary& diary = Make();
    for (const char* page : {"p1", "p2", "p3", "p4", "p5"})
        Receive(page);
    // With these the opened list has eight names while the book still has five pages, so the
    // newest spread stays 2.
    for (int k = 0; k < 3; ++k)
        Receive(("x" + std::to_string(k)).c_str());  // names without a page: skipped in the book
    Show();
    diary.OnCommand("Next");
    EXPECT_FALSE(diary.IsBusy()) << "Next on the last spread";
    diary.OnCommand("Begin");
    ASSERT_TRUE(diary.IsBusy());
    // The target spread is set as soon as the turn starts, not when the sheets land.
    EXPECT_EQ(diary.CurrentSpread(), 0);
    EXPECT_EQ(Spread(), "-|-") << "no page widget while sheets turn";
    const auto& sheets = diary.Sheets();
    // The sheet on top of the right-going pile leaves first and the one below it follows 0.1 s
    // later.
    EXPECT_EQ(sheets[2]->Delay(), 0.0f);
    EXPECT_EQ(sheets[1]->Delay(), 0.1f);
    diary.OnCommand("End");
    diary.OnCommand("3");
    EXPECT_EQ(sheets[2]->Direction(), 1) << "ignored while busy";
    float seconds = 0.0f;
    for (; diary.IsBusy() && seconds < 2.0f; seconds += 0.02f) {
        Step(0.02f);
        // The window is wide enough to catch the step near 0.62 despite rounding in the sum. After
        // that step about 0.64 s have passed: the first sheet ended at 0.6, the second runs until
        // 0.7.
        if (seconds > 0.61f && seconds < 0.63f) {
            EXPECT_EQ(sheets[2]->Direction(), 0) << "the first sheet has landed";
            EXPECT_NE(sheets[1]->Direction(), 0) << "the second still turns";
        }
    }
    EXPECT_NEAR(seconds, 0.7f, 0.03f) << "two sheets: 0.6 s and one delay of 0.1 s";
    EXPECT_EQ(Spread(), "p1|p2");
    diary.OnCommand("Prev");
    EXPECT_FALSE(diary.IsBusy()) << "Prev on spread 0";

    struct Number {
        const char* command;
        int spread;
    };
    // A number is a page counted from 1 and leads to spread (n - 1) / 2: 3 and 4 give 1, 5 gives
    // 2. "0" gives the first spread. The last three exceed the five pages and leave the book at
    // spread 0, where "1" put it.
    for (const Number& n : {Number{"3", 1}, Number{"2", 0}, Number{"4", 1}, Number{"0", 0}, Number{"5", 2},
                            Number{"1", 0}, Number{"9", 0}, Number{"7", 0}, Number{"12", 0}}) {
        diary.OnCommand(n.command);
        Settle();
        EXPECT_EQ(diary.CurrentSpread(), n.spread) << n.command;
    }
}

// Direction 1 turns a sheet to the right and -1 to the left; position runs between -1, flat on the
// left, and 1, flat on the right. No fixture is needed, as a sheet works without a diary.
TEST(DiarySheetTest, TurnsOnlyFromTheSideItsPageAllowsAndStepsByItsDelay)
{
    boost::intrusive_ptr<DiarySheet> sheet(new DiarySheet(Fendle::TRect<int>(0, 0, 800, 600), 2));
    EXPECT_FALSE(sheet->StartTurn(1, 0)) << "no right-side page";
    sheet->SetLeftPage(new Page);
    EXPECT_FALSE(sheet->StartTurn(-1, 0)) << "lying on the left already";
    sheet->SetPosition(1.0f);
    ASSERT_TRUE(sheet->StartTurn(-1, 0.05f));
    Vector3 offset;
    sheet->getOffset(offset);
    // The depth is the sheet's number, here 2, with the sign of the side it lies on; after landing
    // on the left it is -2.
    EXPECT_EQ(offset.z, 2.0f);
    sheet->Step(0.2f);
    EXPECT_FLOAT_EQ(sheet->Elapsed(), 0.2f) << "the whole frame counts once the delay has run out";
    // At 0.2 s of 0.6 the way covered is a third, so the position has gone from 1 to 0.333.
    EXPECT_FLOAT_EQ(sheet->Position(), (2.0f * 0.2f / 0.6f - 1.0f) * -1.0f);
    // Together 0.7 s, more than the turn lasts, so this also checks that the position stops at
    // exactly -1.
    sheet->Step(0.5f);
    EXPECT_EQ(sheet->Position(), -1.0f);
    EXPECT_EQ(sheet->Direction(), 0);
    sheet->getOffset(offset);
    EXPECT_EQ(offset.z, -2.0f);
    EXPECT_TRUE(sheet->StartTurn(0, 0)) << "any other direction is accepted";
}

TEST_F(DiaryTest, PageObjectsOpenPicturesAndScenesAndTheBlockerClosesThem)
{
    Diary& diary = Make();
    Receive("p1");
    Show();
    ASSERT_EQ(Spread(), "p1|-");
    Page& page = *diary.DiaryPages()[0];
    // Objects are held in the page's frame (centre 100,100 size 100: 50..149).
    EXPECT_EQ(page.GetObjectAt(120, 120).str(), "locations\\!Diary\\pics\\map.png") << "the first in file order";
    EXPECT_EQ(page.GetObjectAt(150, 160).str(), "locations\\!Diary\\pics\\other.png") << "right edge outside";
    EXPECT_EQ(page.GetObjectAt(20, 20).str(), "");

    // Through the widget: the hover cursor, then the picture (below the diary's folder: kind 2).
    manager.MouseMove(112 + 120, 84 + 120);
    Step(0.01f);
    EXPECT_TRUE(diary.LeftPageWidget()->IsHovering());
    Click(112 + 120, 84 + 120);
    ASSERT_NE(diary.CloseUpPicture(), nullptr);
    EXPECT_EQ(diary.CloseUpPictureKind(), 2);
    ASSERT_NE(diary.Blocker(), nullptr);
    // The point lies inside the book, on the right page, so without the blocker the click would
    // reach the diary itself.
    Click(600, 400);
    EXPECT_EQ(diary.CloseUpPicture(), nullptr);
    EXPECT_EQ(diary.Blocker(), nullptr);
    EXPECT_NE(mDiary->mParent, nullptr) << "the blocker took the click";

    // A path with a scene file beside it is a scene, whatever its letters.
    diary.ShowCloseUp(page.GetObjectAt(300, 100));
    EXPECT_NE(diary.CloseUpScene(), nullptr);
    EXPECT_EQ(diary.CloseUpPicture(), nullptr);
    diary.HideCloseUp();
    diary.ShowCloseUp("locations\\!Diary\\pics\\missing.jpg");
    EXPECT_EQ(diary.Blocker(), nullptr) << "a picture that cannot be had opens nothing";
    EXPECT_EQ(diary.CloseUpScene(), nullptr);

    // Outside the book's children: the diary closes.
    Click(20, 20);
    EXPECT_EQ(mDiary->mParent, nullptr);
}

TEST_F(DiaryTest, OpenedPagesAndAnimationStatesGoThroughTheProfile)
{
    Diary& diary = Make();
    Receive("p2");
    Receive("_story.journal");
    Receive("nowhere");
    diary.DiaryPages()[1]->SetAnimationTime("wave", 0.5f);
    // A time of 0 is a state like any other and must be saved, which is why two are expected
    // below.
    diary.DiaryPages()[1]->SetAnimationTime("still", 0.0f);
    diary.Save();
    const auto& records = Game().DiaryPages;
    // "nowhere" has no page in the layout, yet it keeps its record and its place in the order.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id.str(), "p2");
    ASSERT_EQ(records[0].Animas.size(), 2u);
    EXPECT_EQ(records[0].Animas[0].time, 0.5f);
    EXPECT_TRUE(records[1].Animas.empty());
    EXPECT_EQ(records[2].id.str(), "nowhere");

    // The first diary has to be gone before the second is built, so that what the second one knows
    // can come from the profile alone.
    mDiary.reset();
    Diary& again = Make();
    EXPECT_EQ(Opened(), (std::vector<std::string>{"p2", "_story.journal", "nowhere"}));
    ASSERT_EQ(again.DiaryPages()[1]->States().size(), 2u);
    Show();
    // Placing the page applies its states: "wave" plays from 0.5 s.
    nstd::string path = "wave";
    Ovek::SGxNode* node = again.DiaryPages()[1]->Scene()->findNode(path);
    ASSERT_NE(node, nullptr);
    Ovek::SGxFindVisitorT<Ovek::SGxAnimaControl> finder;
    node->accept(finder);
    ASSERT_NE(finder.result(), nullptr);
    EXPECT_FLOAT_EQ(finder.result()->control()->time(), 0.5f);
}

TEST_F(DiaryTest, AllPagesRequestOpensEveryPageAtTheNextShowing)
{
    Diary& diary = Make();
    Receive("p3");
    diary.RequestAllPages();
    // The request is merely noted here; the list grows when the diary is shown.
    EXPECT_EQ(Opened().size(), 1u);
    Show();
    // The list now follows the layout, diary pages before story pages, so p3 stands third although
    // it was received first.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5", "_story.journal", "_story.lantern"}));
    EXPECT_EQ(Spread(), "p5|-");
}

TEST_F(DiaryTest, AlbumPagesHoldAsManyPhotosAsSlotsUntilTheFirstMissingNumber)
{
    const tesk::vector<Fendle::TRect<int>> slots{{-160, -145, 120, 90}, {40, -145, 120, 90}};
    tesk::vector<PagePtr> pages = BuildAlbumPages(tesk::vfs::Path("album/thumbs"),
                                                  tesk::vfs::Path("photos"), slots, nullptr);
    // Photo 5 exists but lies behind the missing 4, so three photos fill two slots and then one.
    ASSERT_EQ(pages.size(), 2u) << "photos 1 to 3: a full page and one of one";
    auto* second = dynamic_cast<PhotoAlbumPage*>(pages[1].get());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->Thumbs().size(), 1u);
    EXPECT_EQ(second->Thumbs()[0].photoPath.Text().str(), "photos\\photo_3.png");
    // A click in a slot (frame relative to the page's top-left) gives its photo; beside it " ".
    second->Place(Fendle::TRect<int>(0, 0, 400, 600), 0, nullptr);
    // The frame's middle is 200, 300, so the first slot covers 40..159 by 155..244 and holds 100,
    // 200. The path names the photo folder, not the thumbnail folder.
    EXPECT_EQ(second->GetObjectAt(200 - 100, 300 - 100).str(), "photos\\photo_3.png");
    // The middle of the page is in neither slot. An album page answers a miss with a blank, where
    // an ordinary page gives an empty string.
    EXPECT_EQ(second->GetObjectAt(200, 300).str(), " ");
}

TEST_F(DiaryTest, AHalfTurnedSheetIsDrawnAsALiftedQuadTowardTheSpine)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    Diary& diary = Make();
    for (const char* page : {"p1", "p2", "p3"})
        Receive(page);
    Show();
    ASSERT_EQ(diary.CurrentSpread(), 1);
    diary.OnCommand("Prev");
    // Sheet 1 (p2 on its right side) turns right: at 0.45 s of 0.6 it stands at +0.5.
    Step(0.45f);
    const DiarySheet& sheet = *diary.Sheets()[1];
    ASSERT_FLOAT_EQ(sheet.Position(), 0.5f);
    auto picture = frame.Draw(1024, 768, 0xFF000000u, [&](Fendle::Graphics& graphics) { manager.DrawScreen(graphics); });
    goldentest::ExpectGolden(*picture, "diary_half_turned");
    // Spine at x 512; the turning p2 (green) reaches 512 + 400 * cos(45 deg) = 794.8, its outer
    // edge raised by 80 * sin(45 deg) = 56.6; beyond it the paper of the right half lies open.
    TVector2<float> quad[4];
    sheet.TurnQuad(0.5f, quad);
    EXPECT_NEAR(quad[3].x, 794.8f, 0.1f);
    EXPECT_NEAR(quad[3].y, 84.0f - 56.6f, 0.1f);
    auto at = [&](int x, int y) { return goldentest::RgbAt(*picture, x, y); };
    // The green picture fills 50..350 of the page's 400 pixels. Narrowed by cos(45 deg) that is
    // about x 547 to 759, so 700 falls on green and 780 on the paper before the edge at 794.8.
    EXPECT_EQ(at(700, 384), 0x1EA01Eu) << "the green page inside the quad";
    EXPECT_EQ(at(780, 384), 0xF0E6C8u) << "the turning page's paper beside its picture";
    EXPECT_EQ(at(850, 384), 0x000000u) << "nothing lies open on the right beyond the quad";
    EXPECT_EQ(at(300, 384), 0xC81E1Eu) << "under the lifted sheet: p1 (red) on the left";
}

} // namespace
