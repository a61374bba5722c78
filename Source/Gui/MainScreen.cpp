// The main menu: its layout, fades, buttons, dialogs and the start of play.
#include "Gui/MainScreen.h"

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameHost.h"
#include "Events/Screen.h"
#include "Gui/ChooseDifficulty.h"
#include "Gui/GuiMenu.h"
#include "Gui/GuiProfile.h"
#include "Gui/GuiVideoChoose.h"
#include "Gui/LayoutPath.h"
#include "tesk/core/NameKinds.h"
#include "Gui/MenuFlow.h"
#include "Gui/SG_Widget.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ModalFlags.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/AppProps.h"

namespace {

// The veil of the blocker under an open dialog.
constexpr int kBlockerAlpha = 190;
constexpr uint32_t kReadFlags = 20;
// Given both to the name reader and to LoadScene, so a name is recorded against the same folder it
// is loaded from.
constexpr const char* kSceneFolder = "mainmenu";
constexpr const char* kCommonStrings = "STR_COMMON";

bool PropertyIsTrue(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    // No properties object counts the same as a missing key: false.
    return props != nullptr && props->GetBool(key, false);
}

// The scene of a layout attribute, its texts translated; none when it does not load.
Ovek::SGxNodePtr LoadScene(const nstd::string& name)
{
    Ovek::SGxNodePtr scene;
    tesk::vfs::Path path;
    if (!LayoutFilePath(tesk::vfs::Path(kSceneFolder), name, ".xml", path))
        return scene;
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    scene = LoadLayoutScene(path);
    StringTable* table = resources != nullptr ? resources->GetStringTable(kCommonStrings) : nullptr;
    // Translation is optional: without a resource manager or the string table the scene is still
    // returned, with its texts as they were read.
    if (scene && table != nullptr) {
        SGxTextSTVisitor translate(table, kCommonStrings);
        scene->accept(translate);
    }
    return scene;
}

// Null when there is no profile manager; callers must check for it and then leave the request
// undone.
ProfileGameState* CurrentGameStateForWrite()
{
    ProfileManager* profiles = GetProfileManager();
    return profiles != nullptr ? &profiles->GetCurrentProfileForWrite().gameState : nullptr;
}

} // namespace

MainScreen::BigDummy::BigDummy()
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
}

void MainScreen::BigDummy::Draw(Fendle::Graphics& graphics)
{
    graphics.SetColor(Ovek::Color(0, 0, 0, kBlockerAlpha));
    graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
}

MainScreen::MainScreen() : mSceneGroup(new Ovek::SGxVecGroup)
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    // No input until the fade-in is complete.
    TakeInput(false);
    // The blocker is a member: the extra count keeps its removal from destroying it.
    intrusive_ptr_add_ref(&mBlocker);
    // A failed read does not stop the construction: the result is kept for IsUsable, and whatever
    // buttons were read before the failure are still added below.
    mUsable = LoadLayout(tesk::vfs::Path(kLayout));
    for (const auto& button : mButtons)
        AddWidget(button.get());
    // Needs mButtons filled, since it sets which of the two extra play buttons is shown.
    RefreshButtons();
}

MainScreen::~MainScreen()
{
    // The children are detached first, while the pointers released below still hold them and
    // before the member mBlocker is destroyed.
    RemoveAllWidgets(false, false);
    mVideoGallery.reset();
    mMessageDialog.reset();
    mNewGameDialog.reset();
    mOptionsDialog.reset();
    mDifficultyDialog.reset();
    mProfileDialog.reset();
    mButtons.clear();
    mPlayerName.reset();
    mBackground.reset();
    mSceneGroup.reset();
}

