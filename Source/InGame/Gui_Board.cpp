// The heads-up display: layout, commands, charges, sliding away and back, the menu's pause,
// overlay scenes and saved state.
#include "InGame/Gui_Board.h"

#include <algorithm>

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameHost.h"
#include "Events/MouseClickEvent.h"
#include "Events/Screen.h"
#include "Gui/FillingButton.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/HudButtons.h"
#include "Gui/LayoutPath.h"
#include "Gui/SG_Widget.h"
#include "InGame/Game_Board.h"
#include "InGame/HelpWidget.h"
#include "InGame/Zadvizhka.h"
#include "Profile/LocationRecord.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"
#include "Settings/Settings.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Generator.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/AppProps.h"

namespace {

constexpr uint32_t kReadFlags = 20;

// The buttons of the in-game layout: the ids OnButton handles and the kinds of button it makes.
constexpr tesk::Words kButtonIds{"button id",
                                 "menu, help, hint, skip_puzzle, photo, diary, photo_album, task_list, flash_light, sg"};
constexpr tesk::Words kButtonTypes{"button type", "photo, flash_light, diary, filling_button"};

// Without an AppProps instance the property reads as false, the same as a key that is absent.
bool PropertyIsTrue(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props && props->GetBool(key, false);
}

float PropertyFloat(const char* key, float fallback)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props ? props->GetFloat(key, fallback) : fallback;
}

// Hiding goes out as an event naming the button's id, so this code needs no pointer to the button
// and works the same when the layout has no such button.
void HideButton(const char* id, bool hide)
{
    GameEvent_HideGUIButton record;
    record.id = id;
    record.hide = hide;
    Ovek::Generator<GameEvent_HideGUIButton>::Raise(record);
}

} // namespace

void Gui_Board::BigDummy::Draw(Fendle::Graphics& graphics)
{
    // ExchangeColor hands back the colour in use, which is put back after the fill so that later
    // drawing with the same graphics keeps its colour.
    const Ovek::Color previous = graphics.ExchangeColor(Ovek::Color(0, 0, 0, 0));
    graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
    graphics.SetColor(previous);
}

// The order matters here: LoadButtons creates the hint button, ComputeHintTimes fills in
// mHintFillTime, and only then can the button be given its fill time and saved charge. A location
// without a record starts with a full hint, 100 percent.
Gui_Board::Gui_Board(Game_Board* owner, const nstd::string& locationName, int locationIndex,
                     LocationLoadProgress* /*progress*/)
    : mOwner(owner), mOverlayGroup(new Ovek::SGxVecGroup), mLocationIndex(locationIndex), mLocationName(locationName)
{
    // Held by value: the widget tree's pointers must never delete it.
    intrusive_ptr_add_ref(&mBigDummy);
    Resize(0, 0, kScreenWidth, kScreenHeight);
    Ovek::Generator<GameEvent_ChangeDifficulty>::Instance().Subscribe(this, 0);
    Ovek::Generator<GameEvent_ShowHUD>::Instance().Subscribe(this, 0);
    Ovek::Generator<GameEvent_ShowSGxObj>::Instance().Subscribe(this, 0);
    mMaxHidingTime = PropertyFloat("GUI_MaxHidingTime", 60.0f);
    LoadButtons();
    ComputeHintTimes(Difficulty());
    const LocationState* record = LocationRecord(locationName);
    if (mHintButton) {
        mHintButton->SetFillTime(mHintFillTime);
        mHintButton->SetPercent(record ? float(record->HintPercent) : 100.0f);
        mHintButton->UpdateFillAnimation();
    }
    // The saved flags carry no ids and are matched to the buttons by position. If the counts
    // differ, for example 8 flags saved and 9 buttons in the layout, none is applied and the
    // buttons stay as the layout loaded them.
    if (record && record->GUIButtons.size() == mButtons.size()) {
        for (size_t i = 0; i < mButtons.size(); ++i)
            mButtons[i]->SetHidden(record->GUIButtons[i] != 0);
    }
}

