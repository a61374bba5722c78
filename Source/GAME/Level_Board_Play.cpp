// The level board at play: per-frame road, drawing, mouse road, cursor choice, and what
// the board does when it enters and leaves the widget tree (popups open and close there).
#include "GAME/Level_Board.h"

#include "Events/GameHost.h"
#include "Events/MouseClickEvent.h"
#include "GAME/CISpyObjList.h"
#include "GAME/Level_Cursor.h"
#include "GAME/Penalty.h"
#include "GameObjects/ObjectSoundPlayer.h"
#include "Gui/CommonButtons.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/InfoWindow.h"
#include "Settings/GameStructure.h"
#include "Settings/Settings.h"
#include "sqwrap/Function.h"
#include "sqwrap/ScriptLock.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WinPlatform.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/AmbientTrackList.h"

namespace {

// A missing property store, a missing key and an empty value all count as not set. Whatever text
// the value holds, it counts as set, even "0" or "false".
bool AppPropText(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr && !props->GetString(key, nstd::string()).empty();
}

// Both edges of the level rectangle belong to it: x in 0..width, y in 0..height.
bool WithinBoard(int x, int y, int width, int height)
{
    return x >= 0 && x <= width && y >= 0 && y <= height;
}

} // namespace

// ---- Per-frame road ----

void Level_Board::OnGameUpdate(float dt)
{
    // A pause stops everything below, including the popup's fade and the mGlobalUpdate
    // subscribers.
    if (mOwner != nullptr && mOwner->IsPaused())
        return;
    UpdateOrbLens();
    // The lens was updated above this check, so it follows the mouse during a transition too. The
    // rest waits for the transition to end, except on a level with i_spy set.
    if (mOwner != nullptr && mOwner->IsTransitionRunning() && !mDesc.i_spy)
        return;
    if (mDesc.popup && mParent != nullptr && mPopupFader) {
        mPopupFader->Update(dt);
        // This is where a closing popup really leaves: the fade has turned to closing and has run
        // down to zero. Until then the board stays in its parent and is drawn.
        if (!mPopupFader->IsFadingIn() && mPopupFader->GetProgress() <= 0.0f && mParent != nullptr) {
            // The parent may hold the last reference: keep the board alive to the end.
            Level_BoardPtr keep(this);
            SetActive(false, true);
            // Looked at again because SetActive may already have taken the board out of its
            // parent.
            if (mParent != nullptr)
                mParent->RemoveWidget(this);
        }
    }
    if (IsCurrentLevel()) {
        if (!mOwner->IsDialogActive())
            mOwner->UpdateTutorial(dt);
        // The board inherits several generators, so the cast names the one meant. Subscribers of
        // the board itself are updated only while the level is the current one, and before
        // UpdateLevel; those of mGlobalUpdate below get every update that comes this far.
        static_cast<Ovek::Generator<gamelib::event::GameUpdate>*>(this)->Generate(gamelib::event::GameUpdate{dt});
        UpdateLevel(dt);
    }
    mGlobalUpdate.Generate(gamelib::event::GameUpdate{dt});
}

