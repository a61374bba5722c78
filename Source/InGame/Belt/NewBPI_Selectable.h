// NewBPI_Selectable: the carried-object face of the item the player has taken out of the
// belt, so that a level's selection manager offers it like a game object.
#pragma once

#include "GameObjects/Selectable.h"
#include "InGame/Belt/NewBeltPackItem.h"

class NewBeltPackWidget;
class Selected_Obj;

class NewBPI_Selectable : public Selectable {
public:
    // "BeltPack." + the item's id, built on first use; empty without an item.
    const nstd::string& GetName() const override;
    bool IsHit(const SelectionState&) const override { return false; }
    float GetDepth() const override { return 0.0f; }
    bool AcceptsItems() const override { return true; }
    Ovek::SGxNodePtr GetHeldVisual() override;
    bool Select() override;
    void Deselect() override { mHeld = false; }
    void Released(GameObj_SelectionManager& manager, Selectable* target) override;
    int32_t GetMouseKind() const override { return kCarried; }

    // Every frame: the belt decides what is held and the holder mirrors it; a drop by the
    // selection manager puts the item back into its slot.
    void SyncWithBelt(float seconds, NewBeltPackWidget& belt, Selected_Obj& holder);

    NewBeltPackItem* GetItem() const { return mItem.get(); }
    bool IsHeld() const { return mHeld; }

private:
    NewBeltPackItemPtr mItem;
    bool mHeld = false;
    mutable nstd::string mName;
};