bool MainScreen::LoadLayout(const tesk::vfs::Path& path)
{
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, kReadFlags);
    if (!stream) {
        ReportContentErrorIn(path.c_str(), "the main menu's layout is missing");
        return false;
    }
    // Has to exist before the first name is read, as it gathers the names read on this thread for
    // the Resolve call below.
    LayoutNames names;
    VFS::LoaderXml archive(*stream, path);
    // A file that does not parse has been reported by the reader.
    if (archive.HasError())
        return false;
    const bool section = archive.enterSection("MainScreen");
    if (section) {
        nstd::string name;
        if (VFS::ReadNameAttr(archive, "Back", tesk::names::kScene, name, kSceneFolder)) {
            mBackground = LoadScene(name);
            if (mBackground)
                mSceneGroup->addChild(mBackground.get());
        }
        // Emptied so that the name of the attribute before is not carried into the next read.
        name = nstd::string();
        if (VFS::ReadNameAttr(archive, "GameName", tesk::names::kScene, name, kSceneFolder))
            if (Ovek::SGxNodePtr title = LoadScene(name))
                mSceneGroup->addChild(title.get());
        name = nstd::string();
        // The attribute is read before the edition is tested, so its name is recorded in either
        // edition, while the scene is loaded only in the collector's one.
        if (VFS::ReadNameAttr(archive, "CE_Title", tesk::names::kScene, name, kSceneFolder) && gCollectorsEdition)
            if (Ovek::SGxNodePtr title = LoadScene(name))
                mSceneGroup->addChild(title.get());
        const bool survey = PropertyIsTrue("Survey");
        for (;;) {
            const bool entered = archive.enterNextSection();
            nstd::string id;
            if (entered && archive.isTag("Button") && VFS::ReadWordAttr(archive, "id", kButtonIds, id)) {
                const bool ceOnly = id == kButtonIds("ExtraPlay") || id == kButtonIds("ExtraPlayDisabled") || id == kButtonIds("StrategyGuide");
                const bool standardOnly = id == kButtonIds("StrategyGuide_URL");
                // Buttons in neither group, such as "Play", are always wanted. Without the survey,
                // the collector's edition takes "ExtraPlay" and skips "StrategyGuide_URL", and the
                // standard one does the reverse. With the survey on, none of the four edition
                // buttons is loaded.
                const bool wanted = !(survey && (ceOnly || standardOnly)) && (!ceOnly || gCollectorsEdition) &&
                                    (!standardOnly || !gCollectorsEdition);
                if (wanted) {
                    boost::intrusive_ptr<GuiNodeButton> button(new GuiNodeButton(this));
                    button->Load(archive);
                    button->SetId(id);
                    mButtons.push_back(button);
                    // A second reference to a button that is also in mButtons, kept so that
                    // UpdatePlayerName can set its text without a search.
                    if (id == kButtonIds("PlayerName"))
                        mPlayerName = button;
                } else {
                    // Another edition's button: read in that edition.
                    archive.PassOverChildren(nullptr);
                }
            }
            // Called even on the round that entered nothing, so each enterNextSection has its
            // leaveSection; that is why the loop ends after this line and not before it.
            archive.leaveSection();
            if (!entered)
                break;
        }
    }
    archive.leaveSection();
    // Done before the checks below, so the names are looked up even when the layout turns out to
    // be unusable.
    names.Resolve();
    // A place read past (told by the reader) may have swallowed what is missing: one report.
    if (!section) {
        if (!archive.Told())
            ReportContentErrorIn(path.c_str(), "no \"MainScreen\" section: the main menu has nothing to show");
        return false;
    }
    if (FindButton(kButtonIds("Play")) == nullptr) {
        if (!archive.Told())
            ReportContentErrorIn(path.c_str(), "no \"Play\" button: the game cannot be started from the main menu");
        return false;
    }
    return true;
}

// Gives the first button with that id, or null. The pointer is borrowed: mButtons keeps the
// ownership.
GuiNodeButton* MainScreen::FindButton(const nstd::string& id) const
{
    for (const auto& button : mButtons)
        if (button->GetId() == id)
            return button.get();
    return nullptr;
}

void MainScreen::AddedToManager(Fendle::WidgetManager* manager)
{
    Ovek::SGxWidget<Fendle::Widget>::AddedToManager(manager);
    if (GameHost* app = GetGameHost())
        app->PlayMenuMusic(true);
    // The member starts at 1.0, equal to the period, which DrawAll takes for a finished fade.
    // Setting 0 here makes a draw that comes before the first update fully black and keeps the
    // input off.
    mFadeValue = 0.0f;
    UpdatePlayerName(false);
}