// The input catcher is a member but sits in the manager's widget list, not in this widget's, so it
// must be taken out there before its memory goes away with this object.
Gui_Board::~Gui_Board()
{
    Ovek::Subscriber<GameEvent_ChangeDifficulty>::UnsubscribeAll();
    Ovek::Subscriber<GameEvent_ShowHUD>::UnsubscribeAll();
    Ovek::Subscriber<GameEvent_ShowSGxObj>::UnsubscribeAll();
    if (mBigDummy.mManager)
        mBigDummy.mManager->RemoveWidget(&mBigDummy);
    for (const auto& button : mButtons)
        RemoveWidget(button.get());
    RemoveAllWidgets(false, false);
}

int Gui_Board::Difficulty()
{
    const ProfileManager* profiles = GetProfileManager();
    return profiles ? profiles->GetCurrentProfile().gameState.Difficulty : 0;
}

void Gui_Board::DropCarried()
{
    GameEvent_SetDeselect record;
    record.delay = 0.0f;
    Ovek::Generator<GameEvent_SetDeselect>::Raise(record);
}

// The find-list rate is a ratio of the two times: with an ordinary time of 60 and a find-list time
// of 30 it is 60 / 30 = 2. This only stores the values; the caller must hand them to the hint
// button.
void Gui_Board::ComputeHintTimes(int difficulty)
{
    mHintFillTime = Settings::ForLocation(gSettings.HintFillUpTime, gSettings.HintTimeStep, difficulty, mLocationIndex);
    const float ispyTime =
        Settings::ForLocation(gSettings.HintFillUpTimeISPY, gSettings.HintTimeStepISPY, difficulty, mLocationIndex);
    // A find-list time of 0 would charge at once; it keeps the ordinary rate instead.
    mIspyHintRate = ispyTime > 0.0f ? mHintFillTime / ispyTime : 1.0f;
}

float Gui_Board::SkipFillTime(int difficulty) const
{
    return Settings::ForLocation(gSettings.SkipPuzzleFillUpTime, gSettings.SkipPuzzleTimeStep, difficulty,
                                 mLocationIndex);
}

// Makes one button for each usable Button element and keeps it twice: in mButtons, for lookup,
// sliding and saving, and as a child widget. The hint and skip buttons are also held by their own
// pointers, so code that uses those must allow for a layout that lacks them.
void Gui_Board::LoadButtons()
{
    const tesk::vfs::Path path(kLayout);
    std::shared_ptr<std::istream> stream = OpenContentTelling(path, kReadFlags, "in-game layout");
    if (!stream)
        return;
    LayoutNames names;
    VFS::LoaderXml archive(*stream, path);
    const bool collectors = PropertyIsTrue("CollectorsEdition") && !PropertyIsTrue("Survey");
    const bool buttons = archive.enterSection("Buttons");
    // Reported only when the archive has not already told of an error, so that one broken file
    // does not give two messages.
    if (!buttons && !archive.Told())
        ReportContentErrorIn(path.Text(), "the in-game layout has no Buttons element");
    if (buttons) {
        while (archive.enterNextSection()) {
            if (archive.isTag("Button")) {
                nstd::string id, type;
                VFS::ReadWordAttr(archive, "id", kButtonIds, id);
                VFS::ReadWordAttr(archive, "type", kButtonTypes, type);
                boost::intrusive_ptr<GuiNodeButton> button;
                // An element whose id comes back empty makes no button; it falls through to the
                // branch below that passes over its children.
                if (id.empty()) {
                } else if (type == kButtonTypes("photo")) {
                    button = new PhotoButton(this);
                } else if (type == kButtonTypes("flash_light")) {
                    button = new FlashLight(this);
                } else if (type == kButtonTypes("diary")) {
                    button = new DiaryButton(this);
                } else if (type == kButtonTypes("filling_button")) {
                    // Only the hint and the skip-puzzle buttons charge; another id is a
                    // content error and is left out.
                    if (id == kButtonIds("hint") || id == kButtonIds("skip_puzzle")) {
                        // The same object goes into mHintButton or mSkipButton and, through
                        // button, into mButtons. A second element with the same id would take over
                        // the pointer, while the earlier button stays in the list.
                        boost::intrusive_ptr<FillingButton> filling(new FillingButton(this));
                        (id == kButtonIds("hint") ? mHintButton : mSkipButton) = filling;
                        button = filling;
                    } else if (kButtonIds.Has(std::string_view(id.c_str(), id.size()))) {
                        // An id that is none of the layout's has been told as such.
                        ReportContentError("Gui_Board: no filling button has the id " + id);
                    }
                } else if (id == kButtonIds("sg")) {
                    // Outside the collector's edition, or in a survey build, the guide button is
                    // left out of mButtons altogether, which also changes the number of flags that
                    // Save writes.
                    if (collectors)
                        button = new GuiNodeButton(this);
                } else {
                    button = new GuiNodeButton(this);
                }
                if (button) {
                    button->Load(archive);
                    button->AnnounceClicks = true;
                    // The layout's order becomes the order of mButtons, and the saved hidden flags
                    // rely on it.
                    mButtons.push_back(button);
                    AddWidget(button.get());
                } else {
                    // A button left out (another edition's, or one told above): not read.
                    archive.PassOverChildren(nullptr);
                }
            }
            archive.leaveSection();
        }
    }
    archive.leaveSection();
    names.Resolve();
}