void Level_Board::UpdateLevel(float dt)
{
    // Checked again although OnGameUpdate did so: a subscriber it called just before may have
    // paused the game.
    if (mOwner != nullptr && mOwner->IsPaused())
        return;
    if (!mScript.IsNull()) {
        Sqwrap::Function update(mScript.FindPath("onUpdate"));
        // PushCall has to come first: dt is then pushed on the same script stack as the single
        // argument that Call(1) counts.
        if (!update.IsNull() && update.PushCall()) {
            sq_pushfloat(update.Closure().GetVM(), dt);
            update.Call(1);
        }
    }
    if (mOwner != nullptr) {
        const TVector2<float> game = mOwner->GetGameMousePos();
        const int x = static_cast<int>(game.x) - mX;
        const int y = static_cast<int>(game.y) - mY;
        // mMouse is relative to the board and keeps its last value while the pointer is outside.
        // With mX 100 and mWidth 800, a game x of 500 gives 400, while 950 gives 850 and leaves
        // mMouse as it was.
        if (WithinBoard(x, y, mWidth, mHeight))
            mMouse = TVector2<float>(static_cast<float>(x), static_cast<float>(y));
    }
    StepCursorMode();

    // Entries that a bundle run here queues count from the next update.
    const size_t skipCount = mDelayedSkipPoints.size();
    tesk::vector<GameEvent_SkipPoint> dueSkips;
    for (size_t i = 0; i < skipCount; ++i)
        mDelayedSkipPoints[i].delay -= dt;
    // i counts the entries looked at, while kept is the index of the next one to look at, since an
    // erase moves the following entry into its place. With delays 0.25, 1.0 and 0.125 and a dt of
    // 0.25, the first goes, the second stays as 0.75 and moves kept to 1, and the third, now at
    // index 1, goes.
    for (size_t i = 0, kept = 0; i < skipCount; ++i) {
        if (mDelayedSkipPoints[kept].delay <= 0.0f) {
            dueSkips.push_back(mDelayedSkipPoints[kept]);
            mDelayedSkipPoints.erase(mDelayedSkipPoints.begin() + static_cast<std::ptrdiff_t>(kept));
        } else {
            ++kept;
        }
    }
    // Run after the scan, because a bundle may add to mDelayedSkipPoints while it runs. Each due
    // entry passes the skip point once.
    for (size_t i = 0; i < dueSkips.size(); ++i)
        PassSkipPoint(true);

    const size_t containerCount = mDelayedContainers.size();
    tesk::vector<GameEvent_Container> dueContainers;
    for (size_t i = 0, kept = 0; i < containerCount; ++i) {
        GameEvent_Container& entry = mDelayedContainers[kept];
        entry.delay -= dt;
        if (entry.delay <= 0.0f) {
            // entry refers into the vector, so it is copied out before the erase shifts another
            // element into its place.
            dueContainers.push_back(entry);
            mDelayedContainers.erase(mDelayedContainers.begin() + static_cast<std::ptrdiff_t>(kept));
        } else {
            ++kept;
        }
    }
    for (const GameEvent_Container& entry : dueContainers)
        OpenOrCloseContainer(entry.name, entry.open, entry.close_permission_delay);
    // Comes after the due events, so that close-ups they have just opened or closed are seen in
    // the same update.
    UpdateContainers();

    UpdateSelectionMouse();
    if (mFindList)
        mFindList->Update(dt);
    MarkAllDirty();
}

void Level_Board::StepCursorMode()
{
    if (!mCursorMode || mOwner == nullptr)
        return;
    // The path works in the coordinates of the whole game, not in the board's own like mMouse.
    const TVector2<float> game = mOwner->GetGameMousePos();
    Fendle::TPoint<int> pointer(static_cast<int>(game.x), static_cast<int>(game.y));
    if (!mCursorMode->IsEnabled()) {
        // A disabled path is still followed, so that switching it on starts from where
        // the path is now instead of jumping.
        Fendle::TPoint<int> copy = pointer;
        mCursorMode->StepPath(copy);
        return;
    }
    // With the pointer off the path, an enabled path is not stepped at all.
    if (!mCursorMode->Contains(pointer.x, pointer.y))
        return;
    const Fendle::TPoint<int> before = pointer;
    // The system pointer is set only when the step really moved it, so the player's own movement
    // is not overridden for nothing.
    if (mCursorMode->StepPath(pointer) && pointer != before)
        tesk::SetMousePos(pointer.x, pointer.y);
}

void Level_Board::UpdateSelectionMouse()
{
    // Sent on every level update, even when the mouse rests, so the selection works with the
    // position just stored by UpdateLevel.
    mSelection->SetMousePos(mMouse);
}

void Level_Board::UpdateF(float hundredths)
{
    // Scene time does not grow while a level still waits for its first draw, so animations do not
    // run ahead unseen.
    if (mOwner == nullptr || mOwner->NoLevelPending())
        addUpdateTime(hundredths);
    Fendle::Widget::UpdateF(hundredths);
    if (mOwner == nullptr || !mOwner->IsPaused())
        mSelection->Update();
}

// ---- Drawing ----

