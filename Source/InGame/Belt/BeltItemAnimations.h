// The motions of belt items: the zoom of a new item, its flight into the slot, and the
// flight of merging parts to the meeting point.
#pragma once

#include "InGame/Belt/NewBeltPackItem.h"

// The inner control points of a flight from p0 to p3: it leaves p0 horizontally toward the
// target (never beyond the screen's sides) and comes down onto p3 from above.
struct FlightCurve {
    TVector2<float> p1;
    TVector2<float> p2;
    float distance = 0.0f;
};
FlightCurve FlightControlPoints(TVector2<float> p0, TVector2<float> p3);

// The new item's picture grows and fades in at its start point, then holds until cut.
class ItemAppear : public NewBeltPackItem::Anima {
public:
    // A new item's slot stays empty until the flight lands; an item already in the belt
    // counts one more part at once.
    ItemAppear(NewBeltPackItem* item, TVector2<float> start, bool isNew, TVector2<float> scales,
               TVector2<float> alphas, float duration);
    bool Update(float seconds) override;
    void Finish() override { mCut = true; }
    bool IsDone() const override { return mDone; }

private:
    float mElapsed = 0.0f;
    float mDuration;
    float mScaleStart, mScaleEnd;
    float mAlphaStart, mAlphaEnd;
    bool mDone = false;
    bool mCut = false;
};

// The picture flies from its start point into the item's slot, swelling in mid-flight.
class FlyToBeltPack : public NewBeltPackItem::Anima {
public:
    FlyToBeltPack(NewBeltPackItem* item, TVector2<float> start, float scaleStart, float scaleEnd);
    bool Update(float seconds) override;
    // The part has landed in the slot.
    void Finish() override { ++item->shownCount; }
    float GetDuration() const { return mDuration; }

private:
    TVector2<float> mP0, mP1, mP2, mP3;
    float mDuration;
    float mElapsed = 0.0f;
    float mBump;
    float mScaleStart;
    float mScaleChange;
};

class MergeItemsParent {
public:
    virtual ~MergeItemsParent() = default;
    // The last part of the item has reached the point.
    virtual void OnItemArrived(NewBeltPackItem* item, TVector2<float> point) = 0;
};

// One part leaves the slot and flies, turning once, to the merge point; the parts of a
// stack follow one another.
class NewItemFlyToMerge : public NewBeltPackItem::Anima {
public:
    NewItemFlyToMerge(NewBeltPackItem* item, MergeItemsParent* parent, TVector2<float> target);
    bool Update(float seconds) override;
    void Finish() override;
    float GetDuration() const { return mDuration; }

private:
    TVector2<float> mP0, mP1, mP2, mP3;
    float mBumpX, mBumpY;
    float mDuration;
    float mElapsed = 0.0f;
    float mSpin;
    float mSpawnPoint;
    MergeItemsParent* mParent;
};
