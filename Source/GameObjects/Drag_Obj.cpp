// Drag objects: moved by the mouse, or turned like a knob or pulled like a slider to drive
// their animation and state.
#include "GameObjects/Drag_Obj.h"

#include "Events/ContentError.h"
#include "Events/GameNames.h"
#include "GameObjects/GameObj_SelectionManager.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The ways a control object is dragged.
constexpr tesk::Words kDragTypes{"drag type", "radius_drag, radius_drag_from_last_point, linear_drag"};

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;

} // namespace

Drag_Obj::Drag_Obj(int32_t kind) : GameObject(kind)
{
}

// Either control attribute makes the object a control that stays in place: a drag then gives a
// progress from 0 to 1, which SetProgress turns into an animation time, a state or both. Without
// them, a drag moves the object if it is movable.
void Drag_Obj::LoadAttributes(VFS::IOArchive& ar, const StringTable* strings)
{
    GameObject::LoadAttributes(ar, strings);
    bool on = false;
    if (VFS::TryReadBoolAttr(ar, "animation_control", on) && on) {
        mDragFlags |= kAnimationControl;
        mControl = true;
        mMovable = false;
    }
    on = false;
    if (VFS::TryReadBoolAttr(ar, "state_control", on) && on) {
        mDragFlags |= kStateControl;
        mControl = true;
        mMovable = false;
        Fendle::TPoint<int32_t> range(0, 0);
        if (VFS::TryReadPointAttr(ar, "state_range", range))
            mStateRange = range;
    }
    if (mControl) {
        VFS::ReadWordAttr(ar, "drag_type", kDragTypes, mDragType);
        // A linear drag switches the animation control on as well, even when only "state_control"
        // was given.
        if (mDragType == kDragTypes("radius_drag"))
            mDragFlags |= kRadiusDrag;
        else if (mDragType == kDragTypes("radius_drag_from_last_point"))
            mDragFlags |= kRadiusDragFromLastPoint;
        else if (mDragType == kDragTypes("linear_drag"))
            mDragFlags |= kAnimationControl | kLinearDrag;
        int offset = mAngleOffset;
        if (VFS::TryReadIntAttr(ar, "angle_offset", offset))
            mAngleOffset = offset;
    }
    float value = 0.0f;
    // Values that are not finite are ignored and the default stays, so they cannot spread into the
    // progress computed from them.
    if (VFS::TryReadFloatAttr(ar, "length", value) && std::isfinite(value))
        mLength = value;
    else if (mDragType == kDragTypes("linear_drag") && tesk::gDeveloperMode)
        ReportContentError("Parameter \"length\" is not specified on xml file");
    if (VFS::TryReadFloatAttr(ar, "angle", value) && std::isfinite(value))
        mDragAngle = value;
    if (VFS::TryReadFloatAttr(ar, "start_progress", value) && std::isfinite(value))
        mStartProgress = value;
}

void Drag_Obj::SetupInLevel(GameObjectOwner* level)
{
    GameObject::SetupInLevel(level);
    const int32_t count = static_cast<int32_t>(mSettings.states.size());
    // A range of 0, 0 stands for all the states. A larger end is cut to the number of states: an
    // end of 8 with 5 states becomes 5.
    if (mStateRange.x == 0 && mStateRange.y == 0)
        mStateRange = Fendle::TPoint<int32_t>(0, count);
    else if (count < mStateRange.y)
        mStateRange.y = count;
    if (!mDriven && !mAnimas.empty())
        mDriven = mAnimas.front();
}

void Drag_Obj::CreateVisuals()
{
    GameObject::CreateVisuals();
    // Needs the visuals made above. After a restore the start progress is -1, which SetProgress
    // refuses, so the restored progress stays.
    SetProgress(mStartProgress);
}

// Turns the mouse's direction from the object into a progress that grows clockwise from the top.
// With an angle offset of 0, a mouse to the right gives 0.25, below 0.5, to the left 0.75 and
// straight above 1.
float Drag_Obj::MouseAngleProgress(TVector2<float> mouse) const
{
    const Vector3 p = GetPos();
    const float dx = mouse.x - p.x;
    // Screen y grows downwards; the sign is turned so that the angle grows anticlockwise from the
    // right.
    const float dy = -(mouse.y - p.y);
    float b = 0.0f;
    if (dx == 0.0f) {
        b = dy > 0.0f ? 90.0f : 270.0f;
    } else {
        // The arctangent covers only -90 to 90 degrees, so the left half gets 180 more and the
        // lower right quarter 360. A dx of zero is handled apart, as it cannot be divided by.
        b = std::atan(dy / dx) * kDegreesPerRadian;
        if (dx < 0.0f)
            b += 180.0f;
        else if (dy <= 0.0f)
            b += 360.0f;
    }
    float c = (static_cast<float>(mAngleOffset) + b) - 90.0f;
    if (c < 0.0f)
        c += 360.0f;
    return 1.0f - c / 360.0f;
}

void Drag_Obj::BeginDrag(TVector2<float> press, int32_t)
{
    mPress = press;
    mCurrent = press;
    // Gives the first DragTo an angle to measure from, so a knob turned from its last point does
    // not jump to the mouse.
    mLastAngleProgress = MouseAngleProgress(press);
}

