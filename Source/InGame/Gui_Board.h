// Gui_Board: the heads-up display of the in-game screen: the play's buttons from the layout
// "guis/game_gui/game_gui.xml", the charging hint and skip-puzzle buttons, the slide away
// and back that actions ask for, the in-game menu's pause, and the overlay scenes drawn
// above the buttons.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "Events/GameEventRecords.h"
#include "Gui/GuiParents.h"
#include "Gui/Pauseable.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

class FillingButton;
class Game_Board;
class GuiNodeButton;
class HelpWidget;
class SG_Widget;
struct LocationLoadProgress;
namespace Ovek {
class SGxVecGroup;
}

class Gui_Board : public Ovek::SGxWidget<Fendle::Widget>,
                  public Pauseable,
                  public Ovek::Subscriber<GameEvent_ChangeDifficulty>,
                  public Ovek::Subscriber<GameEvent_ShowHUD>,
                  public Ovek::Subscriber<GameEvent_ShowSGxObj>,
                  public Gui_ButtonParent,
                  public Gui_MenuParent {
public:
    static constexpr const char* kLayout = "guis/game_gui/game_gui.xml";
    // How far the buttons travel when the display slides away.
    static constexpr int kSlideDistance = 150;
    // A show or hide period of 0 or less completes on the next update.
    static constexpr float kShortestPeriod = 0.0001f;
    // The strategy guide of the collector's edition ("sg").
    static constexpr const char* kGuideLayout = "!ce/CEGuideWidget.gui.xml";

    // The full-screen input catcher while the display is hidden: invisible, takes every click.
    class BigDummy : public Fendle::Widget {
    public:
        void Draw(Fendle::Graphics& graphics) override;
    };

    Gui_Board(Game_Board* owner, const nstd::string& locationName, int locationIndex, LocationLoadProgress* progress);
    ~Gui_Board() override;

    // Reads the layout's buttons; a missing file leaves the display without any.
    void LoadButtons();

    void OnButton(const nstd::string& id) override;
    void OnMenuAnswer(const nstd::string& answer) override;

    void OnEvent(GameEvent_ChangeDifficulty& payload) override { OnChangeDifficulty(payload); }
    void OnEvent(GameEvent_ShowHUD& payload) override { OnShowHUD(payload); }
    void OnEvent(GameEvent_ShowSGxObj& payload) override { OnShowSGxObj(payload); }
    void OnChangeDifficulty(const GameEvent_ChangeDifficulty& payload);
    void OnShowHUD(const GameEvent_ShowHUD& payload);
    void OnShowSGxObj(const GameEvent_ShowSGxObj& payload);

    // The hint button charges at the find-list rate on a find-list level, else at rate 1.
    void SetISpyLevel(bool ispy);
    // Offers the help, hint and skip buttons as the location's current level needs and
    // hands the skip charge from the puzzle level left to the one entered.
    void UpdateForLevel();
    // Opens (pausing the play) or closes (resuming it) the in-game menu.
    void ShowGameMenu(bool open);
    // The photo button shows or leaves its need-photo state.
    void SetPhotoNeeded(bool needed);
    // "HintPercent" and "GUIButtons" of the location's record.
    void Save(const nstd::string& locationName);

    // The location board saves the shown flag and the hidden timer; it restores the flag
    // through GameEvent_ShowHUD and the timer here.
    bool IsShown() const { return mShown; }
    float HiddenTimer() const { return mHiddenTimer; }
    void SetHiddenTimer(float seconds) { mHiddenTimer = seconds; }
    // Whether a screen point lies on the display: where it takes the mouse itself, or on a
    // shown button.
    bool IsPointOnHud(int x, int y);

    void UpdateF(float hundredths) override;
    void DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics) override;
    void MouseUp(int x, int y, int button, int count) override;
    using Fendle::Widget::MouseUp;
    bool IsPointVisible(int x, int y) override;

    FillingButton* GetHintButton() const { return mHintButton.get(); }
    FillingButton* GetSkipButton() const { return mSkipButton.get(); }
    HelpWidget* GetHelpScreen() const { return mHelp.get(); }
    const tesk::vector<boost::intrusive_ptr<GuiNodeButton>>& Buttons() const { return mButtons; }
    GuiNodeButton* FindButton(const nstd::string& id) const;
    bool IsTransitionRunning() const { return mTransitionRunning; }
    int Offset() const { return mOffset; }
    float MaxHidingTime() const { return mMaxHidingTime; }
    float HintFillTime() const { return mHintFillTime; }
    float IspyHintRate() const { return mIspyHintRate; }
    Ovek::SGxNode* OverlayScene() const { return mOverlayScene.get(); }
    Fendle::Widget* InputCatcher() { return &mBigDummy; }

private:
    // The current profile's difficulty.
    static int Difficulty();
    // Drops whatever the player carries.
    static void DropCarried();
    // The application's strategy-guide host (collector's edition only; else null).
    static SG_Widget* StrategyGuide();
    void ComputeHintTimes(int difficulty);
    float SkipFillTime(int difficulty) const;
    void StepTransition(float dt);
    void CloseHidingPanels();

    float mHintFillTime = 0.0f;
    float mIspyHintRate = 1.0f;
    nstd::string mLastPuzzleLevel;
    Ovek::SGxNodePtr mOverlayScene;
    float mOverlayTime = 0.0f;
    int mOffset = 0;
    bool mShown = true;
    bool mTransitionRunning = false;
    float mTransitionTimer = 0.0f;
    float mTransitionPeriod = 1.0f;
    float mHiddenTimer = 0.0f;
    float mMaxHidingTime = 60.0f;
    boost::intrusive_ptr<FillingButton> mHintButton;
    boost::intrusive_ptr<FillingButton> mSkipButton;
    boost::intrusive_ptr<HelpWidget> mHelp;
    tesk::vector<boost::intrusive_ptr<GuiNodeButton>> mButtons;
    Game_Board* mOwner;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mOverlayGroup;
    int mLocationIndex;
    nstd::string mLocationName;
    BigDummy mBigDummy;
};
