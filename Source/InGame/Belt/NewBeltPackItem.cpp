// A belt item: counts, slot nodes, the picture's scale in its slot and its animations.
#include "InGame/Belt/NewBeltPackItem.h"

#include "Events/ContentXml.h"
#include "InGame/Belt/BeltFolder.h"
#include "Gui/LayoutPath.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/TeskCommon.h"

#include <algorithm>

namespace {

// The picture's scale moves toward its target at this many units per second.
constexpr float kScaleSpeed = 2.0f;

} // namespace

// Wraps the node from the inside out: visibility, scale, orientation, then position as the root,
// so one flying copy can fade, resize, turn and move without changing the item's own nodes.
// Linking into the owner's chain gives the owner a counted reference, so an animation has to be
// created with new and is already in the chain before a derived constructor body runs.
NewBeltPackItem::Anima::Anima(Ovek::SGxNode* node, NewBeltPackItem* owner) : item(owner)
{
    visibility = new Ovek::SGxVisibility(1.0f, node);
    scale = new Ovek::SGx2dScreenScale(TVector2<float>(1.0f, 1.0f), visibility.get());
    orientation = new Ovek::SGx2dScreenOri(TVector2<float>(1.0f, 0.0f), scale.get());
    root = new Ovek::SGxPosition(Vector3(), orientation.get());
    next = owner->mAnimations;
    owner->mAnimations = this;
}

NewBeltPackItem::NewBeltPackItem(NewBeltPackItemInfo* description, const NewBeltPackConfig* config, int n)
    : count(n), shownCount(n), mDescription(description), mConfig(config)
{
    LoadVisual();
    // The sign's node is made even when the config has no sign scene, because Update takes its
    // presence as the mark of an item that opens a level.
    if (!mDescription->level_path.empty())
        mJumpSign = new Ovek::SGxPosition(Vector3(), mConfig ? mConfig->itemJumpNode.get() : nullptr);
}

NewBeltPackItem::~NewBeltPackItem() = default;

void NewBeltPackItem::LoadVisual()
{
    tesk::vfs::Path path;
    if (!LayoutFilePath(BeltFolder(), mDescription->path, "", path))
        return;
    Ovek::SGxNodePtr picture = LoadSceneTelling(path, "belt item's scene");
    if (!picture)
        return;
    // The nodes nest as slot position, scale, picture. Animations and the carried item share the
    // scale node, which leaves the slot's position out of what they show.
    mPicture = picture;
    mScaleNode = new Ovek::SGx2dScreenScale(TVector2<float>(1.0f, 1.0f), mPicture.get());
    mSlotNode = new Ovek::SGxPosition(Vector3(), mScaleNode.get());
}

bool NewBeltPackItem::GetCountText(nstd::string& text) const
{
    const int parts = mDescription->count;
    if (shownCount < 2 && parts < 2)
        return false;
    // An item made of 5 parts with 2 in the slot gives "2/ 5", the total padded to two places; a
    // single-part item shown 3 times gives "3".
    text = parts > 1 ? StrFormat("%d/%2d", shownCount, parts) : StrFormat("%d", shownCount);
    return true;
}

void NewBeltPackItem::DropOne()
{
    if (count <= 0)
        return;
    if (mDescription->die1by1) {
        // Both counts go down by one because they can differ while a part is out of the slot:
        // count 3 with 2 shown becomes 2 and 1. Neither falls below 0.
        count = std::max(0, count - 1);
        shownCount = std::max(0, shownCount - 1);
    } else {
        count = 0;
        shownCount = 0;
    }
}

void NewBeltPackItem::SetTaken(bool take)
{
    if (!take)
        ++shownCount;
    else if (!mAnimations && shownCount > 0)
        --shownCount;
}

void NewBeltPackItem::SetPointed(bool pointed)
{
    mFlags = pointed ? uint8_t(mFlags | kPointed) : uint8_t(mFlags & ~kPointed);
}

void NewBeltPackItem::SetShown(bool shown) { mFlags = shown ? uint8_t(mFlags | kShown) : uint8_t(mFlags & ~kShown); }

void NewBeltPackItem::AcceptSlotNodes(Ovek::SGxVisitor& visitor)
{
    if (shownCount > 0 && IsShown() && mSlotNode)
        mSlotNode->accept(visitor);
    if (mJumpSign)
        mJumpSign->accept(visitor);
}

void NewBeltPackItem::accept(Ovek::SGxVisitor& visitor)
{
    for (Anima* anima = mAnimations.get(); anima != nullptr; anima = anima->next.get())
        anima->root->accept(visitor);
}

void NewBeltPackItem::ClearAnimations()
{
    // Unlinked one by one, so that no animation's release walks a long chain.
    while (mAnimations) {
        // This reference keeps the animation alive while the head moves on. Clearing its item
        // pointer then breaks the cycle in which item and animation hold each other.
        AnimaPtr first = mAnimations;
        mAnimations = first->next;
        first->next.reset();
        first->item.reset();
    }
}

void NewBeltPackItem::Update(float seconds, TVector2<float> slot, TVector2<float> screen)
{
    // A finishing animation may take the item out of the belt: it stays alive until here ends.
    NewBeltPackItemPtr self(this);
    const bool jumpItem = bool(mJumpSign);
    const TVector2<float> offset = mConfig ? mConfig->jump_item_offset : TVector2<float>(1.0f, 1.0f);

    screenPosition = screen;
    Vector3 slotPosition(slot.x, slot.y, 0.0f);
    if (jumpItem) {
        slotPosition.x += offset.x;
        slotPosition.y += offset.y;
        mJumpSign->setPosition(Vector3(slot.x, slot.y, 0.0f));
        screenPosition.x += offset.x;
        screenPosition.y += offset.y;
    }

    if (mScaleNode) {
        NewBeltPackConfig defaults;
        const NewBeltPackConfig& config = mConfig ? *mConfig : defaults;
        float sx = mScaleNode->scale().x;
        // The counts differ while a part is taken out or still flying in, and the picture then
        // grows as the selected one does. With selected_scale 1.5, a scale of 1.0 becomes 1.2
        // after 0.1 seconds and stops at 1.5.
        if (shownCount <= 0 || shownCount != count) {
            sx = std::min(config.selected_scale, sx + kScaleSpeed * seconds);
            slotPosition.z = -1.0f;
        } else if (IsPointed()) {
            const float target = jumpItem ? config.pointed_scale_jump_item : config.pointed_scale;
            sx = std::min(target, sx + kScaleSpeed * seconds);
            slotPosition.z = -1.0f;
        } else {
            const float target = jumpItem ? config.normal_scale_jump_item : config.normal_scale;
            // Shrinking stops at the target through max, as growing stops through min, so a long
            // frame cannot overshoot.
            sx = std::max(target, sx - kScaleSpeed * seconds);
        }
        mScaleNode->setScale(TVector2<float>(sx, sx));
    }
    if (mSlotNode)
        mSlotNode->setPosition(slotPosition);

    // The chain is detached first, since an animation's Update or Finish may start another one,
    // which puts itself at the front of mAnimations. Such a newcomer is kept and waits for the
    // next frame. Animations that go on are pushed back at the front, so their order turns round
    // each frame.
    AnimaPtr chain = std::move(mAnimations);
    mAnimations.reset();
    while (chain) {
        AnimaPtr anima = chain;
        chain = anima->next;
        anima->next.reset();
        if (anima->Update(seconds)) {
            anima->next = mAnimations;
            mAnimations = anima;
        } else {
            anima->Finish();
            // Cut only after Finish, which may still need the item.
            anima->item.reset();
        }
    }
}