void Level_Board::DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& g)
{
    // Takes back the count AddedToManager added. The flag lets only the first draw after an
    // addition do it.
    if (mAddedNotDrawn) {
        mAddedNotDrawn = false;
        if (mOwner != nullptr)
            mOwner->ChangePendingLevels(-1);
    }
    // With two levels pending, the first to come here leaves one and returns without drawing; the
    // second brings the count to zero and draws. The first then appears from the next frame.
    if (mOwner != nullptr && !mOwner->NoLevelPending())
        return;
    // Drawn before the board's own widgets, so it lies under the popup and over what was drawn
    // earlier.
    if (mDesc.popup && mPopupFader)
        mPopupFader->Draw(g);
    Ovek::SGxWidget<Fendle::Widget>::DrawAll(flags, g);
    if (mOwner == nullptr)
        return;
    if (Selectable* hovered = mOwner->GetHoveredObject()) {
        nstd::string text;
        // The position is cut to whole pixels: 12.7 becomes 12.
        const TVector2<float> at(static_cast<float>(static_cast<int>(mMouse.x)),
                                 static_cast<float>(static_cast<int>(mMouse.y)));
        hovered->GetTooltip(text, at);
        if (!text.empty())
            mOwner->DrawTooltip(g, text);
    }
}

void Level_Board::Draw(Fendle::Graphics& g)
{
    if (mOwner != nullptr && !mOwner->NoLevelPending())
        return;
    const Fendle::TRect<int> savedClip = g.GetClipRect();
    g.SetClipRect(mContent.levelRect);
    if (mSceneRoot) {
        if (mOwner != nullptr && mOwner->IsPaused()) {
            // A paused scene is still drawn, but with no time passed, so it stands still. The
            // accumulated time is put back, so the zero holds for this draw only.
            const float kept = updateTime();
            setUpdateTime(0);
            drawScene(g, mSceneRoot.get());
            setUpdateTime(kept);
        } else {
            drawScene(g, mSceneRoot.get());
        }
    }
    DrawOrbLight(g);
    const GameHost* app = GetGameHost();
    mSelection->DrawDebug(g, app != nullptr ? app->HideObjectsMode() : 0, app != nullptr && app->DeveloperInfo());
    // The clip is restored before the frame is drawn, so the popup's frame may reach beyond the
    // level rectangle.
    g.SetClipRect(savedClip);
    if (mDesc.popup && mPopupFrame) {
        const Fendle::TRect<int>& rect = mContent.levelRect;
        // The point is the rectangle's corner plus half the frame's size, less half of Left() or
        // Top(). With rect.mX 100, a width of 640 and Left() 20, x is 100 + 320 - 10 = 410.
        mPopupFrame->DrawAt(g, rect.mX + mPopupFrame->Width() / 2 - mPopupFrame->Left() / 2,
                            rect.mY + mPopupFrame->Height() / 2 - mPopupFrame->Top() / 2);
    }
    // The script's pictures go over everything, outside the level's clip.
    mScriptImages.Draw(g);
}

// ---- Mouse road ----

bool Level_Board::InsidePopupRect(int x, int y) const
{
    // Takes board coordinates and adds the board's place, because levelRect is compared in the
    // parent's coordinates. Unlike WithinBoard, the right and bottom edges are outside: with mX
    // 100 and mWidth 400, 499 is in and 500 is out.
    const Fendle::TRect<int>& rect = mContent.levelRect;
    const int px = x + mX;
    const int py = y + mY;
    return px >= rect.mX && px < rect.mX + rect.mWidth && py >= rect.mY && py < rect.mY + rect.mHeight;
}

void Level_Board::MouseEnter()
{
    mMouseInside = true;
    mSelection->MouseEnter();
    if (mDesc.popup)
        mContent.RunTrigger(LevelContent::kMouseEnter);
}

void Level_Board::SetMouseInside(bool inside)
{
    // The selection manager hears only of a change. No mouse trigger runs on this road, unlike in
    // MouseEnter and MouseLeave.
    if (inside == mMouseInside)
        return;
    mMouseInside = inside;
    if (inside)
        mSelection->MouseEnter();
    else
        mSelection->MouseLeave();
}

void Level_Board::MouseLeave()
{
    mMouseInside = false;
    mSelection->MouseLeave();
    if (mDesc.popup)
        mContent.RunTrigger(LevelContent::kMouseLeave);
}

void Level_Board::MouseDrag(int x, int y, int a, int b)
{
    mSelection->MouseMove(TVector2<float>(static_cast<float>(x), static_cast<float>(y)),
                          TVector2<float>(static_cast<float>(a), static_cast<float>(b)));
}

