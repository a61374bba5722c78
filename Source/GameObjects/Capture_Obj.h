// Capture_Obj: an object the player carries onto another object to capture it (a net over
// a moth); it shows a captured picture over its captive until it lets it go.
#pragma once

#include "GameObjects/GameObject.h"
#include "tesk/core/TPoint.h"

#include <optional>

class Capture_Obj : public GameObject, public Ovek::Subscriber<GameEvent_Decapture> {
public:
    static constexpr uint32_t kCaptureHighlight = 0xffff7f24;
    // The captured picture lies this much in front of the captive.
    static constexpr float kCapturedDepthOffset = 0.1f;

    explicit Capture_Obj(int32_t kind = kCaptureObj);
    ~Capture_Obj() override;

    bool HitTest(TVector2<float> point) const override;
    void CreateVisuals() override;
    void ReleaseVisuals() override;
    void SetupInLevel(GameObjectOwner* level) override;
    void Update(float dt) override;
    void SaveState(ObjectState& record) override;
    void RestoreState(const ObjectState& record) override;
    void LoadAttributes(VFS::IOArchive& ar, const StringTable* strings) override;
    void RunDone() override;
    // Done: the hand lets the object go.
    void Finish() override;

    bool OnClick(GameObj_SelectionManager& manager, int32_t button) override;
    Ovek::SGxNodePtr GetHeldVisual() override { return mHeldVisual; }
    Fendle::TRect<int32_t> GetRect() const override;
    bool Select() override;
    void Deselect() override;
    void Released(GameObj_SelectionManager& manager, Selectable* target) override;
    nstd::string GetCapturedObjectName() const override { return mCapturedObjectName; }

    using GameObject::OnEvent;
    void OnEvent(GameEvent_Decapture& record) override;

    // The object it holds captured now, or null.
    Selectable* Captive() const { return mHolding ? mCaptive : nullptr; }
    const PendingEvents<GameEvent_Decapture>& PendingReleases() const { return mPendingReleases; }
    // The captured picture's alpha (0..255) and where it lies.
    int32_t CapturedAlpha() const;
    Vector3 CapturedPosition() const;

protected:
    void SetVisualAlpha(float dt) override;

private:
    // Lets the captive go (it stays remembered for a later capture).
    void LetGo();
    void SetCapturedAlpha(int32_t alpha);
    void MoveCaptured(const Vector3& position);

    TVector2<float> mHeldPos{0.0f, 0.0f};
    TVector2<float> mCapturedPos{0.0f, 0.0f};
    nstd::string mHeldName;
    nstd::string mCapturedName;
    bool mReleaseWhenDone = false;
    bool mDeselect = false;
    bool mDeselectOnLastCaptured = false;
    PendingEvents<GameEvent_Decapture> mPendingReleases;
    boost::intrusive_ptr<Ovek::SGxColor> mHeldVisual;
    boost::intrusive_ptr<Ovek::SGxSprite> mCapturedSprite;
    Ovek::SGxSpriteColor* mCapturedSpriteColor = nullptr;  // owned by the sprite
    boost::intrusive_ptr<Ovek::SGxColor> mCapturedScene;
    Ovek::SGxPosition* mCapturedScenePosition = nullptr;  // owned by the scene
    // The spot a captured scene covers ("GameObjectSize" of its user properties), when it
    // has user properties.
    std::optional<Fendle::TPoint<int>> mCapturedSceneSize;
    // The captive lives in the same level; the counted reference keeps it alive while it
    // is remembered, whatever order the level releases its objects in.
    Selectable* mCaptive = nullptr;
    boost::intrusive_ptr<Ovek::GCRefable> mCaptiveLife;
    bool mHolding = false;
    nstd::string mCapturedObjectName;
};
