// The held belt item as the selection manager sees it.
#include "InGame/Belt/NewBPI_Selectable.h"

#include "GameObjects/GameObj_SelectionManager.h"
#include "InGame/Belt/NewBeltPackWidget.h"

// Mirrors the belt's held item into a level's selection, driven by SyncWithBelt. A newly held item
// is remembered and selected in the holder. If mHeld is cleared while the belt still holds the
// item, the next sync clears the belt's selection. Once the belt holds nothing, the holder drops
// it and the item and its cached name are forgotten.
const nstd::string& NewBPI_Selectable::GetName() const
{
    if (mName.empty() && mItem)
        mName = "BeltPack." + mItem->GetId();
    return mName;
}

Ovek::SGxNodePtr NewBPI_Selectable::GetHeldVisual() { return mItem ? mItem->GetPictureNode() : Ovek::SGxNodePtr(); }

bool NewBPI_Selectable::Select()
{
    mHeld = true;
    return true;
}

void NewBPI_Selectable::Released(GameObj_SelectionManager&, Selectable* target)
{
    // A release on a target leaves the item held; only a release over nothing lets it go.
    if (target == nullptr)
        mHeld = false;
}

void NewBPI_Selectable::SyncWithBelt(float, NewBeltPackWidget& belt, Selected_Obj& holder)
{
    NewBeltPackItem* held = belt.GetHeldItem();
    if (held != nullptr) {
        if (!mItem) {
            mItem = held;
            holder.Select(this);
        } else if (!mHeld) {
            belt.SetSelectedItem(nstd::string());
        }
        return;
    }
    if (mItem) {
        holder.Drop();
        mItem.reset();
        mName.clear();
    }
    mHeld = false;
}
