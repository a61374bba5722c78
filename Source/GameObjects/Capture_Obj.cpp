// Capture objects: carried onto an object, they hold it captured under their captured
// picture until they are picked up again, told to let go or done.
#include "GameObjects/Capture_Obj.h"

#include "GameObjects/Apply_Obj.h"
#include "Events/GameNames.h"
#include "GameObjects/GameObj_SelectionManager.h"
#include "GameObjects/HeldPicture.h"
#include "GameObjects/KindAttributes.h"
#include "Events/QualifyName.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/core/Generator.h"

// Three fields decide how the object behaves: mSelected means it is carried, mCaptive remembers
// the last target that accepted it, and mHolding says whether that target is held now. Released
// sets the last two, LetGo clears only mHolding, and RunDone may forget the captive altogether.
// Drawing, GetRect and HitTest read these fields afresh on each call, so a change to one of them
// needs no further notice.
Capture_Obj::Capture_Obj(int32_t kind) : GameObject(kind)
{
    mHighlight = Ovek::Color(kCaptureHighlight);
    Ovek::Generator<GameEvent_Decapture>::Instance().Subscribe(this, 0);
}

Capture_Obj::~Capture_Obj()
{
    // Ends the subscription made in the constructor, so no event is delivered to a destroyed
    // object. The cast names the Subscriber base that is meant.
    static_cast<Ovek::Subscriber<GameEvent_Decapture>*>(this)->UnsubscribeAll();
}

void Capture_Obj::LoadAttributes(VFS::IOArchive& ar, const StringTable* strings)
{
    GameObject::LoadAttributes(ar, strings);
    VFS::TryReadBoolAttr(ar, "deselect", mDeselect);
    VFS::ReadNameAttr(ar, "captured_obj", game_names::kObject, mCapturedObjectName);
    VFS::TryReadBoolAttr(ar, "release_when_done", mReleaseWhenDone);
    VFS::TryReadBoolAttr(ar, "deselect_on_last_captured", mDeselectOnLastCaptured);
    VFS::ReadNameAttr(ar, "_m", tesk::names::kFile, mHeldName);
    VFS::ReadNameAttr(ar, "_c", tesk::names::kFile, mCapturedName);
    TryReadFloatPairAttr(ar, "pos_m", mHeldPos);
    // Relies on "pos_m" having been read just above: with "pos_m" at 10, 20 and no "pos_c", both
    // pictures start at 10, 20.
    if (!TryReadFloatPairAttr(ar, "pos_c", mCapturedPos))
        mCapturedPos = mHeldPos;
}

void Capture_Obj::SetupInLevel(GameObjectOwner* level)
{
    GameObject::SetupInLevel(level);
    // The level's name is first at hand here, not while the attributes load. An empty name is left
    // empty, so it still means that nothing is captured.
    if (!mCapturedObjectName.empty() && level != nullptr)
        QualifyName(mCapturedObjectName, level->GetLevelName());
}

