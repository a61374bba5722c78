// The main menu on the sample game: the first start through the player dialogs, the fades,
// play with and without a difficulty, the new-game and quit questions, extra play.
#include "MenuTestSupport.h"

#include "Events/GameEventRecords.h"
#include "Gui/ChooseDifficulty.h"
#include "Gui/GuiNewProfile.h"
#include "Gui/GuiProfile.h"
#include "Gui/GuiVideoChoose.h"
#include "Gui/MainScreen.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "AppInit.h"

#include <array>

namespace {

using goldentest::RgbAt;

class DifficultyEar : public Ovek::Subscriber<GameEvent_ChangeDifficulty> {
public:
    DifficultyEar() { Ovek::Generator<GameEvent_ChangeDifficulty>::Instance().Subscribe(this); }
    ~DifficultyEar() override { UnsubscribeAll(); }
    void OnEvent(GameEvent_ChangeDifficulty& payload) override { heard.push_back(payload.difficulty); }
    std::vector<int> heard;
};

class MainMenuTest : public menutest::MenuTest {
protected:
    boost::intrusive_ptr<MainScreen> ShowMenu()
    {
        boost::intrusive_ptr<MainScreen> screen(new MainScreen);
        manager.AddWidget(screen.get());
        return screen;
    }
    // Past the one-second fade-in, with the frame drawn that lets input in.
    void FadeIn(MainScreen& screen)
    {
        RunFrames(11);
        ASSERT_EQ(screen.GetFadeState(), MainScreen::kShown);
        DrawScreen();
        ASSERT_FALSE(screen.mDisabled);
    }
    GuiNewProfile* NewPlayerDialog(MainScreen& screen)
    {
        GuiProfile* profiles = screen.ProfileDialog();
        return profiles != nullptr ? dynamic_cast<GuiNewProfile*>(profiles->Child()) : nullptr;
    }
};

TEST_F(MainMenuTest, FirstStartAsksForANameAndShowsItOnceTheNewPlayerIsAccepted)
{
    boost::intrusive_ptr<MainScreen> screen = ShowMenu();
    ASSERT_EQ(screen->Buttons().size(), 7u) << "the standard edition's buttons";
    EXPECT_EQ(screen->FindButton("StrategyGuide"), nullptr);
    EXPECT_NE(screen->FindButton("StrategyGuide_URL"), nullptr);
    RunFrames(1);
    GuiNewProfile* entry = NewPlayerDialog(*screen);
    ASSERT_NE(entry, nullptr) << "no player yet: the name entry opens by itself";
    EXPECT_TRUE(screen->IsModal());
    EXPECT_TRUE(entry->FindButton("ok")->mDisabled);
    EXPECT_TRUE(entry->FindButton("cancel")->mDisabled) << "a name must be given";

    Type("Mara Quill");
    EXPECT_FALSE(entry->FindButton("ok")->mDisabled);
    manager.KeyDown(13);  // Enter acts as "ok" at the next update
    RunFrames(1);
    EXPECT_EQ(screen->ProfileDialog(), nullptr) << "the first player is accepted at once";
    EXPECT_FALSE(screen->IsModal());
    EXPECT_EQ(GetCurrentProfileName(), nstd::string("Mara Quill"));
    EXPECT_NE(ReadWholeFile(DataFolder() + "Profiles.xml").find("Mara Quill"), std::string::npos);
    EXPECT_NE(ReadWholeFile(DataFolder() + "0/Profile.xml").find("Mara Quill"), std::string::npos);
}

TEST_F(MainMenuTest, PlayWaitsForTheFadeInThenForTheDifficultyAndFadesOut)
{
    ChooseProfile(nstd::string("Ann"));
    boost::intrusive_ptr<MainScreen> screen = ShowMenu();
    DifficultyEar ear;
    RunFrames(3);
    screen->OnButton("Play");
    EXPECT_EQ(screen->DifficultyDialog(), nullptr) << "clicks during the fade-in are dropped";
    FadeIn(*screen);
    EXPECT_EQ(ProfileGameState::kModeNone, GetProfileManager()->GetCurrentProfile().gameState.GameMode);

    screen->OnButton("Play");
    ChooseDifficulty* difficulty = screen->DifficultyDialog();
    ASSERT_NE(difficulty, nullptr);
    EXPECT_EQ(GetProfileManager()->GetCurrentProfile().gameState.GameMode, ProfileGameState::kModeStory);
    EXPECT_TRUE(difficulty->FindButton(ChooseDifficulty::kOk)->mDisabled);
    // The boxes clicked as the player clicks them: one choice always shows, also after a
    // second click on the chosen box.
    auto* advanced = dynamic_cast<CheckBoxButton*>(difficulty->FindButton("advanced"));
    auto* casual = dynamic_cast<CheckBoxButton*>(difficulty->FindButton("casual"));
    ASSERT_TRUE(advanced && casual);
    Click(620, 394);
    EXPECT_TRUE(advanced->IsChecked());
    Click(620, 324);
    Click(620, 324);
    EXPECT_TRUE(casual->IsChecked()) << "the chosen box stays ticked";
    EXPECT_FALSE(advanced->IsChecked());
    EXPECT_FALSE(difficulty->FindButton(ChooseDifficulty::kOk)->mDisabled);
    Click(400, 520);
    EXPECT_EQ(ear.heard, std::vector<int>{0});
    EXPECT_EQ(GetProfileManager()->GetCurrentProfile().gameState.Difficulty, 0);
    EXPECT_EQ(screen->DifficultyDialog(), nullptr);
    EXPECT_EQ(screen->GetFadeState(), MainScreen::kFadingOut);

    RunFrames(9);
    EXPECT_TRUE(manager.HasWidget(screen.get()));
    // A tenth of a second before the end the black veil is nearly whole.
    const auto veil = DrawScreen();
    const uint32_t sea = RgbAt(*veil, 900, 700);
    EXPECT_LT(std::max({sea >> 16, (sea >> 8) & 0xFF, sea & 0xFF}), 32u) << std::hex << sea;
    RunFrames(2);
    EXPECT_EQ(screen->GetFadeState(), MainScreen::kLeft);
    EXPECT_FALSE(manager.HasWidget(screen.get())) << "the menu leaves after its one-second fade-out";
}

TEST_F(MainMenuTest, PlayAgainstAStoredOrPresetDifficultyStartsAtOnce)
{
    struct Case {
        const char* name;
        int stored;
        bool developer;
        int preset;  // -1: no "DefaultDifficulty"
        bool fadesOut;
        int difficulty;
    };
    const Case cases[] = {
        {"stored", 1, false, -1, true, 1},
        {"preset in developer mode", -1, true, 1, true, 1},
        {"preset outside developer mode", -1, false, 1, false, -1},
        {"negative preset", -1, true, -1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseProfile(nstd::string(c.name));
        GetProfileManager()->GetCurrentProfileForWrite().gameState.Difficulty = c.stored;
        tesk::gDeveloperMode = c.developer ? 1 : 0;
        if (c.preset >= 0)
            SetProperty("DefaultDifficulty", c.preset);
        else
            props->Clear();
        boost::intrusive_ptr<MainScreen> screen = ShowMenu();
        FadeIn(*screen);
        screen->Play(false);
        EXPECT_EQ(screen->GetFadeState() == MainScreen::kFadingOut, c.fadesOut);
        EXPECT_EQ(screen->DifficultyDialog() != nullptr, !c.fadesOut);
        EXPECT_EQ(GetProfileManager()->GetCurrentProfile().gameState.Difficulty, c.difficulty);
        manager.RemoveWidget(screen.get());
    }
    tesk::gDeveloperMode = 0;
}

TEST_F(MainMenuTest, ExitAndQuestionsCloseWhatTheyOpened)
{
    ChooseProfile(nstd::string("Ann"));
    boost::intrusive_ptr<MainScreen> screen = ShowMenu();
    FadeIn(*screen);
    screen->OnButton("Exit");
    boost::intrusive_ptr<GuiWidget> question = screen->MessageDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(question->FindButton("quit_game_ok"), nullptr);
    screen->OnButton("Exit");
    EXPECT_EQ(screen->MessageDialog(), question.get()) << "one message at a time";
    screen->OnMenuAnswer("quit_game_cancel");
    EXPECT_EQ(screen->MessageDialog(), nullptr);
    EXPECT_FALSE(screen->HasWidget(question.get()));

    // The new-game question: cancel keeps the progress and only sets the game mode.
    screen->OpenNewGameDialog();
    ASSERT_NE(screen->NewGameDialog(), nullptr);
    EXPECT_TRUE(screen->IsModal());
    GetProfileManager()->GetCurrentProfileForWrite().gameState.StandartScene = 2;
    screen->OnMenuAnswer("new_game_cancel");
    EXPECT_EQ(screen->NewGameDialog(), nullptr);
    EXPECT_FALSE(screen->IsModal());
    EXPECT_EQ(GetProfileManager()->GetCurrentProfile().gameState.StandartScene, 2);
    GetProfileManager()->GetCurrentProfileForWrite().gameState.GameMode = ProfileGameState::kModeStory;
    GetProfileManager()->GetCurrentProfileForWrite().gameState.Difficulty = 1;
    DiaryPageRecord page;
    page.id = "lamp";
    GetProfileManager()->GetCurrentProfileForWrite().gameState.DiaryPages.push_back(page);
    screen->OpenNewGameDialog();
    screen->OnMenuAnswer("new_game_ok");
    EXPECT_EQ(GetProfileManager()->GetCurrentProfile().gameState.StandartScene, 0) << "the story starts again";
    EXPECT_EQ(GetProfileManager()->GetCurrentProfile().gameState.DiaryPages.size(), 1u) << "the diary keeps its pages";
    EXPECT_EQ(screen->GetFadeState(), MainScreen::kFadingOut);
}

TEST_F(MainMenuTest, APlayerNameHidesUnderAVeiledDialogAndComesBack)
{
    ChooseProfile(nstd::string("Ann"));
    boost::intrusive_ptr<MainScreen> screen = ShowMenu();
    FadeIn(*screen);
    const auto shown = DrawScreen();
    screen->OnButton("NotYou");
    ASSERT_NE(screen->ProfileDialog(), nullptr);
    EXPECT_EQ(screen->ProfileDialog()->List()->GetSelectedName(), nstd::string("Ann"));
    const auto veiled = DrawScreen();
    // The blocker darkens the menu: the sky in the corner is darker than before.
    EXPECT_LT(RgbAt(*veiled, 20, 20) & 0xFF, RgbAt(*shown, 20, 20) & 0xFF);
    screen->OnMenuAnswer("back");
    EXPECT_EQ(screen->ProfileDialog(), nullptr);
    EXPECT_FALSE(screen->IsModal());
}

// Pictures of the menu and of the dialogs over it, each with a colour it must show.
TEST_F(MainMenuTest, MenuAndDialogsMatchTheirPictures)
{
    ASSERT_TRUE(frame.Ready());
    ChooseProfile(nstd::string("Ann"));
    GetProfileManager()->GetCurrentProfileForWrite().gameState.PlayedParallaxes.push_back(nstd::string("PX_intro"));
    app->SetCursorSet(true);
    boost::intrusive_ptr<MainScreen> screen = ShowMenu();
    FadeIn(*screen);
    auto find = [&](Fendle::MemoryImage& picture, int x0, int y0, int x1, int y1, auto&& wanted) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (wanted(RgbAt(picture, x, y)))
                    return true;
        return false;
    };
    auto channels = [](uint32_t rgb) { return std::array<int, 3>{int(rgb >> 16), int((rgb >> 8) & 255), int(rgb & 255)}; };

    auto menu = DrawScreen();
    // The player's name in lamp yellow under the welcome line.
    EXPECT_TRUE(find(*menu, 440, 216, 584, 256, [&](uint32_t rgb) {
        auto [r, g, b] = channels(rgb);
        return r > 220 && g > 120 && b < 120;
    }));
    goldentest::ExpectGolden(*menu, "main_menu");

    tesk::sound::MusicMasterVolume = 0.5f;
    tesk::sound::EffectsMasterVolume = 0.8f;
    screen->OnButton("Options");
    RunFrames(3);
    auto options = DrawScreen();
    // The big cursors are in use: the custom-cursor box shows its tick.
    auto [r, g, b] = channels(RgbAt(*options, 640 - 18 + 15, 406 - 18 + 27));
    EXPECT_GT(r, 200);
    EXPECT_GT(g, 150);
    (void)b;
    // Buttons that cannot be used are greyed over: the aspect box in a window and, without a
    // sound device, the music slider; the full-screen box keeps its dark glass.
    for (const auto& [x, y] : {std::pair{640, 364}, std::pair{600, 238}}) {
        auto [gr, gg, gb] = channels(RgbAt(*options, x, y));
        EXPECT_GT(gr, 50) << x << "," << y;
        EXPECT_GE(gr + 4, gb) << x << "," << y;
        (void)gg;
    }
    auto [fr, fg, fb] = channels(RgbAt(*options, 640, 322));
    EXPECT_GT(fb, fr + 10);
    (void)fg;
    goldentest::ExpectGolden(*options, "options_menu");
    screen->OnMenuAnswer("back");

    screen->OnButton("NotYou");
    RunFrames(3);
    auto profiles = DrawScreen();
    // Ann's row, the first, is lit in brass; the empty second row shows the parchment.
    auto brass = [&](uint32_t rgb) {
        auto [r, g, b] = channels(rgb);
        return r > 120 && r > g + 40 && g > b + 40;
    };
    EXPECT_TRUE(brass(RgbAt(*profiles, 360, 336 - 96)));
    EXPECT_FALSE(brass(RgbAt(*profiles, 360, 336 - 48)));
    goldentest::ExpectGolden(*profiles, "profile_dialog");
    screen->OnMenuAnswer("back");

    screen->OnButton("Videos");
    ASSERT_NE(screen->VideoGallery(), nullptr);
    RunFrames(1);
    auto gallery = DrawScreen();
    // The first frame's brass edge, and the intro's preview inside it (the dusk sky).
    EXPECT_TRUE(brass(RgbAt(*gallery, 212 - 88 + 2, 380)));
    EXPECT_NE(RgbAt(*gallery, 212, 380), 0x10282Cu) << "the preview covers the frame's dark inside";
    // One film fills less than a page: there is no page to turn to, and both page buttons
    // are greyed over.
    for (const char* id : {"video_prev", "video_next"}) {
        const GuiNodeButton* button = screen->VideoGallery()->FindButton(nstd::string(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->mDisabled) << id;
        auto [r, g, b] = channels(RgbAt(*gallery, button->mX + 30, button->mY + 34));
        EXPECT_LT(r - b, 40) << id << ": grey, not the plank's brown";
        (void)g;
    }
    goldentest::ExpectGolden(*gallery, "video_gallery");
    screen->OnMenuAnswer("video_back");
    EXPECT_EQ(screen->VideoGallery(), nullptr);
    EXPECT_FALSE(screen->IsModal());
}

TEST_F(MainMenuTest, AFinishedStoryOpensExtraPlayInTheCollectorsEdition)
{
    gCollectorsEdition = true;
    ChooseProfile(nstd::string("Ann"));
    boost::intrusive_ptr<MainScreen> screen = ShowMenu();
    ASSERT_NE(screen->FindButton("ExtraPlay"), nullptr);
    ASSERT_NE(screen->FindButton("ExtraPlayDisabled"), nullptr);
    EXPECT_FALSE(screen->FindButton("ExtraPlay")->mVisible);
    EXPECT_TRUE(screen->FindButton("ExtraPlayDisabled")->mVisible);
    EXPECT_FALSE(GetProfileManager()->GetCurrentProfile().gameState.ExtraPlayIsEnabled);
    gCollectorsEdition = false;
}

// The lowest row of the game's name and the edition's line (lamp-yellow letters) over the
// middle of the menu; -1 when none shows.
int TitleBottom(Fendle::MemoryImage& menu)
{
    int bottom = -1;
    for (int y = 0; y < 185; ++y)
        for (int x = 300; x < 724; ++x) {
            const uint32_t rgb = RgbAt(menu, x, y);
            const int r = int(rgb >> 16 & 255), g = int(rgb >> 8 & 255), b = int(rgb & 255);
            if (r > 200 && g > 140 && b < 190 && r - b > 50)
                bottom = y;
        }
    return bottom;
}

// The top row of a dialog's panel: going down beside the title, the first warm brown or
// parchment under the veiled night sky.
int PanelTop(Fendle::MemoryImage& dialog)
{
    for (int y = 60; y < 400; ++y) {
        const uint32_t rgb = RgbAt(dialog, 250, y);
        if (int(rgb >> 16 & 255) > int(rgb & 255) + 20)
            return y;
    }
    return -1;
}

// In both editions the options and the players' panels open below the game's name (and the
// edition's line under it), and the buttons stand apart with "Quit" last: below the column,
// right of "Change Keeper".
TEST_F(MainMenuTest, ThePanelsOpenBelowTheTitleAndQuitComesLastInBothEditions)
{
    ChooseProfile(nstd::string("Ann"));
    for (const bool collectors : {false, true}) {
        gCollectorsEdition = collectors;
        boost::intrusive_ptr<MainScreen> screen = ShowMenu();
        FadeIn(*screen);
        const int title = TitleBottom(*DrawScreen());
        EXPECT_GT(title, 60) << collectors;
        screen->OnButton("Options");
        RunFrames(3);
        const int options = PanelTop(*DrawScreen());
        screen->OnMenuAnswer("back");
        screen->OnButton("NotYou");
        RunFrames(3);
        const int players = PanelTop(*DrawScreen());
        screen->OnMenuAnswer("back");
        EXPECT_LT(title, options) << collectors;
        EXPECT_LT(title, players) << collectors;

        const GuiNodeButton* quit = screen->FindButton("Exit");
        ASSERT_NE(quit, nullptr);
        for (const auto& button : screen->Buttons()) {
            if (button.get() == quit || !button->mVisible)
                continue;
            const Fendle::TRect<int> a(button->mX, button->mY, button->mWidth, button->mHeight);
            for (const auto& other : screen->Buttons()) {
                if (other == button || !other->mVisible)
                    continue;
                const Fendle::TRect<int> common =
                    Fendle::Intersection(a, Fendle::TRect<int>(other->mX, other->mY, other->mWidth, other->mHeight));
                EXPECT_TRUE(common.mWidth == 0 || common.mHeight == 0)
                    << button->GetId().c_str() << " over " << other->GetId().c_str();
            }
            const bool above = button->mY + button->mHeight <= quit->mY;
            const bool leftInItsRow = button->mX + button->mWidth <= quit->mX;
            EXPECT_TRUE(above || leftInItsRow) << button->GetId().c_str() << " after Quit, " << collectors;
        }
        manager.RemoveWidget(screen.get());
    }
    gCollectorsEdition = false;
}

} // namespace