void Drag_Obj::DragTo(const SelectionState& state, TVector2<float> delta)
{
    if (mFinished)
        return;
    const TVector2<float> mouse(state.mouseX, state.mouseY);
    mCurrent = mouse;
    if (mControl) {
        float value = 0.0f;
        if (mDragFlags & kRadiusDrag) {
            value = MouseAngleProgress(mouse);
        } else if (mDragFlags & kRadiusDragFromLastPoint) {
            const float angle = MouseAngleProgress(mouse);
            // Adds only the turn since the last call, then wraps once. Crossing the top from 0.98
            // to 0.03 with a progress of 0.5 gives -0.45, which becomes 0.55.
            value = angle - mLastAngleProgress + mProgress;
            mLastAngleProgress = angle;
            if (value > 1.0f)
                value -= 1.0f;
            else if (value < 0.0f)
                value += 1.0f;
        } else if (mDragFlags & (kAnimationControl | kLinearDrag)) {
            // A slider of no length has no progress to give.
            if (mLength == 0.0f)
                return;
            const Vector3 p = GetPos();
            const float dx = mouse.x - p.x;
            const float dy = mouse.y - p.y;
            const float t = mDragAngle * kRadiansPerDegree;
            // Measures how far the mouse lies along the slider's direction, which is straight down
            // at angle 0 and to the left at 90. With angle 0 and a length of 200, a mouse 50 below
            // the object gives 0.25; beyond the ends the value stays at 0 or 1.
            value = (std::cos(t) * dy - std::sin(t) * dx) / mLength;
            value = value <= 0.0f ? 0.0f : (value >= 1.0f ? 1.0f : value);
        }
        SetProgress(value);
    }
    if (mMovable) {
        const Vector3 p = GetPos();
        SetPos(Vector3(p.x + delta.x, p.y + delta.y, p.z));
    }
}

void Drag_Obj::SetProgress(float value)
{
    // Written as a negation so that a value that is not a number is refused too. A refused value
    // changes nothing, neither the progress nor the animation or state.
    if (!(value >= 0.0f && value <= 1.0f))
        return;
    mProgress = value;
    if ((mDragFlags & kAnimationControl) && mDriven) {
        Ovek::AnimaControl& control = mDriven->Control();
        const Ovek::AnimaRange& range = control.range();
        mAnimationTime = value * std::fabs(range.end - range.start);
        mDriven->Activate();
        float time = mAnimationTime;
        if (time < range.start)
            time += range.end;
        else if (time > range.end)
            time -= range.end;
        control.setTime(time, true);
    }
    const int32_t count = mStateRange.y;
    if ((mDragFlags & kStateControl) && !mFinished && mSettings.states.size() > 1 && count > 0) {
        // With a count of 4, a progress of 0.5 picks state 2. A progress of 1 would give 4, one
        // past the end, so it is clamped to 3. The state is applied only when the index changes,
        // not on every mouse move.
        int32_t state = static_cast<int32_t>(value * static_cast<float>(count));
        state = std::clamp(state, 0, count - 1);
        if (state != mStateIndex) {
            mStateIndex = state;
            ApplyState();
        }
    }
}

bool Drag_Obj::OnClick(GameObj_SelectionManager& manager, int32_t button)
{
    // Negative coordinates mean that there is no drag point, so Draw leaves out its markers until
    // BeginDrag sets one.
    mCurrent = TVector2<float>(-1.0f, -1.0f);
    return GameObject::OnClick(manager, button);
}

void Drag_Obj::Finish()
{
    GameObject::Finish();
    Ovek::GenerateEvent(GameEvent_SetDeselect{0.0f, mSettings.name});
}

void Drag_Obj::SaveState(ObjectState& record)
{
    GameObject::SaveState(record);
    record.drag_progress = mProgress;
}

void Drag_Obj::RestoreState(const ObjectState& record)
{
    GameObject::RestoreState(record);
    // The visuals made later must not put the start progress over the restored one.
    mStartProgress = -1.0f;
    SetProgress(record.drag_progress);
}

void Drag_Obj::Draw(Fendle::Graphics& g, Fendle::TPoint<int32_t> origin, int32_t mode)
{
    GameObject::Draw(g, origin, mode);
    if (!tesk::gDeveloperMode || mCurrent.x < 0.0f || mCurrent.y < 0.0f)
        return;
    const Vector3 p = GetPos();
    const int32_t ox = static_cast<int32_t>(p.x) + origin.x;
    const int32_t oy = static_cast<int32_t>(p.y) + origin.y;
    const int32_t cx = static_cast<int32_t>(mCurrent.x) + origin.x;
    const int32_t cy = static_cast<int32_t>(mCurrent.y) + origin.y;
    Ovek::Color fill = mHighlight;
    fill.a = 0x69;
    g.SetColor(mHighlight);
    g.DrawLine(static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(cx), static_cast<float>(cy));
    // The small disc marks the object's position, the large one the last mouse position of the
    // drag.
    for (const auto& [x, y, r] : {std::array<int32_t, 3>{ox, oy, 7}, std::array<int32_t, 3>{cx, cy, 30}}) {
        g.SetColor(fill);
        for (int32_t row = -r; row <= r; ++row) {
            // Half the width of the disc at this row, by Pythagoras: radius 30 at row 18 gives 24,
            // so a span of 48 is filled.
            const int32_t half = static_cast<int32_t>(std::sqrt(static_cast<float>(r * r - row * row)));
            g.FillRect(x - half, y + row, half * 2, 1);
        }
        g.SetColor(mHighlight);
        constexpr int kSegments = 24;
        for (int i = 0; i < kSegments; ++i) {
            // The outline is drawn as 24 straight pieces of 15 degrees each.
            const float a0 = static_cast<float>(i) * 6.2831853f / kSegments;
            const float a1 = static_cast<float>(i + 1) * 6.2831853f / kSegments;
            const float fr = static_cast<float>(r);
            g.DrawLine(static_cast<float>(x) + fr * std::cos(a0), static_cast<float>(y) + fr * std::sin(a0),
                       static_cast<float>(x) + fr * std::cos(a1), static_cast<float>(y) + fr * std::sin(a1));
        }
    }
}
