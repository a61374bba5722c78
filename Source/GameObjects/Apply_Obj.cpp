// Apply objects: picked up, carried with their held picture and offered to other objects.
#include "GameObjects/Apply_Obj.h"

#include "GameObjects/GameObj_SelectionManager.h"
#include "Events/GameNames.h"
#include "GameObjects/HeldPicture.h"
#include "GameObjects/KindAttributes.h"
#include "tesk/core/Generator.h"

void CloseCloseUpOnTake(GameObjectCloseUp* closeUp)
{
    // An object that lies in no close-up passes null here, and nothing is raised for it.
    if (closeUp != nullptr && closeUp->ClosesOnTake())
        Ovek::GenerateEvent(GameEvent_Container{closeUp->GetName(), false, 0.0f, 0.0f});
}

Apply_Obj::Apply_Obj(int32_t kind) : GameObject(kind)
{
    mHighlight = Ovek::Color(kApplyHighlight);
}

void Apply_Obj::LoadAttributes(VFS::IOArchive& ar, const StringTable* strings)
{
    GameObject::LoadAttributes(ar, strings);
    VFS::TryReadBoolAttr(ar, "deselect", mDeselect);
    VFS::ReadNameAttr(ar, "_m", tesk::names::kFile, mHeldName);
    TryReadFloatPairAttr(ar, "pos_m", mHeldPos);
}

void Apply_Obj::CreateVisuals()
{
    GameObject::CreateVisuals();
    // An object without a level still asks for its held picture, with an empty folder and no
    // strings.
    const nstd::string folder = mLevel != nullptr ? mLevel->GetLevelFolder() : nstd::string();
    const StringTable* strings = mLevel != nullptr ? mLevel->GetLocationStrings() : nullptr;
    mHeldVisual = HeldPicture::MakeHeld(HeldPicture::Named(folder, mHeldName, GetLocalName(), "_m"), mHeldPos, strings,
                                        "Apply_Obj");
}

void Apply_Obj::ReleaseVisuals()
{
    GameObject::ReleaseVisuals();
    mHeldVisual.reset();
}

void Apply_Obj::SetVisualAlpha(float dt)
{
    // The fade advances before the null check, so it keeps its pace for an object that has no held
    // picture.
    const float alpha = AdvanceFade(dt);
    if (!mHeldVisual)
        return;
    // One fade drives two pictures, and only one of them shows: the held picture once the object
    // is carried or done, the object's own picture otherwise. The held picture takes the alpha as
    // a fraction, the object as a whole number up to 255, so 0.5 becomes 127.
    if (mSelected || mFinished) {
        HeldPicture::SetAlpha(mHeldVisual.get(), alpha);
        setAlpha(0);
    } else {
        HeldPicture::SetAlpha(mHeldVisual.get(), 0.0f);
        setAlpha(static_cast<int32_t>(alpha * 255.0f));
    }
}

void Apply_Obj::Finish()
{
    GameObject::Finish();
    Ovek::GenerateEvent(GameEvent_SetDeselect{0.0f, mSettings.name});
}

bool Apply_Obj::OnClick(GameObj_SelectionManager& manager, int32_t button)
{
    // The click may run content that releases this object, and it is still needed for Select
    // below.
    GameObjectPtr keep(this);
    // Read before the base class handles the click, which may change what the hand holds. An
    // object clicked while another is carried is therefore not picked up by the same click.
    const bool carried = manager.GetCarried() != nullptr;
    const bool taken = GameObject::OnClick(manager, button);
    if (taken && !carried)
        manager.Select(this);
    return taken;
}

Fendle::TRect<int32_t> Apply_Obj::GetRect() const
{
    // A carried object gives an empty rectangle, so it takes up no area in the level while it is
    // in the hand.
    return mSelected ? Fendle::TRect<int32_t>(0, 0, 0, 0) : GameObject::GetRect();
}

bool Apply_Obj::Select()
{
    if (!IsEnabled())
        return false;
    CloseCloseUpOnTake(mCloseUp);
    // Set before the event and the "Selected" block, so whatever they run already sees the object
    // as carried.
    mSelected = true;
    Ovek::GenerateEvent(GameEvent_isSelected{mSettings.name, true});
    RunBlock("Selected");
    return true;
}

void Apply_Obj::Deselect()
{
    // A second call stops here, so letting go is announced once for each time the object was
    // carried.
    if (!mSelected)
        return;
    GameObject::Deselect();
    mSelected = false;
    Ovek::GenerateEvent(GameEvent_isSelected{mSettings.name, false});
}

void Apply_Obj::Released(GameObj_SelectionManager& manager, Selectable* target)
{
    // Released over nothing, the object leaves the hand only if its description set "deselect";
    // otherwise it stays carried.
    if (mSelected && target == nullptr && mDeselect)
        manager.DropCarried();
}