// Returns the first button with this id, or null. The pointer is borrowed: mButtons keeps the
// ownership.
GuiNodeButton* Gui_Board::FindButton(const nstd::string& id) const
{
    for (const auto& button : mButtons)
        if (button->GetId() == id)
            return button.get();
    return nullptr;
}

void Gui_Board::OnButton(const nstd::string& id)
{
    if (id == kButtonIds("menu")) {
        ShowGameMenu(true);
    } else if (id == kButtonIds("help")) {
        DropCarried();
        const nstd::string helpObject = mOwner ? mOwner->CurrentLevelHelpObject() : nstd::string();
        // A level that names no help object opens no help screen, though the carried item has been
        // dropped by then.
        if (helpObject.empty())
            return;
        mHelp = new HelpWidget(tesk::vfs::Path(helpObject + ".xml"), this);
        if (!HasWidget(mHelp.get()))
            AddWidget(mHelp.get());
    } else if (id == kButtonIds("hint")) {
        if (mOwner)
            mOwner->UseHint();
    } else if (id == kButtonIds("skip_puzzle")) {
        // The charge is emptied only when the owner reports that the puzzle was skipped; a refused
        // skip keeps it.
        if (mOwner && mOwner->SkipPuzzle() && mSkipButton)
            mSkipButton->SetPercent(0.0f);
    } else if (id == kButtonIds("photo")) {
        DropCarried();
        if (mOwner)
            mOwner->TakePhoto();
    } else if (id == kButtonIds("diary")) {
        if (mOwner)
            mOwner->ShowDiary(1);
    } else if (id == kButtonIds("photo_album")) {
        DropCarried();
    } else if (id == kButtonIds("task_list")) {
        DropCarried();
        if (mOwner)
            mOwner->ShowTaskList();
    } else if (id == kButtonIds("flash_light")) {
        DropCarried();
        if (mOwner)
            mOwner->SwitchFlashLight();
    } else if (id == kButtonIds("sg")) {
        SG_Widget* guide = StrategyGuide();
        // The guide belongs to the application and is one shared widget, so it is left alone when
        // it is already open here or attached to a manager elsewhere.
        if (guide == nullptr || HasWidget(guide) || guide->mManager != nullptr)
            return;
        DropCarried();
        guide->Load(tesk::vfs::Path(kGuideLayout), this);
        AddWidget(guide);
    }
}

