// The hint points of a game object: where it lies, whether a hint can reach it, its points.
#include "GameObjects/GameObject.h"

#include "Events/Screen.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>

namespace {

// The default hint area: left, top and right margins and the bottom edge.
constexpr Fendle::TRect<int32_t> kDefaultHintArea{5, 5, 5, 680};

bool Contains(const Fendle::TRect<int32_t>& outer, int32_t x, int32_t y)
{
    return outer.Contains(x, y);
}

} // namespace

// Finds the rectangle a hint should point at: the object's own, shifted if it lies in an open
// close-up, or that of the opener if the close-up is closed. The result counts only when true is
// returned; rect may have been written before a false.
bool GameObject::IsHintTargetVisible(Fendle::TRect<int32_t>& rect, HintSearchContext& context)
{
    if (!IsEnabled())
        return false;
    rect = GetRect();
    if (mCloseUp == nullptr)
        return true;
    if (mCloseUp->IsOpen()) {
        // Rectangles inside a close-up are relative to it: an object at x 40 in a close-up whose
        // left edge is at 200 is reported at 240.
        rect.mX += mCloseUp->GetLeft();
        rect.mY += mCloseUp->GetTop();
        // Counted each time, while the name is listed once. CollectHintPoints uses the count as
        // the priority of its points.
        context.openCloseUps += 1;
        const nstd::string& name = mCloseUp->GetName();
        if (std::find(context.closeUps.begin(), context.closeUps.end(), name) == context.closeUps.end())
            context.closeUps.push_back(name);
        return true;
    }
    GameObject* opener = mCloseUp->GetOpener();
    if (opener == nullptr || opener == this)
        return false;
    // The opener may itself lie in a close-up, so the search walks outwards until something
    // visible is found or the chain ends.
    return opener->IsHintTargetVisible(rect, context);
}

// True when a hint must not point here: the rectangle is empty, its centre is outside the allowed
// area, or a single object in front covers it.
bool GameObject::IsOutsideHintArea(const Fendle::TRect<int32_t>& rect, const tesk::vector<GameObject*>& covering,
                                   HintSearchContext& context)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    const Fendle::TRect<int32_t> area = props != nullptr ? props->GetRect("GUI_HINT_Rect", kDefaultHintArea)
                                                         : kDefaultHintArea;
    if (rect.mWidth <= 0 || rect.mHeight <= 0)
        return true;
    // Widened to 64 bits before adding, so large coordinates cannot overflow. Only the centre is
    // tested and the limits are inclusive: with the default area a centre at y 680 passes and 681
    // does not.
    const int64_t cx = int64_t(rect.mX) + rect.mWidth / 2;
    const int64_t cy = int64_t(rect.mY) + rect.mHeight / 2;
    if (cx < area.mX || cx > kScreenWidth - area.mWidth || cy < area.mY || cy > area.mHeight)
        return true;
    const float depth = GetDepth();
    for (GameObject* other : covering) {
        // A smaller depth lies in front; objects at equal depth do not cover each other.
        if (other == nullptr || other == this || !(other->GetDepth() < depth))
            continue;
        // The covering object's own search state stays apart from this one's.
        HintSearchContext scratch;
        Fendle::TRect<int32_t> cover;
        if (!other->IsHintTargetVisible(cover, scratch))
            continue;
        // Last pixel inside, not one past it: x 100 with width 50 ends at 149. Four corners within
        // one rectangle mean full cover; two objects hiding half each do not count together.
        const int32_t right = rect.mX + rect.mWidth - 1;
        const int32_t bottom = rect.mY + rect.mHeight - 1;
        if (Contains(cover, rect.mX, rect.mY) && Contains(cover, right, rect.mY) && Contains(cover, rect.mX, bottom) &&
            Contains(cover, right, bottom))
            return true;
    }
    (void)context;
    return false;
}

// Adds a point for each role the object can play in the search described by the context. One
// object may add several points, or none if it cannot be reached.
void GameObject::CollectHintPoints(tesk::vector<HintPointPtr>& points, const tesk::vector<GameObject*>& covering,
                                   HintSearchContext& context)
{
    Fendle::TRect<int32_t> rect;
    // The visibility test must run first: it fills rect for the area test, and the close-up names
    // and count that fill copies into each point.
    if (!IsHintTargetVisible(rect, context) || IsOutsideHintArea(rect, covering, context))
        return;
    // Holds the centre and the size, not the corner: x 100 with width 50 becomes 125.
    const Fendle::TRect<float> centred(static_cast<float>(rect.mX) + static_cast<float>(rect.mWidth) * 0.5f,
                                       static_cast<float>(rect.mY) + static_cast<float>(rect.mHeight) * 0.5f,
                                       static_cast<float>(rect.mWidth), static_cast<float>(rect.mHeight));
    // Completes the fields common to all points and hands the pointer to the list, so callers pass
    // a fresh object and do not delete it.
    auto fill = [&](HintPoint* point, int32_t kind) {
        point->name = mSettings.name;
        point->rect = centred;
        point->kind = kind;
        point->cursor = mVisibility.cursor;
        point->dontWasteHint = mDontWasteHint;
        point->closeUps = context.closeUps;
        point->priority = context.openCloseUps;
        points.push_back(HintPointPtr(point));
    };
    // Adds a pair point for each reference, preceded by one item point for the whole list if
    // itemKindPoints is set: three references then give four points.
    auto itemPoints = [&](const tesk::vector<ObjectRef>& refs) {
        bool first = true;
        for (const ObjectRef& ref : refs) {
            if (first && context.itemKindPoints)
                fill(new HintPoint(), HintPoint::kItem);
            first = false;
            TwoHintPoints* two = new TwoHintPoints();
            two->secondName = ref.name;
            fill(two, HintPoint::kTwoPoints);
        }
    };
    if (context.itemPoints) {
        itemPoints(mSettings.appliedObjects);
        // Hover references count only for an object that also takes applied items.
        if (!mSettings.appliedObjects.empty())
            itemPoints(mSettings.hoverObjects);
        const bool item = mHintOn || (context.itemKindPoints && mKind == kApplyObj);
        fill(new HintPoint(), item ? HintPoint::kItem : HintPoint::kObject);
    }
    if (context.jumpPoints && !context.levelNames.empty()) {
        if (const ReactionBlock* mouseUp = mSettings.FindBlock("MouseUp")) {
            for (const GameEvent_JumpLevel& jump : mouseUp->events.jumps) {
                // One point for each matching jump, so two jumps to wanted levels add two points.
                if (context.levelNames.count(jump.level_name) != 0)
                    fill(new HintPoint(), HintPoint::kJump);
            }
        }
    }
    if (context.namedPoints && context.objectNames.count(mSettings.name) != 0)
        fill(new HintPoint(), HintPoint::kNamed);
}
