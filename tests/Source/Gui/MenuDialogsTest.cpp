// The sample game's options, in-game menu, video gallery and strategy guide.
#include "MenuTestSupport.h"

#include "Gui/ChooseDifficulty.h"
#include "Gui/GuiGameMenu.h"
#include "Gui/SliderButton.h"
#include "Gui/GuiMenu.h"
#include "Gui/GuiVideoChoose.h"
#include "Gui/MainScreen.h"
#include "Gui/SG_Widget.h"
#include "sqwrap/EngineScriptApi.h"
#include "sqwrap/VM.h"
#include "tesk/sound/SoundSystem.h"

namespace {

class MenuDialogsTest : public menutest::MenuTest {};

TEST_F(MenuDialogsTest, OptionsShowTheLiveVolumesApplyMovesAndSaveOnlyChanges)
{
    // The player as last saved: a volume left at 53 (read back as a float it lies a little
    // below 0.53), the screen mode as the window stands.
    ChooseProfile(nstd::string("Ann"));
    GetProfileManager()->GetCurrentProfileForWrite().options.MusicVolume = 53;
    GetProfileManager()->GetCurrentProfileForWrite().gameState.Difficulty = 1;
    SetFullScreen(app->Windowed() == 0);
    SetAspectCorrected(app->AspectCorrection());
    SaveProfiles();
    const std::string profile = DataFolder() + "0/Profile.xml";
    std::filesystem::remove(profile);
    tesk::sound::MusicMasterVolume = GetMusicVolume();
    tesk::sound::EffectsMasterVolume = 1.5f;  // shown clamped

    // The main menu is built as the game shows it, the options over it.
    boost::intrusive_ptr<MainScreen> menu(new MainScreen);
    manager.AddWidget(menu.get());
    RunFrames(1);
    boost::intrusive_ptr<GuiMenu> options(new GuiMenu(&owner));
    manager.AddWidget(options.get());
    auto* music = dynamic_cast<SliderButton*>(options->FindButton("slider_m"));
    auto* sound = dynamic_cast<SliderButton*>(options->FindButton("slider_s"));
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(music->GetValue(), 0.53f);
    EXPECT_FLOAT_EQ(sound->GetValue(), 1.0f);
    EXPECT_TRUE(music->mDisabled) << "no sound device in tests";

    // Nothing changed (the difficulty confirmed as it stands): "back" answers and writes no
    // profile.
    tesk::sound::EffectsMasterVolume = 1.0f;
    options->OnButton("difficulty");
    auto* difficulty = dynamic_cast<ChooseDifficulty*>(options->Child());
    ASSERT_NE(difficulty, nullptr);
    difficulty->OnButton("choose_difficulty_ok");
    EXPECT_EQ(options->Child(), nullptr);
    Click(512, 548);  // "back"
    EXPECT_EQ(owner.said.back(), "answer back");
    EXPECT_FALSE(std::filesystem::exists(profile)) << "nothing changed, nothing written";
    EXPECT_EQ(GetProfileManager()->GetCurrentProfile().options.MusicVolume, 53);

    // A move is heard at once and kept by "back"; the cursor box swaps the cursor set.
    options->OnSliderMove("slider_m", 0.25f);
    EXPECT_FLOAT_EQ(tesk::sound::MusicMasterVolume.load(), 0.25f);
    app->SetCursorSet(false);
    options->OnCheckBox("check_box_CC", true);
    EXPECT_EQ(app->CursorSet(), 1);
    options->OnButton("back");
    const std::string saved = ReadWholeFile(profile);
    EXPECT_NE(saved.find("<MusicVolume>25</MusicVolume>"), std::string::npos) << saved;
    EXPECT_TRUE(GetCustomCursors());
}

TEST_F(MenuDialogsTest, GameMenuQuestionsReachTheOwnerOnlyWhenConfirmed)
{
    boost::intrusive_ptr<GuiGameMenu> menu(new GuiGameMenu(&owner));
    manager.AddWidget(menu.get());
    menu->OnButton("reset location");
    ASSERT_NE(menu->Child(), nullptr);
    menu->OnMenuAnswer("restart_location_cancel");
    EXPECT_EQ(menu->Child(), nullptr);
    EXPECT_TRUE(owner.said.empty()) << "a cancelled question only closes";
    menu->OnButton("reset location");
    menu->OnMenuAnswer("restart_location_ok");
    menu->OnButton("main_menu");
    menu->OnMenuAnswer("main_menu_ok");
    menu->OnButton("continue_game");
    menu->OnButton("options");
    ASSERT_NE(dynamic_cast<GuiMenu*>(menu->Child()), nullptr);
    menu->OnMenuAnswer("back");
    EXPECT_EQ(menu->Child(), nullptr);
    EXPECT_EQ(owner.said, (std::vector<std::string>{"answer reset_location", "answer main_menu", "answer back"}));
}

class GalleryTest : public menutest::MenuTest {
protected:
    boost::intrusive_ptr<GuiVideoChoose> OpenGallery(int videos)
    {
        ChooseProfile(nstd::string("Ann"));
        auto& played = GetProfileManager()->GetCurrentProfileForWrite().gameState.PlayedParallaxes;
        for (int i = 0; i < videos; ++i)
            played.push_back(nstd::string(i == 0 ? "PX_intro" : ("PX_" + std::to_string(i)).c_str()));
        boost::intrusive_ptr<GuiVideoChoose> gallery(new GuiVideoChoose(&owner));
        gallery->Load(tesk::vfs::Path("guis/videomenu/videomenu.xml"), GuiVideoChoose::kButtonIds);
        manager.AddWidget(gallery.get());
        return gallery;
    }
    static int Shown(const tesk::vector<boost::intrusive_ptr<GuiVideoButton>>& set)
    {
        int shown = 0;
        for (const auto& button : set)
            shown += button->mVisible && !button->mDisabled ? 1 : 0;
        return shown;
    }
};

TEST_F(GalleryTest, NoVideoSeenShowsNothingAndTurnsNoPage)
{
    boost::intrusive_ptr<GuiVideoChoose> gallery = OpenGallery(0);
    ASSERT_EQ(gallery->FirstSet().size(), 4u);
    EXPECT_EQ(gallery->PageCount(), 0u);
    EXPECT_EQ(Shown(gallery->FirstSet()), 0);
    gallery->OnButton("video_next");
    gallery->OnButton("video_prev");
    EXPECT_FALSE(gallery->IsSliding());
    EXPECT_EQ(gallery->CurrentPage(), 0u);
}

// The page buttons are clicked where the player clicks them: each is usable only while there
// is a page to turn to.
TEST_F(GalleryTest, PagesSlideAndIgnoreClicksWhileSliding)
{
    boost::intrusive_ptr<GuiVideoChoose> gallery = OpenGallery(9);
    EXPECT_EQ(gallery->PageCount(), 3u);
    EXPECT_EQ(Shown(gallery->FirstSet()), 4);
    const GuiNodeButton* previous = gallery->FindButton(nstd::string("video_prev"));
    const GuiNodeButton* next = gallery->FindButton(nstd::string("video_next"));
    ASSERT_TRUE(previous && next);
    auto clickPrevious = [&] { Click(previous->mX + previous->mWidth / 2, previous->mY + previous->mHeight / 2); };
    auto clickNext = [&] { Click(next->mX + next->mWidth / 2, next->mY + next->mHeight / 2); };
    EXPECT_TRUE(previous->mDisabled) << "no page before the first";
    EXPECT_FALSE(next->mDisabled);
    const int baseX = gallery->FirstSet()[0]->mX;
    clickPrevious();
    EXPECT_FALSE(gallery->IsSliding());

    clickNext();
    EXPECT_TRUE(gallery->IsSliding());
    EXPECT_FALSE(previous->mDisabled) << "the first page is behind";
    Click(512, 640);  // "video_back"
    EXPECT_TRUE(owner.said.empty()) << "clicks during the slide are dropped";
    RunFrames(9);  // halfway: the eased step has moved the page by half the width
    EXPECT_NEAR(gallery->FirstSet()[0]->mX, baseX - 512, 1);
    EXPECT_NEAR(gallery->SecondSet()[0]->mX, baseX + 512, 1);
    RunFrames(10);
    EXPECT_FALSE(gallery->IsSliding());
    clickNext();
    RunFrames(19);
    EXPECT_EQ(gallery->CurrentPage(), 2u);
    EXPECT_EQ(Shown(gallery->SecondSet()), 1) << "the third page holds the ninth video alone";
    EXPECT_EQ(gallery->SecondSet()[0]->GetId(), nstd::string("PX_8"));
    EXPECT_TRUE(next->mDisabled) << "no page after the last";
    clickNext();
    EXPECT_FALSE(gallery->IsSliding());
    clickPrevious();
    EXPECT_TRUE(gallery->IsSliding());
    RunFrames(19);
    EXPECT_EQ(gallery->CurrentPage(), 1u);
    EXPECT_FALSE(next->mDisabled);
    Click(512, 640);
    EXPECT_EQ(owner.said, std::vector<std::string>{"answer video_back"});
}

// The guide's host on the sample's scripted pages: the saved page is asked for, turning
// pages is remembered, and "sg_close" keeps it in the profile.
TEST_F(MenuDialogsTest, GuideOpensAtTheSavedPageAndKeepsTheTurnedOne)
{
    RegisterEngineScriptApi(*Sqwrap::GetScriptVM());
    ChooseProfile(nstd::string("Ann"));
    GetProfileManager()->GetCurrentProfileForWrite().gameState.GuideListNum = 1;
    boost::intrusive_ptr<SG_Widget> guide(new SG_Widget(tesk::vfs::Path()));
    ASSERT_TRUE(guide->Load(tesk::vfs::Path("!ce/CEExtrasWidget.gui.xml"), &owner));
    manager.AddWidget(guide.get());
    boost::intrusive_ptr<Fendle::Widget> page = guide->State().pageWidget;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(guide->State().pageNumber, 1);
    ASSERT_NE(guide->CloseButton(), nullptr);
    EXPECT_EQ(guide->CloseButton()->mY, page->mY);
    EXPECT_EQ(guide->CloseButton()->mX + guide->CloseButton()->mWidth, page->mX + page->mWidth);

    // The page view turns to the third page and tells the host.
    page->Command("turn 5", page.get());
    EXPECT_EQ(guide->State().pageNumber, 2);
    guide->Command("Unrelated:3", page.get());
    EXPECT_EQ(guide->State().pageNumber, 2);
    guide->OnButton("sg_close");
    EXPECT_EQ(owner.said.back(), "answer sg_close");
    EXPECT_NE(ReadWholeFile(DataFolder() + "0/Profile.xml").find("<GuideListNum>2</GuideListNum>"), std::string::npos);

    // Loading again replaces the page widget.
    ASSERT_TRUE(guide->Load(tesk::vfs::Path("!ce/CEGuideWidget.gui.xml"), &owner));
    EXPECT_FALSE(guide->HasWidget(page.get()));
    EXPECT_FALSE(guide->Load(tesk::vfs::Path("!ce/missing.gui.xml"), &owner));
    manager.RemoveWidget(guide.get());
    guide.reset();
    page.reset();  // the script objects go before their machine
    Sqwrap::DeleteScriptVM();
}

} // namespace