SG_Widget* Gui_Board::StrategyGuide()
{
    GameHost* app = GetGameHost();
    return app != nullptr ? app->StrategyGuide() : nullptr;
}

// Takes the answers of the in-game menu, the strategy guide and the help screen alike. Both exits
// are started before ShowGameMenu(false) resumes the play and closes the menu.
void Gui_Board::OnMenuAnswer(const nstd::string& answer)
{
    if (answer == "back") {
        ShowGameMenu(false);
    } else if (answer == "reset_location") {
        if (mOwner)
            mOwner->StartExit(Game_Board::kExitRestart);
        ShowGameMenu(false);
    } else if (answer == "main_menu") {
        if (mOwner)
            mOwner->StartExit(Game_Board::kExitMainMenu);
        ShowGameMenu(false);
        if (mOwner) {
            mOwner->ShowDiary(2);
            mOwner->FinishPhoto();
        }
    } else if (answer == SG_Widget::kCloseId) {
        if (SG_Widget* guide = StrategyGuide(); guide != nullptr && HasWidget(guide))
            RemoveWidget(guide);
    } else if (answer == "help_ok") {
        if (mHelp && HasWidget(mHelp.get()))
            RemoveWidget(mHelp.get());
        // Dropping the reference lets the help screen go; OnButton builds a new one each time help
        // is asked for.
        mHelp.reset();
    }
}

// Only the speed changes and the fill time stays. With a rate of 2 the button is told to run at 2
// on a find-list level and at 1 elsewhere.
void Gui_Board::SetISpyLevel(bool ispy)
{
    if (mHintButton)
        mHintButton->SetSpeed(ispy ? mIspyHintRate : 1.0f);
}

void Gui_Board::SetPhotoNeeded(bool needed)
{
    GameEvent_Button record;
    record.id = "photo";
    record.state = needed ? "need" : "no_need";
    Ovek::Generator<GameEvent_Button>::Raise(record);
}

// Works by comparing the current level with mLastPuzzleLevel, the puzzle whose charge the skip
// button now holds. It does nothing until the owner has a current level.
void Gui_Board::UpdateForLevel()
{
    if (!mOwner || !mOwner->HasCurrentLevel())
        return;
    const nstd::string current = mOwner->CurrentLevelName();
    // The old charge must be stored before the button is refilled below. Going from puzzle A at 40
    // percent to puzzle B stores 40 for A and then loads B's own value. Clearing the name keeps a
    // later call from storing it again for A.
    if (!mLastPuzzleLevel.empty() && !(mLastPuzzleLevel == current) && mSkipButton) {
        mOwner->StorePuzzleFill(mLastPuzzleLevel, mSkipButton->GetPercent());
        mLastPuzzleLevel = nstd::string();
    }
    if (mOwner->IsCurrentLevelPuzzle()) {
        HideButton("help", false);
        HideButton("hint", true);
        HideButton("skip_puzzle", false);
        if (mSkipButton) {
            mSkipButton->SetFillTime(SkipFillTime(Difficulty()));
            // The stored charge is clamped, so a value such as 120 enters the button as 100.
            mSkipButton->SetPercent(std::clamp(mOwner->CurrentLevelPuzzleFill(), 0.0f, 100.0f));
            mSkipButton->UpdateFillAnimation();
            mLastPuzzleLevel = current;
        }
    } else {
        HideButton("help", true);
        HideButton("hint", false);
        HideButton("skip_puzzle", true);
    }
}