void MainScreen::UpdateF(float hundredths)
{
    // The fade-out may hand the screen over and release it: it lives to the end of this call.
    boost::intrusive_ptr<MainScreen> self(this);
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    FadeStep(hundredths * 0.01f);
    // After kLeft the screen has already been taken from its manager, so no further redraw is
    // asked for.
    if (mFadeState != kLeft)
        MarkDirtySelf();
}

// Moves the fade on by one update. kStart uses up a whole update without any progress, then the
// value climbs from 0 to the period or falls back to 0. With updates of 5 hundredths each step is
// 0.05, so a fade of 1.0 takes about 20 of them. kShown and kLeft change nothing.
void MainScreen::FadeStep(float seconds)
{
    switch (mFadeState) {
    case kStart:
        mFadeValue = 0.0f;
        mFadeState = kFadingIn;
        // The player must create or choose a profile first.
        if (GetCurrentProfileName() == ProfileManager::kDefaultProfileName)
            OpenProfileDialog();
        break;
    case kFadingIn:
        // The clamp ends exactly on mFadePeriod, which the exact comparison in DrawAll relies on.
        mFadeValue = std::clamp(mFadeValue + seconds, 0.0f, mFadePeriod);
        if (mFadeValue >= mFadePeriod)
            mFadeState = kShown;
        break;
    case kFadingOut:
        mFadeValue = std::clamp(mFadeValue - seconds, 0.0f, mFadePeriod);
        if (mFadeValue <= 0.0f) {
            // Set before the call, so the state already says the screen is gone while the host and
            // the next location are at work, and UpdateF sees it on return.
            mFadeState = kLeft;
            LeaveForPlay();
        }
        break;
    default:
        break;
    }
}

void MainScreen::Draw(Fendle::Graphics& graphics)
{
    drawScene(graphics, mSceneGroup.get());
}

// The veil goes on after the base class has drawn the screen and its children, so it covers the
// buttons and dialogs too. The first draw with the fade complete draws no veil and gives the input
// back instead.
void MainScreen::DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics)
{
    Ovek::SGxWidget<Fendle::Widget>::DrawAll(flags, graphics);
    if (mFadeValue != mFadePeriod) {
        // Opaque at 0 and clear at the period: a fade value of 0.25 with a period of 1.0 gives 255
        // - 63.75, cut to 191.
        const int alpha = int(255.0f - mFadeValue * 255.0f / mFadePeriod);
        // The colour is set on a copy, not on the caller's graphics.
        Fendle::Graphics veil(graphics);
        veil.SetColor(Ovek::Color(0, 0, 0, alpha));
        veil.FillRect(0, 0, kScreenWidth, kScreenHeight);
    } else if (mDisabled) {
        TakeInput(true);
    }
}

// The buttons are the screen's children and would take a press of their own while the screen
// is disabled: a press on the still dark screen (on the place of the cut-scene's skip object
// that was just clicked, say) would count once released after the fade-in. Taking the mouse
// from the whole screen leaves such a press to nothing.
void MainScreen::TakeInput(bool on)
{
    if (on)
        mFlagsRemove &= ~Fendle::kWidgetMouse;
    else
        mFlagsRemove |= Fendle::kWidgetMouse;
    // The disabled state doubles as the mark DrawAll looks at to see whether the input still has
    // to be given back.
    Fendle::Widget::SetDisabled(!on);
}

void MainScreen::SetFadeState(int state)
{
    mFadeState = state;
    // Leaving puts the blocker over the menu, so its buttons are covered while the screen darkens.
    // The fade value is not reset: the fade-out runs down from wherever it stands.
    if (state == kFadingOut)
        SetModal(true);
}