void Level_Board::MouseDown(int x, int y, int button, int clicks)
{
    // A refused announcement ends the click here, before the selection and the script. The board's
    // place is added to give the listeners coordinates outside the board.
    if (!AnnounceMouseClick(true, x + mX, y + mY, button, clicks))
        return;
    if (mDesc.popup) {
        // A press outside the popup closes it only while the level is clickable, and is used up
        // either way. The can_click setting does not help here; it only lets presses inside the
        // rectangle through.
        if (!InsidePopupRect(x, y)) {
            if (mClickable)
                ClosePopupByPlayer();
            return;
        }
        if (!mClickable && !mDesc.can_click)
            return;
    } else if (!mClickable) {
        return;
    }
    // The selection acts first, then open close-ups are told to close without haste, and the
    // script hears last. Presses dropped above never reach onMouseDown.
    mSelection->MouseDown(TVector2<float>(static_cast<float>(x), static_cast<float>(y)), button);
    CloseContainers(false);
    CallOnMouseDown(x, y, button, clicks);
}

void Level_Board::MouseUp(int x, int y, int button, int clicks)
{
    if (!AnnounceMouseClick(false, x + mX, y + mY, button, clicks))
        return;
    // The same conditions as for a press, but they guard only the selection: the script's
    // onMouseUp runs even when the release does not act.
    const bool acts = mDesc.popup ? InsidePopupRect(x, y) && (mClickable || mDesc.can_click) : mClickable;
    if (acts)
        ReportMouseUp(x, y, button,
                      mSelection->MouseUp(TVector2<float>(static_cast<float>(x), static_cast<float>(y)), button));
    CallOnMouseUp(x, y, button, clicks);
}

void Level_Board::CallScript(const char* function, int a, int b, int c, int d)
{
    if (mScript.IsNull())
        return;
    // Looked up at each call; a script without this function is simply passed over.
    Sqwrap::Function handler(mScript.FindPath(function));
    if (!handler.IsNull())
        Sqwrap::CallWith4(handler, a, b, c, d);
}

void Level_Board::CallOnMouseDown(int x, int y, int button, int clicks)
{
    CallScript("onMouseDown", x, y, button, clicks);
}

void Level_Board::CallOnMouseUp(int x, int y, int button, int clicks)
{
    CallScript("onMouseUp", x, y, button, clicks);
}

bool Level_Board::IsPointVisible(int x, int y)
{
    // A popup takes no mouse until its fade has reached exactly 1.0, so clicks cannot hit it while
    // it opens or closes. Levels without a fader go straight to the widget's own test.
    if (mPopupFader && mPopupFader->GetProgress() != 1.0f)
        return false;
    return Ovek::SGxWidget<Fendle::Widget>::IsPointVisible(x, y);
}

// ---- Cursor ----

int32_t Level_Board::GetCursor() const
{
    // A null owner gives a null cursor and returns here, which is why mOwner is used unchecked
    // below. From here the first case that applies wins, and an id of -1 means "no cursor of its
    // own".
    Level_Cursor* cursor = mOwner != nullptr ? mOwner->GetLevelCursor() : nullptr;
    if (cursor == nullptr)
        return -1;
    const int pointer = FindCursor("CURSOR_POINTER");
    const int mx = static_cast<int>(mMouse.x);
    const int my = static_cast<int>(mMouse.y);
    if (mDesc.popup && !InsidePopupRect(mx - mX, my - mY) && pointer != -1)
        return pointer;
    if (mCloseButton && HasWidget(mCloseButton.get()) && pointer != -1) {
        const Fendle::TRect<int> rect = mCloseButton->GetRect();
        if (mx >= rect.mX && mx < rect.mX + rect.mWidth && my >= rect.mY && my < rect.mY + rect.mHeight)
            return pointer;
    }
    const Penalty* penalty = mOwner->GetPenalty();
    // A frozen penalty comes before the level's own cursor and before those of objects, so none of
    // them shows during the freeze.
    if (penalty != nullptr && penalty->IsFrozen())
        return pointer;
    if (mContent.cursorId != -1)
        return mContent.cursorId;
    Selected_Obj* holder = cursor->GetSelectedObj();
    // The carried object is asked before the hovered one, so its cursor stays while it passes over
    // others.
    if (Selectable* carried = holder->GetCarried()) {
        const int32_t id = carried->GetCursorId();
        if (id != -1)
            return id;
    }
    if (Selectable* hovered = holder->GetHoveredObject()) {
        const int32_t id = hovered->GetCursorId();
        if (id != -1)
            return id;
    }
    return pointer;
}

