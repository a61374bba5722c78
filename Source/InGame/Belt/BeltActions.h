// The belt's actions: an item appearing (zoom, hold, flight into its slot) and a set of items
// merging into a new one.
#pragma once

#include "InGame/Belt/BeltItemAnimations.h"
#include "InGame/Belt/NewBeltPackWidget.h"

class Appear : public NewBeltPackWidget::BeltPackAction {
public:
    Appear(NewBeltPackWidget& owner, const nstd::string& id, TVector2<float> start);
    bool Run(float seconds) override;
    // Skips the rest of the hold; the zoom and the flight still play.
    void Hurry() override { mFreezeOver = true; }

    NewBeltPackItem* GetItem() const { return mItem.get(); }

private:
    bool mFreezeOver = false;
    float mFreezeLeft;
    TVector2<float> mStart;
    nstd::string mId;
    bool mNew;
    bool mStarted = false;
    boost::intrusive_ptr<ItemAppear> mZoom;
    NewBeltPackItemPtr mItem;
};

class MergeItems : public NewBeltPackWidget::BeltPackAction, public MergeItemsParent {
public:
    MergeItems(NewBeltPackWidget& owner, const tesk::vector<nstd::string>& ids, const nstd::string& resultId,
               TVector2<float> target);
    // Ends only when the result's birth replaces it.
    bool Run(float seconds) override;
    void OnItemArrived(NewBeltPackItem* item, TVector2<float> point) override;

private:
    // Sends the item's parts off when its slot shows.
    bool TryStart(const nstd::string& id);

    tesk::vector<nstd::string> mMergedIds;
    tesk::vector<nstd::string> mWaitingIds;
    nstd::string mResultId;
    TVector2<float> mTarget;
    bool mFlying = false;
};
