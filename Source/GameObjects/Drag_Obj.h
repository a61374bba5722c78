// Drag_Obj: an object dragged with the button held: it follows the mouse, or turns the drag
// into a progress (0..1) that drives its first animation or picks its state.
#pragma once

#include "GameObjects/GameObject.h"

class Drag_Obj : public GameObject {
public:
    // The drag flags.
    enum : uint8_t {
        kAnimationControl = 1,
        kStateControl = 2,
        kRadiusDrag = 4,
        kRadiusDragFromLastPoint = 8,
        kLinearDrag = 16,
    };

    explicit Drag_Obj(int32_t kind = kDragObj);

    void CreateVisuals() override;
    void SetupInLevel(GameObjectOwner* level) override;
    void SaveState(ObjectState& record) override;
    void RestoreState(const ObjectState& record) override;
    void LoadAttributes(VFS::IOArchive& ar, const StringTable* strings) override;
    // Done: the hand lets the object go.
    void Finish() override;

    bool OnClick(GameObj_SelectionManager& manager, int32_t button) override;
    void Draw(Fendle::Graphics& g, Fendle::TPoint<int32_t> origin, int32_t mode) override;
    void DragTo(const SelectionState& state, TVector2<float> delta) override;
    void BeginDrag(TVector2<float> press, int32_t button) override;
    int32_t GetMouseKind() const override { return kDragInPlace; }

    // Values outside 0..1 (and values that are no number) are ignored.
    void SetProgress(float value);
    float Progress() const { return mProgress; }
    uint8_t DragFlags() const { return mDragFlags; }
    Fendle::TPoint<int32_t> StateRange() const { return mStateRange; }
    float AnimationTime() const { return mAnimationTime; }

private:
    // The clockwise angle of the mouse around the object as a progress, 1 straight up.
    float MouseAngleProgress(TVector2<float> mouse) const;

    bool mMovable = true;
    bool mControl = false;
    uint8_t mDragFlags = 0;
    int32_t mAngleOffset = 0;
    float mProgress = 0.0f;
    float mLastAngleProgress = 0.0f;
    float mStartProgress = -1.0f;
    float mLength = 0.0f;
    float mDragAngle = 0.0f;  // degrees
    Fendle::TPoint<int32_t> mStateRange{0, 0};
    TVector2<float> mPress{0.0f, 0.0f};
    TVector2<float> mCurrent{-1.0f, -1.0f};
    float mAnimationTime = 0.0f;
    GameAnimaPtr mDriven;
    nstd::string mDragType;
};