// Puts the blocker over the menu or takes it away, and hides or shows the player's name with it.
// Openers such as OpenProfileDialog call this before they add their dialog, so that the dialog
// comes after the blocker and not beneath it.
void MainScreen::SetModal(bool on)
{
    if (on) {
        UpdatePlayerName(true);
        // The blocker is a single member and may already be a child, for example when one dialog
        // leads to another; then it is only raised, not added twice.
        if (HasWidget(&mBlocker))
            BringToFront(&mBlocker);
        else
            AddWidget(&mBlocker);
    } else {
        UpdatePlayerName(false);
        if (HasWidget(&mBlocker))
            RemoveWidget(&mBlocker);
    }
}

void MainScreen::UpdatePlayerName(bool hidden)
{
    if (!mPlayerName)
        return;
    nstd::string text;
    if (!hidden) {
        text = GetCurrentProfileName();
        // The default profile stands for a player who has not chosen a name yet, so its name is
        // not shown.
        if (text == ProfileManager::kDefaultProfileName)
            text = nstd::string();
    }
    mPlayerName->SetText(text);
}

// Works out again what depends on the current profile, so it has to run after a change of profile
// or a reset of progress. Play uses the two finished flags stored here and does not ask again.
void MainScreen::RefreshButtons()
{
    mStoryListFinished = menuflow::IsGameListFinished(true);
    mExtraListFinished = menuflow::IsGameListFinished(false);
    bool enabled = false;
    if (ProfileManager* profiles = GetProfileManager()) {
        // The stored flag decides, not the story list alone: once set, nothing in this method
        // clears it. Without a profile manager the extra play counts as locked.
        enabled = profiles->GetCurrentProfile().gameState.ExtraPlayIsEnabled;
        // Written only when it changes: a menu shown again leaves the profile unchanged.
        if (!enabled && mStoryListFinished) {
            profiles->GetCurrentProfileForWrite().gameState.ExtraPlayIsEnabled = true;
            enabled = true;
        }
    }
    // The two buttons are opposites: when one is visible and enabled, the other is hidden and
    // disabled.
    for (const auto& button : mButtons) {
        if (button->GetId() == kButtonIds("ExtraPlay")) {
            button->SetDisabled(!enabled);
            button->SetVisible(enabled);
        } else if (button->GetId() == kButtonIds("ExtraPlayDisabled")) {
            button->SetDisabled(enabled);
            button->SetVisible(!enabled);
        }
    }
}

// Starts the story or the extra list, or first opens the question that stands in the way: a new
// game when the list is finished, then a difficulty when none is set. The fade-out starts only
// when neither is needed.
void MainScreen::Play(bool extra)
{
    ProfileGameState* state = CurrentGameStateForWrite();
    if (state == nullptr)
        return;
    // Written before any question is asked, because CloseNewGameDialog reads it to know which
    // progress to reset.
    state->GameMode = extra ? ProfileGameState::kModeExtra : ProfileGameState::kModeStory;
    if (extra ? mExtraListFinished : mStoryListFinished) {
        OpenNewGameDialog();
        return;
    }
    // -1 means that no difficulty has been chosen; any other value goes straight to the fade-out.
    if (state->Difficulty != -1) {
        SetFadeState(kFadingOut);
        return;
    }
    const tesk::AppProps* props = tesk::AppProps::Instance();
    const int* preset = props != nullptr ? props->GetIf<int>("DefaultDifficulty") : nullptr;
    // The preset counts only in developer mode and when it is 0 or more; otherwise the player is
    // asked.
    if (tesk::gDeveloperMode != 0 && preset != nullptr && *preset >= 0) {
        state->Difficulty = *preset;
        SetFadeState(kFadingOut);
        return;
    }
    OpenChooseDifficulty();
}

// The end of the fade-out: the screen leaves the manager and the application, and the
// chosen list starts. Nothing of the screen is used afterwards.
void MainScreen::LeaveForPlay()
{
    if (mManager != nullptr)
        mManager->RemoveWidget(this);
    GameHost* app = GetGameHost();
    if (app == nullptr)
        return;
    // The host lets go of the screen before the next location starts. The reference held in
    // UpdateF keeps the object alive until these calls have returned.
    app->RemoveMainScreen();
    menuflow::GoToNextLocation();
}