void Capture_Obj::CreateVisuals()
{
    GameObject::CreateVisuals();
    const nstd::string folder = mLevel != nullptr ? mLevel->GetLevelFolder() : nstd::string();
    const StringTable* strings = mLevel != nullptr ? mLevel->GetLocationStrings() : nullptr;
    const HeldPicture::Source held = HeldPicture::Named(folder, mHeldName, GetLocalName(), "_m");
    mHeldVisual = HeldPicture::MakeHeld(held, mHeldPos, strings, "Capture_Obj");

    const HeldPicture::Source captured = HeldPicture::Named(folder, mCapturedName, GetLocalName(), "_c");
    // Alpha 0 keeps the captured picture invisible from its creation until SetVisualAlpha raises
    // it.
    const Ovek::Color hidden(255, 255, 255, 0);
    // The captured picture is the first that loads of: captured scene, captured image, held image,
    // held scene. So either the sprite or the scene is set, never both, and the methods below can
    // test one and then the other. If nothing loads, both stay null.
    if (Ovek::SGxNodePtr scene = HeldPicture::LoadScene(captured)) {
        // The position node sits inside the colour node, so MoveCaptured and SetCapturedAlpha can
        // each change their own node without touching the other.
        mCapturedScenePosition = new Ovek::SGxPosition(Vector3(mCapturedPos.x, mCapturedPos.y, 0.0f), scene.get());
        mCapturedScene = new Ovek::SGxColor(hidden, mCapturedScenePosition);
        HeldPicture::ApplyStrings(mCapturedScene.get(), strings, "Capture_Obj");
    } else {
        boost::intrusive_ptr<Fendle::Image> image = HeldPicture::LoadImage(captured);
        if (!image)
            image = HeldPicture::LoadImage(held);
        if (image) {
            mCapturedSprite = new Ovek::SGxSprite(image.get());
            mCapturedSprite->setOffset(Vector3(mCapturedPos.x, mCapturedPos.y, 0.0f));
            mCapturedSpriteColor = new Ovek::SGxSpriteColor(hidden);
            mCapturedSprite->attachFramer(mCapturedSpriteColor);
        } else if (Ovek::SGxNodePtr heldScene = HeldPicture::LoadScene(held)) {
            mCapturedScene = new Ovek::SGxColor(hidden, heldScene.get());
            HeldPicture::ApplyStrings(mCapturedScene.get(), strings, "Capture_Obj");
            // The held scene's own first position node is the one that follows the captive.
            Ovek::SGxFindVisitorT<Ovek::SGxPosition> position;
            heldScene->accept(position);
            mCapturedScenePosition = position.result();
        }
    }
    // A captured scene says how large a spot it covers over its captive; without that it
    // covers none and the captive under it cannot be clicked through it.
    mCapturedSceneSize.reset();
    if (mCapturedScene) {
        Ovek::SGxFindVisitorT<Ovek::SGxUserProps> props;
        mCapturedScene->accept(props);
        if (props.result() != nullptr)
            mCapturedSceneSize = props.result()->properties().GetPoint("GameObjectSize", Fendle::TPoint<int>(0, 0));
    }
    if (mCapturedScene)
        mGroup->addChild(mCapturedScene.get());
    if (mCapturedSprite)
        mGroup->addChild(mCapturedSprite.get());
}

void Capture_Obj::ReleaseVisuals()
{
    GameObject::ReleaseVisuals();
    mHeldVisual.reset();
    mCapturedSprite.reset();
    // The plain pointers are cleared together with the nodes that own them. The alpha and position
    // methods test them for null and would otherwise reach into released nodes.
    mCapturedSpriteColor = nullptr;
    mCapturedScene.reset();
    mCapturedScenePosition = nullptr;
    mCapturedSceneSize.reset();
}

int32_t Capture_Obj::CapturedAlpha() const
{
    if (mCapturedSpriteColor != nullptr)
        return mCapturedSpriteColor->color().a;
    return mCapturedScene ? mCapturedScene->color().a : 0;
}

// Reads the colour back and replaces only its alpha, so the red, green and blue parts are kept.
// Without a captured picture it does nothing.
void Capture_Obj::SetCapturedAlpha(int32_t alpha)
{
    if (mCapturedSpriteColor != nullptr) {
        Ovek::Color colour = mCapturedSpriteColor->color();
        colour.a = alpha;
        mCapturedSpriteColor->setColor(colour);
    } else if (mCapturedScene) {
        Ovek::Color colour = mCapturedScene->color();
        colour.a = alpha;
        mCapturedScene->setColor(colour);
    }
}

Vector3 Capture_Obj::CapturedPosition() const
{
    if (mCapturedSprite)
        return mCapturedSprite->offset();
    return mCapturedScenePosition != nullptr ? mCapturedScenePosition->position() : Vector3();
}

void Capture_Obj::MoveCaptured(const Vector3& position)
{
    if (mCapturedSprite)
        mCapturedSprite->setOffset(position);
    else if (mCapturedScenePosition != nullptr)
        mCapturedScenePosition->setPosition(position);
}