// Uses the difficulty carried by the event, not the one read from the profile. Fill times change
// while the charge already gathered is not set here.
void Gui_Board::OnChangeDifficulty(const GameEvent_ChangeDifficulty& payload)
{
    const int difficulty = payload.difficulty;
    if (mOwner)
        mOwner->SetTipTimes(
            Settings::ForLocation(gSettings.FirstTipTime, gSettings.TipTimeStep, difficulty, mLocationIndex),
            Settings::ForLocation(gSettings.TipTime, gSettings.TipTimeStep, difficulty, mLocationIndex));
    if (mHintButton) {
        ComputeHintTimes(difficulty);
        mHintButton->SetFillTime(mHintFillTime);
        mHintButton->UpdateFillAnimation();
        // The find-list rate depends on the difficulty too, so it is sent again on a find-list
        // level. On other levels the speed does not depend on it and is left as it is.
        if (mOwner && mOwner->IsCurrentLevelIspy())
            mHintButton->SetSpeed(mIspyHintRate);
    }
    if (mSkipButton) {
        mSkipButton->SetFillTime(SkipFillTime(difficulty));
        mSkipButton->UpdateFillAnimation();
    }
}

void Gui_Board::ShowGameMenu(bool open)
{
    if (!mManager)
        return;
    if (open) {
        // Pausing is done once: opening the menu again while paused sends no second pause event,
        // yet still asks the owner to open the menu.
        if (!IsPaused()) {
            DropCarried();
            SetPaused(true);
            if (mHintButton)
                mHintButton->SetPaused(true);
            if (mSkipButton)
                mSkipButton->SetPaused(true);
            if (mOwner)
                mOwner->PausePlay(true);
            Ovek::Generator<GameEvent_OnPause>::Raise(GameEvent_OnPause{0, true});
        }
        if (mOwner)
            mOwner->OpenGameMenu(this);
        return;
    }
    // Undoes the pause made on opening, and only if there was one, so the pause and resume events
    // stay in pairs. The owner is asked to close the menu in either case.
    if (IsPaused()) {
        if (mOwner)
            mOwner->PausePlay(false);
        if (mHintButton)
            mHintButton->SetPaused(false);
        if (mSkipButton)
            mSkipButton->SetPaused(false);
        SetPaused(false);
        Ovek::Generator<GameEvent_OnPause>::Raise(GameEvent_OnPause{0, false});
    }
    if (mOwner)
        mOwner->CloseGameMenu();
}

void Gui_Board::OnShowHUD(const GameEvent_ShowHUD& payload)
{
    // A request that arrives during a slide is dropped, not queued, and so is one for the state
    // already held. StepTransition can therefore count on mShown keeping its direction until the
    // slide ends.
    if (mTransitionRunning || payload.show == mShown)
        return;
    // The flag changes at the start of the slide, so IsShown tells where the display is heading,
    // not whether the buttons have arrived. The belt is frozen at once when hiding, but released
    // only at the end of showing.
    mShown = payload.show;
    if (!mShown) {
        if (mOwner)
            mOwner->FreezeBelt(true);
        mHiddenTimer = 0.0f;
    }
    // The period is a divisor in StepTransition, so it must stay above zero.
    mTransitionPeriod = payload.period > 0.0f ? payload.period : kShortestPeriod;
    mTransitionTimer = 0.0f;
    mOffset = 0;
    mTransitionRunning = true;
}

void Gui_Board::OnShowSGxObj(const GameEvent_ShowSGxObj& payload)
{
    // The scene shown before is dropped first, so a request that fails further down leaves no
    // overlay at all.
    mOverlayScene.reset();
    mOverlayTime = 0.0f;
    const nstd::string folder = mOwner ? mOwner->LocationFolder() : nstd::string();
    tesk::vfs::Path path;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(folder), payload.path + ".xml", path))
        return;
    Ovek::SGxNodePtr scene = LoadSceneTelling(path, "shown scene");
    if (!scene)
        return;
    Ovek::SGxFindVisitorT<Ovek::SGxUserProps> finder;
    scene->accept(finder);
    // The scene itself says how long it is shown, through its Anima.PlayTime property. Without
    // that property, or with a time of 0 or less, it is not shown, since nothing else would set
    // its end.
    const float playTime = finder.result() ? finder.result()->properties().GetFloat("Anima.PlayTime", 0.0f) : 0.0f;
    if (playTime <= 0.0f)
        return;
    // Its texts are ids of the location's strings.
    if (StringTable* strings = mOwner ? mOwner->LocationStrings() : nullptr) {
        SGxTextSTVisitor texts(strings, "ShowSGxObj");
        scene->accept(texts);
    }
    mOverlayScene = scene;
    mOverlayTime = playTime;
}