// Accepts null and widgets that are no longer children, so callers can pass a dialog pointer
// without checking it.
void MainScreen::RemoveChild(Fendle::Widget* widget)
{
    if (widget != nullptr && HasWidget(widget))
        RemoveWidget(widget);
}

void MainScreen::OpenProfileDialog()
{
    SetModal(true);
    // The old dialog leaves the screen before its pointer is overwritten, as the assignment may
    // release the last reference to it.
    RemoveChild(mProfileDialog.get());
    mProfileDialog = new GuiProfile(this);
    AddWidget(mProfileDialog.get());
}

void MainScreen::OpenChooseDifficulty()
{
    SetModal(true);
    // A dialog that is no longer on the screen is dropped so a new one gets made; one that is
    // still open is kept, and a second request does not stack another.
    if (mDifficultyDialog && !HasWidget(mDifficultyDialog.get()))
        mDifficultyDialog.reset();
    if (!mDifficultyDialog) {
        mDifficultyDialog = new ChooseDifficulty(this);
        AddWidget(mDifficultyDialog.get());
    }
}

void MainScreen::OpenNewGameDialog()
{
    SetModal(true);
    RemoveChild(mNewGameDialog.get());
    mNewGameDialog = new GuiWidget(this);
    mNewGameDialog->Load(tesk::vfs::Path(kNewGameQuestion), kNewGameIds);
    AddWidget(mNewGameDialog.get());
}

void MainScreen::OpenVideoMenu()
{
    SetModal(true);
    RemoveChild(mVideoGallery.get());
    mVideoGallery = new GuiVideoChoose(this);
    mVideoGallery->Load(tesk::vfs::Path(kVideoMenu), GuiVideoChoose::kButtonIds);
    AddWidget(mVideoGallery.get());
}

void MainScreen::OpenMessageDialog(const char* layout)
{
    // The quit question and the locked extra play message share this pointer, so while one is open
    // a request for the other is ignored. CloseMessageDialog has to clear it before the next can
    // open.
    if (mMessageDialog)
        return;
    mMessageDialog = new GuiWidget(this);
    mMessageDialog->Load(tesk::vfs::Path(layout), kMessageIds);
    AddWidget(mMessageDialog.get());
    TESK_LOG << "Menu: " << layout << " opened\n";
}

void MainScreen::CloseMessageDialog()
{
    // Moving the pointer out clears the member at once, while the local reference keeps the dialog
    // alive until the end of the call, even if its own answer led here.
    boost::intrusive_ptr<GuiWidget> closing = std::move(mMessageDialog);
    RemoveChild(closing.get());
}

void MainScreen::CloseDifficultyDialog()
{
    boost::intrusive_ptr<ChooseDifficulty> closing = std::move(mDifficultyDialog);
    RemoveChild(closing.get());
}

void MainScreen::OpenStrategyGuide()
{
    GameHost* app = GetGameHost();
    SG_Widget* guide = app != nullptr ? app->StrategyGuide() : nullptr;
    // The guide belongs to the host and is not held here. A parent means that it is already on
    // show somewhere, so it is left there.
    if (guide == nullptr || guide->mParent != nullptr)
        return;
    SetModal(true);
    guide->Load(tesk::vfs::Path(kExtrasLayout), this);
    AddWidget(guide);
}

// Closes the options, the strategy guide and the profile dialog, whichever are open, and lifts the
// blocker. The new game, difficulty, message and video dialogs are not touched; their answers
// close them separately.
void MainScreen::CloseDialogs()
{
    // An answer may come from the dialog being closed: it lives to the end of this call.
    boost::intrusive_ptr<GuiMenu> options = std::move(mOptionsDialog);
    RemoveChild(options.get());
    GameHost* app = GetGameHost();
    if (SG_Widget* guide = app != nullptr ? app->StrategyGuide() : nullptr)
        RemoveChild(guide);
    boost::intrusive_ptr<GuiProfile> profile = std::move(mProfileDialog);
    if (profile) {
        RemoveChild(profile.get());
        // Only the profile dialog can have changed whose progress counts, so the buttons are
        // worked out again just for it.
        RefreshButtons();
    }
    // This also reads the player's name again, so a newly chosen profile appears on the menu.
    SetModal(false);
}