void Capture_Obj::SetVisualAlpha(float dt)
{
    const float alpha = AdvanceFade(dt);
    const int32_t full = static_cast<int32_t>(alpha * 255.0f);
    if (!mHeldVisual)
        return;
    // Comes before the holding case because RunDone has forgotten the captive by then: the
    // captured picture stays where RunDone put it and no longer follows anything.
    if (mFinished && mReleaseWhenDone) {
        SetCapturedAlpha(full);
        HeldPicture::SetAlpha(mHeldVisual.get(), 0.0f);
        setAlpha(0);
    } else if (mHolding && mCaptive != nullptr) {
        // Moved again on each call, so the picture follows a captive that moves. A captive at
        // depth 5.0 puts it at 4.9.
        Vector3 position = mCaptive->GetPos();
        position.z -= kCapturedDepthOffset;
        MoveCaptured(position);
        SetCapturedAlpha(full);
        HeldPicture::SetAlpha(mHeldVisual.get(), 0.0f);
        setAlpha(0);
    } else {
        SetCapturedAlpha(0);
        HeldPicture::SetAlpha(mHeldVisual.get(), mSelected ? alpha : 0.0f);
        setAlpha(mSelected ? 0 : full);
    }
}

// mHolding is cleared before the captive is told, so a call that comes back here from SetCaptured
// returns at once. mCaptive is kept because Deselect may capture the same object again.
void Capture_Obj::LetGo()
{
    if (mCaptive == nullptr || !mHolding)
        return;
    mHolding = false;
    mCaptive->SetCaptured(this, false);
}

void Capture_Obj::Update(float dt)
{
    // Holds the object through the whole call, as the pending releases are still used after
    // GameObject::Update has run.
    GameObjectPtr keep(this);
    GameObject::Update(dt);
    mPendingReleases.Update(dt, [this](const GameEvent_Decapture&) { LetGo(); });
}

void Capture_Obj::OnEvent(GameEvent_Decapture& record)
{
    if (!AcceptsEvent(record.obj_name))
        return;
    // A true result lets the captive go now; a release that stays pending reaches LetGo through
    // Update.
    if (mPendingReleases.Arrive(record))
        LetGo();
}

void Capture_Obj::RunDone()
{
    GameObjectPtr keep(this);
    GameObject::RunDone();
    // Tested after the base call, so a captive that was let go during it is not told a second
    // time.
    if (mCaptive == nullptr || !mHolding || !mReleaseWhenDone)
        return;
    mCaptive->SetCaptured(this, false);
    mHolding = false;
    // The captive's position has to be read before mCaptive is cleared below. It fixes the final
    // place of both the captured picture and the object's own visual.
    Vector3 position = mCaptive->GetPos();
    position.z -= kCapturedDepthOffset;
    MoveCaptured(position);
    if (mVisual)
        mVisual->SetPosition(position);
    mCaptive = nullptr;
    mCaptiveLife.reset();
}

void Capture_Obj::Finish()
{
    GameObject::Finish();
    Ovek::GenerateEvent(GameEvent_SetDeselect{0.0f, mSettings.name});
}

// A carried object covers nothing. One that holds a captive covers its captured picture, centred,
// and falls back to the plain rectangle when it has no such picture.
Fendle::TRect<int32_t> Capture_Obj::GetRect() const
{
    if (mSelected)
        return Fendle::TRect<int32_t>(0, 0, 0, 0);
    if (mHolding && mCaptive != nullptr) {
        const Vector3 at = mCaptive->GetPos();
        const int32_t x = static_cast<int32_t>(at.x);
        const int32_t y = static_cast<int32_t>(at.y);
        if (mCapturedSprite) {
            const Fendle::Image* image = mCapturedSprite->image();
            // The size is that of one cel: an image 128 wide with 4 columns gives 32, so a captive
            // at x 100 gives a left edge of 84. The lower bound of 1 prevents a division by zero.
            const int32_t w = image != nullptr ? image->GetWidth() / std::max(image->GetCols(), 1) : 0;
            const int32_t h = image != nullptr ? image->GetHeight() / std::max(image->GetRows(), 1) : 0;
            return Fendle::TRect<int32_t>(x - w / 2, y - h / 2, w, h);
        }
        if (mCapturedScene) {
            if (mCapturedScenePosition == nullptr)
                return Fendle::TRect<int32_t>(0, 0, 0, 0);
            const Vector3 p = mCapturedScenePosition->position();
            const int32_t px = static_cast<int32_t>(p.x);
            const int32_t py = static_cast<int32_t>(p.y);
            if (!mCapturedSceneSize)
                return Fendle::TRect<int32_t>(px, py, 0, 0);
            const int32_t w = mCapturedSceneSize->x;
            const int32_t h = mCapturedSceneSize->y;
            return Fendle::TRect<int32_t>(px - w / 2, py - h / 2, w, h);
        }
    }
    return GameObject::GetRect();
}