void Gui_Board::CloseHidingPanels()
{
    if (!mOwner)
        return;
    mOwner->ShowDiary(2);
    mOwner->FinishPhoto();
}

void Gui_Board::UpdateF(float hundredths)
{
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    // The argument is in hundredths of a second and the timers here are in seconds: 50 becomes
    // 0.5.
    const float dt = hundredths * 0.01f;
    // Done before the pause check, so the panels are closed on a hidden display even while the
    // game is paused. The timers, the overlay and the slide below stand still during a pause.
    if (!mShown)
        CloseHidingPanels();
    if (IsPaused())
        return;
    if (!mShown) {
        mBigDummy.Resize(0, 0, kScreenWidth, kScreenHeight);
        // Checked on each update, not just when hiding starts, so the catcher is put back if it
        // has left the manager while the display is hidden.
        if (mManager && !mManager->HasWidget(&mBigDummy))
            mManager->AddWidget(&mBigDummy);
        CloseHidingPanels();
    }
    if (mOverlayScene) {
        mOverlayTime = std::max(mOverlayTime - dt, 0.0f);
        // The comparison with 0 is exact on purpose: std::max above has already turned any
        // negative rest into 0.
        if (mOverlayTime == 0.0f)
            mOverlayScene.reset();
    }
    if (!mShown) {
        mHiddenTimer += dt;
        // A display left hidden too long brings itself back by raising the same event that others
        // use. The timer is zeroed first, so if OnShowHUD drops the request during a slide, the
        // next one comes after another full wait.
        if (mHiddenTimer >= mMaxHidingTime) {
            mHiddenTimer = 0.0f;
            GameEvent_ShowHUD show;
            show.show = true;
            show.delay = 0.0f;
            show.period = 1.0f;
            Ovek::Generator<GameEvent_ShowHUD>::Raise(show);
        }
    }
    if (mTransitionRunning)
        StepTransition(dt);
}

// Moves the buttons by the difference between this update's offset and the last one, so no home
// positions are stored. The whole-pixel differences add up to exactly kSlideDistance, which is why
// a full hide followed by a full show brings each button back to its place.
void Gui_Board::StepTransition(float dt)
{
    mTransitionTimer += dt;
    const float f = std::clamp(mTransitionTimer / mTransitionPeriod, 0.0f, 1.0f);
    const int offset = static_cast<int>(f * float(kSlideDistance));
    // Positive steps lead away from the middle and negative ones lead back. Halfway through a
    // slide the offset is 75; if it was 60 before, hiding gives a step of 15 and showing gives
    // -15.
    const int step = mShown ? mOffset - offset : offset - mOffset;
    mOffset = offset;
    if (step != 0) {
        for (const auto& button : mButtons) {
            // The button's centre decides the side: the upper half leaves upwards, the lower half
            // downwards. Hiding moves buttons away from the middle, so they are found in the same
            // half when they return.
            const bool upper = button->mY + button->mHeight / 2 < mHeight / 2;
            button->Move(button->mX, button->mY + (upper ? -step : step));
        }
        if (mOwner)
            mOwner->MoveHudNeighbours(step);
    }
    if (mTransitionTimer >= mTransitionPeriod) {
        mTransitionRunning = false;
        mTransitionTimer = 0.0f;
        mOffset = 0;
        // The catcher stays in the manager through the whole slide back and is removed only here,
        // so the buttons cannot be clicked through it while they are still moving.
        if (mShown) {
            if (mBigDummy.mManager)
                mBigDummy.mManager->RemoveWidget(&mBigDummy);
            if (mOwner)
                mOwner->FreezeBelt(false);
        }
    }
}

