// Key_Obj: a collecting object that shows the items it wants as a circle menu: a ring
// around it and one small circle per item, where a carried item is dropped.
#pragma once

#include "GameObjects/Collect_Obj.h"
#include "GameObjects/HeldPicture.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxSpriteColor.h"
#include "tesk/_ovek/SGxSpriteScale.h"

// One small circle of the menu: the item's picture over or under its disc; drawn only while
// its alpha is above 0.
class SmallCirle : public Ovek::SGxNode {
public:
    SmallCirle(const nstd::string& name, const HeldPicture::Source& pictureBase, bool alt, const Vector3& position);

    void accept(Ovek::SGxVisitor& visitor) override;

    void SetAlpha(float alpha);
    void SetScale(float scale);
    void SetPosition(float x, float y);
    void SetFound(bool found);
    // Drops the sprites; the next visit builds them again.
    void Release();

    bool IsFound() const { return mFound; }
    bool Names(const nstd::string& name) const { return mName == name; }
    const nstd::string& Name() const { return mName; }
    const Vector3& Position() const { return mPosition; }
    float Alpha() const { return mAlpha; }
    bool IsBuilt() const { return mBuilt; }

private:
    struct Picture {
        boost::intrusive_ptr<Ovek::SGxSprite> sprite;
        Ovek::SGxSpriteColor* colour = nullptr;  // owned by the sprite
        Ovek::SGxSpriteScale* scale = nullptr;   // owned by the sprite
    };
    void Build();
    void Apply(Picture& picture, float depthOffset) const;
    static Picture MakePicture(Fendle::Image* image);

    bool mFound = false;
    bool mBuilt = false;
    bool mAlt = false;
    nstd::string mName;
    HeldPicture::Source mPictureBase;
    Vector3 mPosition;
    float mAlpha = 0.0f;
    float mScale = 1.0f;
    Picture mDisc;
    Picture mPicture;
};

class Key_Obj : public Collect_Obj, public Ovek::Subscriber<GameEvent_isSelected> {
public:
    static constexpr uint32_t kKeyHighlight = 0xffcd2626;

    explicit Key_Obj(int32_t kind = kKeyObj);
    ~Key_Obj() override;

    bool IsGlowing() const override;
    void DebugKill() override;
    void CreateVisuals() override;
    void ReleaseVisuals() override;
    void Update(float dt) override;
    void SaveState(ObjectState& record) override;
    void RestoreState(const ObjectState& record) override;
    void LoadAttributes(VFS::IOArchive& ar, const StringTable* strings) override;

    void GetTooltip(nstd::string& text, TVector2<float> mouse) const override;
    int32_t GetCursorId() const override;
    bool OnClick(GameObj_SelectionManager& manager, int32_t button) override;
    bool IsHit(const SelectionState& state) const override;
    bool CanApply(const nstd::string& carriedName, const SelectionState& state) const override;

    using Collect_Obj::OnEvent;
    void OnEvent(GameEvent_isSelected& record) override;

    // The menu is wanted open and can show.
    bool MenuShowing() const;
    float MenuAlpha() const { return mMenuAlpha; }
    bool IsOpen() const { return mOpen; }
    const tesk::vector<boost::intrusive_ptr<SmallCirle>>& Circles() const { return mCircles; }
    // The centre of small circle i at the current menu alpha.
    TVector2<float> CircleCentre(size_t index) const;
    float BigRadius() const { return mBigRadius; }
    float SmallRadius() const { return mSmallRadius; }

private:
    float MenuScale() const;
    TVector2<float> MenuCentre() const;
    bool RingHit(TVector2<float> point) const;
    bool CircleHit(size_t index, TVector2<float> point) const;
    // The small circle the carried item would go to at the point, or -1.
    int32_t ApplyTarget(const nstd::string& carriedName, TVector2<float> point) const;

    int32_t mMenuAngle = 30;
    TVector2<float> mOffset{0.0f, 0.0f};
    float mStep = 0.71f;
    int32_t mRadius = 103;
    bool mAllSimples = false;
    float mMenuAlpha = 0.0f;
    tesk::vector<boost::intrusive_ptr<SmallCirle>> mCircles;
    boost::intrusive_ptr<Ovek::SGxSprite> mRing;
    Ovek::SGxSpriteColor* mRingColour = nullptr;  // owned by the ring
    Ovek::SGxSpriteScale* mRingScale = nullptr;   // owned by the ring
    float mBigRadius = 0.0f;
    float mSmallRadius = 0.0f;
    mutable bool mOverRing = false;
    bool mOpen = false;
    bool mItemCarried = false;
};
