// Appearance and merge of belt items.
#include "InGame/Belt/BeltActions.h"

// Appearance -------------------------------------------------------------------------------

Appear::Appear(NewBeltPackWidget& owner, const nstd::string& id, TVector2<float> start)
    : BeltPackAction(owner), mFreezeLeft(owner.GetAppearSettings().freeze_time), mStart(start), mId(id)
{
    mItem = owner.FindItem(id);
    // An id that the belt does not hold yet counts as new. Its item is appended later, in Run,
    // once the belt has stopped scrolling.
    mNew = !mItem;
    if (mNew)
        owner.ClampFirst(true);
    else if (!owner.IsItemInView(id))
        owner.ScrollToItem(id, false);
}

// Steps through the appearance over many calls: wait for scrolling to end, start the zoom, hold,
// launch the flight, then wait for the landing. True means there is more to do, false that the
// action is over.
bool Appear::Run(float seconds)
{
    if (belt->IsScrolling())
        return true;
    const NewBeltPackWidget::AppearSettings& settings = belt->GetAppearSettings();
    if (!mStarted) {
        mStarted = true;
        if (mNew) {
            NewBeltPackItemInfo* description = belt->FindInfo(mId);
            // An id without a description ends the action here, before a zoom, caption or sound
            // has started.
            if (description == nullptr)
                return false;
            mItem = belt->AppendItem(description, 1);
        }
        mZoom = new ItemAppear(mItem.get(), mStart, mNew, TVector2<float>(settings.scale_start, settings.scale_finish),
                               TVector2<float>(settings.vis_start, settings.vis_finish), settings.fade_in);
        belt->GetCaption().Show(mStart, mItem->GetInfo()->tooltip);
        belt->StartAppearParticles(mStart);
        belt->PlayBornSound("SOUND_BELTPACK_APPLY_BORN", mItem->GetInfo()->sound_born);
        return true;
    }
    // The landing is seen through the counts alone: the zoom leaves shownCount one short and
    // FlyToBeltPack::Finish adds it back, so a stack going from 2 to 3 is done when shownCount
    // rises from 2 to 3. The test above zero keeps an empty 0 of 0 from passing as landed.
    if (mItem->shownCount > 0 && mItem->shownCount == mItem->count)
        return false;
    if (mZoom && mZoom->IsDone()) {
        if (!mFreezeOver) {
            // The hold starts to run down only when the zoom is done. Hurry sets mFreezeOver, so
            // the next call after the zoom goes straight on to the flight.
            mFreezeLeft -= seconds;
            if (mFreezeLeft <= 0.0f)
                mFreezeOver = true;
        }
        if (!mFreezeOver)
            return true;
        mZoom->Finish();
        // Dropping the zoom keeps this block from running again, so one flight is launched. The
        // flight begins at the zoom's end scale and start point, so the picture does not jump.
        mZoom.reset();
        new FlyToBeltPack(mItem.get(), mStart, settings.scale_finish, belt->GetConfig().selected_scale);
        if (GameEvents* events = belt->FindAppearedEvents(mId))
            events->Execute();
        belt->ClearBornId();
        belt->GetCaption().Hide();
    }
    return true;
}

// Merge --------------------------------------------------------------------------------------

MergeItems::MergeItems(NewBeltPackWidget& owner, const tesk::vector<nstd::string>& ids, const nstd::string& resultId,
                       TVector2<float> target)
    : BeltPackAction(owner), mMergedIds(ids), mResultId(resultId), mTarget(target)
{
    for (const nstd::string& id : ids) {
        // At most one id takes off here; the others queue in their given order. With A out of view
        // and B and C in view, B flies while A and C wait.
        if (!mFlying && TryStart(id))
            continue;
        mWaitingIds.push_back(id);
    }
}

bool MergeItems::TryStart(const nstd::string& id)
{
    // While the belt hides itself no slot counts as in view for the other Parts; a merge
    // only needs the item's slot inside the strip, so that it always ends.
    if (!belt->IsItemSlotVisible(id))
        return false;
    NewBeltPackItem* item = belt->FindItem(id);
    // No part lies in the slot yet, for example while a new item is still flying in, so the id
    // stays queued for a later try.
    if (item->shownCount <= 0)
        return false;
    // The flight keeps a plain pointer to this merge and calls OnItemArrived through it, so the
    // merge has to outlive the flight.
    new NewItemFlyToMerge(item, this, mTarget);
    mFlying = true;
    return true;
}

bool MergeItems::Run(float)
{
    if (belt->IsScrolling() || mFlying)
        return true;
    // Ids are sent one at a time, from the front of the queue. An id that cannot start makes the
    // belt scroll to it, and a later call tries again once the scrolling has ended.
    if (!mWaitingIds.empty()) {
        const nstd::string id = mWaitingIds.front();
        if (TryStart(id))
            mWaitingIds.erase(mWaitingIds.begin());
        else if (!belt->FindItem(id))
            mWaitingIds.erase(mWaitingIds.begin());  // gone meanwhile: nothing to send
        else
            belt->ScrollToItem(id, false);
    }
    return true;
}

void MergeItems::OnItemArrived(NewBeltPackItem* item, TVector2<float> point)
{
    // The belt releases this merge inside Born; it stays alive until here returns.
    boost::intrusive_ptr<MergeItems> self(this);
    for (auto it = mMergedIds.begin(); it != mMergedIds.end(); ++it) {
        if (*it != item->GetId())
            continue;
        belt->StartMergedParticles(point);
        belt->Die(*it);
        // Erasing invalidates the iterator, so the loop must leave at once. Clearing mFlying lets
        // Run send the next waiting id.
        mMergedIds.erase(it);
        mFlying = false;
        break;
    }
    // The result is born only after the last ingredient has arrived: with two ids, the first
    // arrival leaves one in the list and the second empties it.
    if (mMergedIds.empty())
        belt->Born(mResultId);
}