void Gui_Board::DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics)
{
    // Drawing goes through copies of the graphics, each with its own translation added, so moving
    // to one button's origin does not shift the next one.
    Fendle::Graphics own(graphics);
    own.SetTranslation(mX, mY);
    SG_Widget* guide = StrategyGuide();
    const bool covered = (mHelp && HasWidget(mHelp.get())) || (guide != nullptr && HasWidget(guide));
    // An open guide or help screen lies over everything of the display, the find list's
    // labels too: the list is drawn first, under them.
    if (covered && mOwner)
        mOwner->DrawFindList(own);
    Ovek::SGxWidget<Fendle::Widget>::DrawAll(flags, graphics);
    // Transitions are drawn in a pass of their own after the widgets, so one button's transition
    // is not covered by a neighbour drawn later.
    for (const auto& button : mButtons) {
        Fendle::Graphics buttonGraphics(own);
        buttonGraphics.SetTranslation(button->mX, button->mY);
        button->DrawTransition(buttonGraphics);
    }
    if (!covered && mOwner)
        mOwner->DrawFindList(own);
    // Hint scenes are allowed only in running play with neither the guide nor the help screen
    // open. The owner is still called when they are not, and is told so by the flag.
    const bool hintsAllowed = !IsPaused() && mOwner && mOwner->IsPlayActive() && !covered;
    if (mOwner)
        mOwner->AddHintScenes(*mOverlayGroup, hintsAllowed, mShown);
    if (mOverlayScene)
        mOverlayGroup->addChild(mOverlayScene.get());
    if (mOwner)
        mOwner->AddBeltOverlayScenes(*mOverlayGroup);
    if (!mOverlayGroup->children().empty())
        drawScene(own, mOverlayGroup.get());
    // The group is filled anew on each draw and must be emptied here, or the scenes would pile up
    // frame after frame. The running overlay survives because mOverlayScene holds its own
    // reference.
    mOverlayGroup->clear();
}

// The point does not matter: the display takes the mouse everywhere while it is paused, sliding,
// hidden or showing an overlay scene, and otherwise nowhere outside its child widgets.
bool Gui_Board::IsPointVisible(int, int)
{
    return IsPaused() || mTransitionRunning || !mShown || mOverlayScene;
}

bool Gui_Board::IsPointOnHud(int x, int y)
{
    if (!mVisible)
        return false;
    // Coordinates are brought down in two steps, from screen to display here and from display to
    // button below, because a button's position is relative to the display while its own
    // visibility test expects a point relative to the button.
    const int localX = x - mX, localY = y - mY;
    if (IsPointVisible(localX, localY))
        return true;
    for (const auto& button : mButtons)
        if (button->mVisible && !button->IsHidden() && button->Contains(localX, localY) &&
            button->IsPointVisible(localX - button->mX, localY - button->mY))
            return true;
    return false;
}

void Gui_Board::MouseUp(int x, int y, int button, int count)
{
    AnnounceMouseClick(false, x, y, button, count);
}

// The counterpart of the constructor's restore: one flag per button in mButtons order, 1 for
// hidden. The charge loses its fraction, so 99.9 is saved as 99. Without a hint button the record
// keeps the percent it had.
void Gui_Board::Save(const nstd::string& locationName)
{
    LocationState* record = LocationRecord(locationName);
    if (!record)
        return;
    if (mHintButton)
        record->HintPercent = static_cast<unsigned>(mHintButton->GetPercent());
    record->GUIButtons.clear();
    for (const auto& button : mButtons)
        record->GUIButtons.push_back(button->IsHidden() ? 1 : 0);
}
