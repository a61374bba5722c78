// Apply_Obj: an object the player picks up with a click and uses on other objects.
#pragma once

#include "GameObjects/GameObject.h"

class Apply_Obj : public GameObject {
public:
    static constexpr uint32_t kApplyHighlight = 0xffc0ff3e;

    explicit Apply_Obj(int32_t kind = kApplyObj);

    void CreateVisuals() override;
    void ReleaseVisuals() override;
    void LoadAttributes(VFS::IOArchive& ar, const StringTable* strings) override;
    // Done: the hand lets the object go.
    void Finish() override;

    bool OnClick(GameObj_SelectionManager& manager, int32_t button) override;
    Ovek::SGxNodePtr GetHeldVisual() override { return mHeldVisual; }
    Fendle::TRect<int32_t> GetRect() const override;
    bool Select() override;
    void Deselect() override;
    void Released(GameObj_SelectionManager& manager, Selectable* target) override;
    int32_t GetMouseKind() const override { return kDragInPlace; }

    bool DeselectOnRefusal() const { return mDeselect; }
    TVector2<float> HeldPosition() const { return mHeldPos; }

protected:
    void SetVisualAlpha(float dt) override;

private:
    TVector2<float> mHeldPos{0.0f, 0.0f};
    nstd::string mHeldName;
    bool mDeselect = false;
    boost::intrusive_ptr<Ovek::SGxColor> mHeldVisual;
};

// Taking an object out of the close-up it lies in closes the close-up when its
// description asks so.
void CloseCloseUpOnTake(GameObjectCloseUp* closeUp);