// ---- Entering and leaving the widget tree ----

void Level_Board::AddedToManager(Fendle::WidgetManager* manager)
{
    Ovek::SGxWidget<Fendle::Widget>::AddedToManager(manager);
    mAddedNotDrawn = true;
    if (mOwner != nullptr)
        mOwner->ChangePendingLevels(1);
    // Visuals are made on the first showing; later ones skip this while the flag stands.
    if (!mVisualsPrepared) {
        mVisualsPrepared = true;
        BindBoardAnimas();
        for (const GameObjectPtr& object : mObjects)
            object->CreateVisuals();
    }
    PrepareOrbMode();
    if (mAmbient)
        mAmbient->Start(gSettings.TransitionLevelTime);
    mKeptHints.clear();
    // RemovedFromManager does not end this subscription, so it is dropped before being made anew.
    // Otherwise a level shown twice could handle each state change twice.
    static_cast<Ovek::Subscriber<GameEvent_stateHaseBeenChanged>*>(this)->UnsubscribeAll();
    Ovek::Generator<GameEvent_stateHaseBeenChanged>::Instance().Subscribe(
        static_cast<Ovek::Subscriber<GameEvent_stateHaseBeenChanged>*>(this), 0);
    for (const GameObjectPtr& object : mObjects)
        object->SkipFade();
    // An ordinary level is done once its sounds run; everything below is for popups.
    if (!mDesc.popup) {
        ForEachSoundSet([](ObjectSoundPlayer& sounds) { sounds.StartLevelSounds(); });
        return;
    }
    mPopupFrame = MakeBoxFrame(kBoxIds("POPUP"), mContent.levelRect.mWidth, mContent.levelRect.mHeight);
    if (mCloseButton)
        mCloseButton->SetDisabled(mPuzzle.skipped);
    // Starts the fade that OnGameUpdate moves on and IsPointVisible waits for.
    SetPopupFade(true);
    if (mOwner != nullptr)
        mOwner->SetBeltActiveLevel(mContent.levelName, false);
    // The setting says how much to take away: 0.7 leaves the ambient tracks at 0.3.
    // RemovedFromManager sets them back to 1.0.
    Ovek::AmbientTrackList::SetVolume(1.0f - gSettings.VolumeAmbientPuzzle);
}

void Level_Board::RemovedFromManager(Fendle::WidgetManager* manager)
{
    mPopupFrame.reset();
    // The next opening then starts from a fresh fader, not from where this one stopped.
    if (mPopupFader)
        mPopupFader->Reset();
    mMouseInside = false;
    if (mAmbient)
        mAmbient->Stop(gSettings.TransitionLevelTime);
    ForEachSoundSet([](ObjectSoundPlayer& sounds) { sounds.StopLooped(); });
    CloseContainers(true);
    if (mFindList)
        mFindList->StopEffects();
    if (mOwner != nullptr)
        mOwner->ResetHints();
    if (!mLeftByJump)
        ReleaseOrbMode();
    // A level made unclickable during this showing starts the next one clickable.
    mClickable = true;
    if (mDesc.popup && mOwner != nullptr)
        mOwner->SetBeltActiveLevel(mContent.levelName, true);
    // Visuals are released on leaving only when this property holds some text; otherwise they are
    // kept for the next showing.
    if (AppPropText("LevelResourcesRelease"))
        ReleaseVisuals();
    // The base class comes last here and first in AddedToManager, so the steps above still run
    // with the board in its manager.
    Ovek::SGxWidget<Fendle::Widget>::RemovedFromManager(manager);
    Ovek::AmbientTrackList::SetVolume(1.0f);
}

void Level_Board::CreatePopupCloseButton()
{
    if (!mDesc.popup)
        return;
    // A repeated call replaces the button; without this removal the old one would stay on the
    // board beside the new one.
    if (mCloseButton && HasWidget(mCloseButton.get()))
        RemoveWidget(mCloseButton.get());
    mCloseButton = CreateCommonButton(kPopupCloseId, this, mContent.levelRect);
    if (mCloseButton)
        AddWidget(mCloseButton.get());
}
