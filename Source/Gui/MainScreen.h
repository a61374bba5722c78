// MainScreen: the main menu: background and title scenes, the player's name, the menu
// buttons of "./mainmenu/mainmenu.xml" and the front-end dialogs it opens over itself. It
// fades in from black when shown and out to black when play starts.
#pragma once

#include "Gui/GuiNodeButton.h"
#include "Gui/GuiParents.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxWidget.h"

class ChooseDifficulty;
class GuiMenu;
class GuiProfile;
class GuiVideoChoose;
class GuiWidget;

class MainScreen : public Ovek::SGxWidget<Fendle::Widget>, public Gui_ButtonParent, public Gui_MenuParent {
public:
    static constexpr const char* kLayout = "./mainmenu/mainmenu.xml";
    static constexpr const char* kNewGameQuestion = "guis/dialog_windows/new_game.xml";
    static constexpr const char* kQuitQuestion = "guis/dialog_windows/quit_game.xml";
    static constexpr const char* kExtraPlayDisabled = "guis/dialog_windows/extra_play_disabled.xml";
    static constexpr const char* kVideoMenu = "guis/videomenu/videomenu.xml";
    static constexpr const char* kExtrasLayout = "!ce/CEExtrasWidget.gui.xml";
    // The buttons of the main menu's layout that the screen handles, and of its questions (the
    // quit question's and the message that the extra play is locked).
    static constexpr tesk::Words kButtonIds{
        "button id",
        "Play, ExtraPlay, ExtraPlayDisabled, StrategyGuide, StrategyGuide_URL, Options, NotYou, Videos, Exit, PlayerName"};
    static constexpr tesk::Words kNewGameIds{"button id", "new_game_ok, new_game_cancel"};
    static constexpr tesk::Words kMessageIds{"button id", "quit_game_ok, quit_game_cancel"};
    // Both fades last this long.
    static constexpr float kFadePeriod = 1.0f;

    enum FadeState : int { kStart = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3, kLeft = 4 };

    // The full-screen veil under the dialogs: darkens the menu and catches its clicks.
    class BigDummy : public Fendle::Widget {
    public:
        BigDummy();
        void Draw(Fendle::Graphics& graphics) override;
    };

    MainScreen();
    ~MainScreen() override;

    void AddedToManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    void DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics) override;
    void OnButton(const nstd::string& id) override;
    void OnMenuAnswer(const nstd::string& answer) override;

    // Reads the layout; false when the menu cannot be used: the file is missing, does not
    // parse, or gives no "Play" button (each told once as a content error).
    bool LoadLayout(const tesk::vfs::Path& path);
    // The layout read at construction gave a menu that can start the game.
    bool IsUsable() const { return mUsable; }
    void SetFadeState(int state);
    void SetModal(bool on);
    void UpdatePlayerName(bool hidden);
    void RefreshButtons();
    void Play(bool extra);
    void OpenProfileDialog();
    void OpenChooseDifficulty();
    void OpenNewGameDialog();
    void OpenVideoMenu();
    void CloseDialogs();
    void CloseNewGameDialog(bool ok);

    int GetFadeState() const { return mFadeState; }
    float FadeValue() const { return mFadeValue; }
    GuiNodeButton* FindButton(const nstd::string& id) const;
    const tesk::vector<boost::intrusive_ptr<GuiNodeButton>>& Buttons() const { return mButtons; }
    GuiProfile* ProfileDialog() const { return mProfileDialog.get(); }
    ChooseDifficulty* DifficultyDialog() const { return mDifficultyDialog.get(); }
    GuiMenu* OptionsDialog() const { return mOptionsDialog.get(); }
    GuiWidget* NewGameDialog() const { return mNewGameDialog.get(); }
    GuiWidget* MessageDialog() const { return mMessageDialog.get(); }
    // Open while the player browses the videos; the menu music comes back after a video.
    GuiVideoChoose* VideoGallery() const { return mVideoGallery.get(); }
    bool IsModal() const { return HasWidget(&mBlocker); }

private:
    void RemoveChild(Fendle::Widget* widget);
    void OpenMessageDialog(const char* layout);
    void CloseMessageDialog();
    void CloseDifficultyDialog();
    void OpenStrategyGuide();
    void FadeStep(float seconds);
    // Until its fade-in is complete neither the screen nor anything on it takes the mouse.
    void TakeInput(bool on);
    void LeaveForPlay();

    int mFadeState = kStart;
    bool mStoryListFinished = false;
    bool mExtraListFinished = false;
    float mFadeValue = 1.0f;
    float mFadePeriod = kFadePeriod;
    BigDummy mBlocker;
    boost::intrusive_ptr<GuiNodeButton> mPlayerName;
    bool mUsable = false;
    tesk::vector<boost::intrusive_ptr<GuiNodeButton>> mButtons;
    Ovek::SGxNodePtr mBackground;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mSceneGroup;
    boost::intrusive_ptr<GuiProfile> mProfileDialog;
    boost::intrusive_ptr<ChooseDifficulty> mDifficultyDialog;
    boost::intrusive_ptr<GuiMenu> mOptionsDialog;
    boost::intrusive_ptr<GuiWidget> mNewGameDialog;
    boost::intrusive_ptr<GuiWidget> mMessageDialog;
    boost::intrusive_ptr<GuiVideoChoose> mVideoGallery;
};