void MainScreen::CloseNewGameDialog(bool ok)
{
    boost::intrusive_ptr<GuiWidget> closing = std::move(mNewGameDialog);
    RemoveChild(closing.get());
    SetModal(false);
    if (!ok)
        return;
    ProfileGameState* state = CurrentGameStateForWrite();
    if (state == nullptr)
        return;
    // Play stored the mode before it opened the question, so this is the list the player asked
    // for.
    const bool story = state->GameMode == ProfileGameState::kModeStory;
    if (story)
        state->ResetStory();
    else
        state->ResetExtra();
    // Must come before Play: the finished flag still holds the value from before the reset, and
    // with it Play would open the same question again.
    RefreshButtons();
    Play(!story);
}

void MainScreen::OnButton(const nstd::string& id)
{
    // Presses are dropped until the fade-in is over, whatever way they reach the screen.
    if (mFadeState == kStart || mFadeState == kFadingIn)
        return;
    // "StrategyGuide_URL" and "PlayerName" have no branch here, so a press on them has no effect
    // in this method.
    if (id == kButtonIds("Play")) {
        Play(false);
    } else if (id == kButtonIds("ExtraPlay")) {
        Play(true);
    } else if (id == kButtonIds("ExtraPlayDisabled")) {
        OpenMessageDialog(kExtraPlayDisabled);
    } else if (id == kButtonIds("StrategyGuide")) {
        OpenStrategyGuide();
    } else if (id == kButtonIds("Options")) {
        RemoveChild(mOptionsDialog.get());
        mOptionsDialog = new GuiMenu(this);
        AddWidget(mOptionsDialog.get());
    } else if (id == kButtonIds("NotYou")) {
        OpenProfileDialog();
    } else if (id == kButtonIds("Videos")) {
        OpenVideoMenu();
    } else if (id == kButtonIds("Exit")) {
        OpenMessageDialog(kQuitQuestion);
    }
}

void MainScreen::OnMenuAnswer(const nstd::string& answer)
{
    boost::intrusive_ptr<MainScreen> self(this);
    // Both answers share one path, since CloseDialogs finds out for itself what is open.
    if (answer == GuiMenu::kButtonIds("back") || answer == "sg_close") {
        CloseDialogs();
    } else if (answer == kNewGameIds("new_game_ok")) {
        CloseNewGameDialog(true);
    } else if (answer == kNewGameIds("new_game_cancel")) {
        CloseNewGameDialog(false);
    } else if (answer == "play") {
        Play(false);
    } else if (answer == ChooseDifficulty::kButtonIds("choose_difficulty_ok")) {
        // Closed separately because CloseDialogs leaves the difficulty dialog alone. The fade
        // comes last: CloseDialogs takes the blocker away and SetFadeState puts it back for the
        // fade-out.
        CloseDifficultyDialog();
        CloseDialogs();
        SetFadeState(kFadingOut);
    } else if (answer == ChooseDifficulty::kButtonIds("choose_difficulty_cancel")) {
        // Nothing is started: the difficulty stays as it is, and the menu is free again once the
        // blocker is gone.
        CloseDifficultyDialog();
        CloseDialogs();
    } else if (answer == kMessageIds("quit_game_ok")) {
        CloseMessageDialog();
        if (GameHost* app = GetGameHost())
            app->Shutdown();
    } else if (answer == kMessageIds("quit_game_cancel")) {
        CloseMessageDialog();
    } else if (answer == GuiVideoChoose::kButtonIds("video_back")) {
        SetModal(false);
        boost::intrusive_ptr<GuiVideoChoose> closing = std::move(mVideoGallery);
        RemoveChild(closing.get());
    }
}
