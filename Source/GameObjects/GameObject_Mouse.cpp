// Game objects under the mouse: hit, click, carried and applied items, capture, hover.
#include "GameObjects/GameObject.h"

#include "GameObjects/GameObj_SelectionManager.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>

namespace {

// Decides what the mouse does to an object. IsHit and GetDepth tell whether and how near it is
// hit, OnClick either applies the carried item or runs the object's own click, and MouseEnter and
// MouseLeave drive the hover reactions, at once or after a delay counted by UpdateMouseEnter.
// Reactions are blocks looked up by a name built from a prefix and the item's name. The enabled,
// captured and container-open flags gate most of these paths, so the order in which they change
// matters. The rest draws and labels objects for developer mode.
const ObjectRef* FindRef(const tesk::vector<ObjectRef>& list, const nstd::string& name)
{
    for (const ObjectRef& ref : list) {
        if (ref.name == name)
            return &ref;
    }
    return nullptr;
}

} // namespace

bool GameObject::IsEnabled() const
{
    return mEnabled && !mContainerOpen;
}

// The collision shape decides alone when there is one, even if the visual would be hit; an object
// with neither is not hit. Coordinates are cut to whole pixels for the collision only.
bool GameObject::HitTest(TVector2<float> point) const
{
    if (mCollision)
        return mCollision->HitTest(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
    if (mVisual)
        return mVisual->HitTest(point.x, point.y);
    return false;
}

bool GameObject::IsHit(const SelectionState& state) const
{
    // While a close-up is open, objects whose click jumps to another level do not react, including
    // those inside the close-up.
    if (mLevel != nullptr && mLevel->HasOpenContainer()) {
        const ReactionBlock* mouseUp = mSettings.FindBlock("MouseUp");
        if (mouseUp != nullptr && !mouseUp->events.jumps.empty())
            return false;
    }
    if (mCaptured)
        return false;
    return IsEnabled() && HitTest(TVector2<float>(state.mouseX, state.mouseY));
}

float GameObject::GetDepth() const
{
    if (mCollision)
        return mCollision->Depth();
    if (mVisual)
        return mVisual->GetPosition().z;
    // Also the answer for an object with no shape at all, which therefore sorts before any
    // positive depth.
    return -1.0f;
}

Fendle::TRect<int32_t> GameObject::GetRect() const
{
    if (mCollision)
        return mCollision->GetRect();
    if (mVisual)
        return mVisual->GetRect();
    return kNoRect;
}

void GameObject::GetTooltip(nstd::string& text, TVector2<float>) const
{
    // On difficulty 0 the tooltip is given in any case, on others only if marked advanced.
    // Otherwise the caller's text stays untouched.
    if (mVisibility.tooltip_advanced || CurrentDifficulty() == 0)
        text = mVisibility.tooltip;
}

int32_t GameObject::GetCursorId() const
{
    return mSelected ? mVisibility.dragging_cursor : mVisibility.cursor;
}

// Returns true when the click was used up. With a carried item the click applies it; without one
// the object's MouseUp runs, provided it is the hovered object.
bool GameObject::OnClick(GameObj_SelectionManager& manager, int32_t button)
{
    // A reaction below may release the last other reference to this object; this one keeps it
    // alive until the method returns.
    GameObjectPtr keep(this);
    if (tesk::gDeveloperMode && button == 2) {
        if (mLevel != nullptr) {
            const SelectionState& state = manager.GetState();
            mLevel->OpenDevelopObjectControl(*this, state.mouseX, state.mouseY);
        }
        return false;
    }
    if (button == 0) {
        if (Selectable* carried = manager.GetCarried()) {
            // A copy, because the events raised before ApplyObject may change what is carried.
            const nstd::string carriedName = carried->GetName();
            bool wrongAllowed = true;
            if (const ReactionBlock* mouseUp = mSettings.FindBlock("MouseUp")) {
                // Copies: the raised events may change this object's blocks.
                const tesk::vector<GameEvent_Container> containers = mouseUp->events.containers;
                tesk::vector<GameEvent_JumpLevel> popups;
                for (const GameEvent_JumpLevel& jump : mouseUp->events.jumps) {
                    // With an item in hand only pop-up jumps are followed; an ordinary jump is
                    // left out.
                    if (jump.popup)
                        popups.push_back(jump);
                }
                for (const GameEvent_Container& record : containers)
                    Ovek::GenerateEvent(record);
                for (const GameEvent_JumpLevel& record : popups)
                    Ovek::GenerateEvent(record);
                // If the click opened something, an unsuitable item must not trigger the
                // wrong-item reaction as well.
                if (!containers.empty() || !popups.empty())
                    wrongAllowed = false;
            }
            ApplyObject(carriedName, true, wrongAllowed);
            return true;
        }
        if (manager.GetState().hovered == this) {
            RunMouseUp();
            return true;
        }
        return false;
    }
    if (tesk::gDeveloperMode)
        DebugKill();
    return false;
}

// Tells whether the object accepts the item and, with run set, performs the reaction. Applied
// references are tried first, then captured ones, then the wrong-item reactions. With run false
// nothing changes, which CanApply relies on.
bool GameObject::ApplyObject(const nstd::string& name, bool run, bool wrongReactionAllowed)
{
    for (ObjectRef& ref : mSettings.appliedObjects) {
        if (ref.name != name)
            continue;
        if (run) {
            // Marks the reference as used; SaveState writes the names so marked and RestoreState
            // sets the marks again.
            ref.runtime = true;
            RunBlock("AppliedObject_" + ref.name);
        }
        return true;
    }
    // Accepted without running anything here: the CaptureObject block belongs to SetCaptured.
    if (FindRef(mSettings.capturedObjects, name) != nullptr)
        return true;
    if (!run || !wrongReactionAllowed)
        return false;
    // From special to general: a block for this item, then the default block, then the global
    // event. The result is false in all three cases.
    if (FindRef(mSettings.wrongObjects, name) != nullptr)
        RunBlock("WrongObject_" + name);
    else if (mSettings.FindBlock("WrongObject_Default") != nullptr)
        RunBlock("WrongObject_Default");
    else
        Ovek::GenerateEvent(GE_DefApplyWrongClick{});
    return false;
}

bool GameObject::CanApply(const nstd::string& carriedName, const SelectionState&) const
{
    // A dry run changes nothing: the const cast only reaches the lookup.
    return const_cast<GameObject*>(this)->ApplyObject(carriedName, false, true);
}

// Returns false if nothing was done: there is no capturer, not even for a release, or the object
// is already captured.
bool GameObject::SetCaptured(Selectable* capturer, bool on)
{
    if (capturer == nullptr)
        return false;
    if (!on) {
        mCapturer = nullptr;
        mCaptured = false;
        RunBlock("Decaptured");
        return true;
    }
    if (mCaptured)
        return false;
    mCapturer = capturer;
    if (FindRef(mSettings.capturedObjects, capturer->GetName()) != nullptr)
        RunBlock("CaptureObject_" + capturer->GetName());
    // Set only after the CaptureObject block, so during that reaction the object does not yet
    // count as captured.
    mCaptured = true;
    return true;
}

void GameObject::SetContainerOpen(bool open)
{
    if (open) {
        mContainerOpen = true;
        return;
    }
    // Run directly, as RunMouseLeave does nothing while a container is open. The flag is cleared
    // afterwards, so the object still counts as disabled during the block.
    RunBlock("MouseLeave");
    mContainerOpen = false;
}

void GameObject::MouseEnter(GameObj_SelectionManager& manager)
{
    // Noted even for a disabled object, so the flag follows the mouse and not the state.
    mHovered = true;
    if (!IsEnabled())
        return;
    Selectable* carried = manager.GetCarried();
    const nstd::string name = carried != nullptr ? carried->GetName() : nstd::string();
    if (mVisibility.mouse_enter != 0.0f) {
        mMouseEnterPending = true;
        // The item carried on entry is the one that counts, even if another is held when the delay
        // ends.
        mMouseEnterName = name;
        return;
    }
    RunMouseEnter(name);
}

void GameObject::RunMouseEnter(const nstd::string& carriedName)
{
    // A carried item without a hover reference gets the plain MouseEnter reaction.
    if (!carriedName.empty() && FindRef(mSettings.hoverObjects, carriedName) != nullptr)
        RunBlock("MouseEnterObject_" + carriedName);
    else
        RunBlock("MouseEnter");
}

void GameObject::UpdateMouseEnter(float dt)
{
    if (!mMouseEnterPending)
        return;
    const float period = mVisibility.mouse_enter;
    // With a period of 0.5 and steps of 0.2 the timer goes 0.2, 0.4, 0.5 and fires on the third
    // step.
    mMouseEnterTimer = std::clamp(mMouseEnterTimer + dt, 0.0f, period);
    if (mMouseEnterTimer < period)
        return;
    // All of the waiting state is cleared before the reaction runs, so a new entry started from
    // within it is not wiped out.
    mMouseEnterPending = false;
    mMouseEnterTimer = 0.0f;
    const nstd::string name = std::move(mMouseEnterName);
    mMouseEnterName.clear();
    RunMouseEnter(name);
}

void GameObject::MouseLeave(GameObj_SelectionManager&, bool quiet)
{
    mHovered = false;
    mGlowReady = false;
    // The enter reaction has not run yet, so it is dropped and no leave reaction follows.
    if (mMouseEnterPending) {
        mMouseEnterPending = false;
        mMouseEnterName.clear();
        mMouseEnterTimer = 0.0f;
        return;
    }
    if (IsEnabled() && !quiet)
        RunMouseLeave();
}

void GameObject::RunMouseLeave()
{
    if (!mContainerOpen)
        RunBlock("MouseLeave");
}

void GameObject::DebugKill()
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    if (tesk::gDeveloperMode && props != nullptr && !props->GetString("RightClickKillObject", nstd::string()).empty())
        Finish();
}