bool Capture_Obj::HitTest(TVector2<float> point) const
{
    if (!mHolding || mCaptive == nullptr)
        return GameObject::HitTest(point);
    const int32_t px = static_cast<int32_t>(point.x);
    const int32_t py = static_cast<int32_t>(point.y);
    if (mCapturedSprite) {
        const Fendle::Image* image = mCapturedSprite->image();
        const int32_t w = image != nullptr ? image->GetWidth() / std::max(image->GetCols(), 1) : 0;
        const int32_t h = image != nullptr ? image->GetHeight() / std::max(image->GetRows(), 1) : 0;
        const Vector3 at = mCapturedSprite->offset();
        // With a cel 32 wide at x 100, left is 84 and the test below accepts px from 82 to 118.
        const int32_t left = static_cast<int32_t>(at.x) - w / 2;
        const int32_t top = static_cast<int32_t>(at.y) - h / 2;
        // A 6 x 6 square around the point against the picture's cel.
        return px + 3 > left && px - 3 < left + w && py + 3 > top && py - 3 < top + h;
    }
    if (mCapturedScene) {
        // The left and top edges count as inside, the right and bottom ones as outside, so a
        // rectangle of no size is never hit.
        const Fendle::TRect<int32_t> rect = GetRect();
        return px >= rect.mX && py >= rect.mY && px < rect.mX + rect.mWidth && py < rect.mY + rect.mHeight;
    }
    return false;
}

bool Capture_Obj::OnClick(GameObj_SelectionManager& manager, int32_t button)
{
    GameObjectPtr keep(this);
    if (!GameObject::OnClick(manager, button))
        return false;
    manager.Select(this);
    // Does nothing if selecting has already let the captive go, since LetGo checks mHolding first.
    LetGo();
    return true;
}

bool Capture_Obj::Select()
{
    if (!IsEnabled())
        return false;
    CloseCloseUpOnTake(mCloseUp);
    mSelected = true;
    // The captive is freed before the "Selected" block runs, so the block finds it already
    // released.
    LetGo();
    RunBlock("Selected");
    return true;
}

void Capture_Obj::Deselect()
{
    if (!mSelected)
        return;
    GameObject::Deselect();
    // Works because LetGo leaves mCaptive set: an object put back without a new target returns to
    // its last captive. If it has captured nothing yet, it is merely deselected.
    if (mDeselectOnLastCaptured && mCaptive != nullptr) {
        mCaptive->SetCaptured(this, true);
        mHolding = true;
    }
    mSelected = false;
}

void Capture_Obj::Released(GameObj_SelectionManager& manager, Selectable* target)
{
    if (!mSelected)
        return;
    // The target decides by its return value whether it is captured. The captive is recorded
    // before the hand drops the object, so whatever the drop sets off already sees it. After a
    // refusal the object stays on the hand unless "deselect" is set.
    if (target != nullptr && target != this && target->SetCaptured(this, true)) {
        mCaptive = target;
        mCaptiveLife = target->GetLifetime();
        mHolding = true;
        manager.DropCarried();
        return;
    }
    if (mDeselect)
        manager.DropCarried();
}

void Capture_Obj::SaveState(ObjectState& record)
{
    GameObject::SaveState(record);
    record.GE_Decaptures = mPendingReleases.Items();
    // A captive that is only remembered is not saved, so the name stands for one held at the time
    // of saving.
    if (mHolding && mCaptive != nullptr)
        record.CapturedObjName = mCaptive->GetName();
}

void Capture_Obj::RestoreState(const ObjectState& record)
{
    GameObject::RestoreState(record);
    // Put straight into the queue instead of through OnEvent, so no release runs during the
    // restore itself.
    for (const GameEvent_Decapture& release : record.GE_Decaptures)
        mPendingReleases.Items().push_back(release);
    // An empty name replaces "captured_obj": nothing is captured again.
    mCapturedObjectName = record.CapturedObjName;
}