nstd::string GameObject::GetDebugText(Fendle::TRect<int32_t>& rect, Ovek::Color& colour) const
{
    if (!tesk::gDeveloperMode || !IsEnabled() || mCaptured)
        return nstd::string();
    rect = GetRect();
    colour = mHighlight;
    nstd::string text;
    if (mRight)
        text += "[R]";
    if (mLinked)
        text += "[L]";
    if (mFinished)
        text += "[D]";
    text += " " + mSettings.name + " ";
    if (mFinished) {
        text += "Done";
    } else {
        // Shown counting from 1: index 0 reads "[1]", and -1, no state, reads "[0]".
        text += StrFormat("[%d]", static_cast<int>(mStateIndex + 1));
        if (mStateIndex >= 0 && static_cast<size_t>(mStateIndex) < mSettings.states.size())
            text += mSettings.states[static_cast<size_t>(mStateIndex)].name;
    }
    return text;
}

void GameObject::Draw(Fendle::Graphics& g, Fendle::TPoint<int32_t> origin, int32_t mode)
{
    // Mode 1 leaves out disabled objects; other modes draw them too.
    if (!tesk::gDeveloperMode || (mode == 1 && !IsEnabled()) || mCaptured)
        return;
    Ovek::Color strong = mHighlight;
    strong.a = 210;
    Ovek::Color weak = mHighlight;
    weak.a = mHovered ? 110 : 75;
    if (mCollision) {
        mCollision->DebugDraw(g, origin, strong, weak);
        return;
    }
    const Fendle::TRect<int32_t> rect = GetRect();
    g.SetColor(weak);
    g.FillRect(rect.mX + origin.x, rect.mY + origin.y, rect.mWidth, rect.mHeight);
    g.SetColor(strong);
    g.DrawRect(rect.mX + origin.x, rect.mY + origin.y, rect.mWidth, rect.mHeight);
}
