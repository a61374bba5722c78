// Game objects in the saved game: what an object writes into its record and how it takes
// itself back from one.
#include "GameObjects/GameObject.h"

#include <algorithm>

namespace {

// Converts an object to and from its saved record. SaveState writes the progress, animations, used
// items, pending actions, sounds and transform; RestoreState takes them back in a fixed order,
// state first and transform last. Between them, a single number tells linked, finished and active
// objects apart. References, links and animations are matched by name or id, so saved entries that
// no longer have a partner are ignored.
void SaveAppliedNames(const tesk::vector<ObjectRef>& refs, tesk::vector<nstd::string>& names)
{
    for (const ObjectRef& ref : refs) {
        if (ref.runtime)
            names.push_back(ref.name);
    }
}

void RestoreAppliedNames(const tesk::vector<nstd::string>& names, tesk::vector<ObjectRef>& refs)
{
    for (const nstd::string& name : names) {
        // No stop at the first match: references sharing a name are all marked.
        for (ObjectRef& ref : refs) {
            if (ref.name == name)
                ref.runtime = true;
        }
    }
}

template <class T>
void Append(tesk::vector<T>& to, const tesk::vector<T>& from)
{
    for (const T& item : from)
        to.push_back(item);
}

} // namespace

void GameObject::SaveState(ObjectState& record)
{
    record = ObjectState();
    record.id = GetLocalName();
    // Being linked outranks being finished: -2 means still linked, -1 finished, and otherwise the
    // state's index. RestoreState reads the same code.
    record.state = mLinked ? -2 : (mFinished ? -1 : mStateIndex);
    if (mLinked) {
        // Without linked objects the link is only a time delay, so the remaining delay is stored
        // in place of the list.
        if (mSettings.links.objects.empty()) {
            record.LinkDelay = mSettings.links.delay;
        } else {
            for (const LinkedObject& link : mSettings.links.objects)
                record.Links.push_back(LinkRecord{link.name, link.right});
        }
    }
    for (const GameAnimaPtr& handle : mAnimas) {
        GameAnimaRecord anima;
        // Handles whose Save returns false leave no entry.
        if (handle->Save(anima))
            record.Animas.push_back(anima);
    }
    SaveAppliedNames(mSettings.appliedObjects, record.AppliedObjs);
    SaveAppliedNames(mSettings.hoverObjects, record.ME_AppliedObjs);
    record.GE_ChangeStates = mPendingStates.Items();
    record.GE_SetDones = mPendingDones.Items();
    record.GE_Animas = mPendingAnimas.Items();
    if (mSounds)
        mSounds->SaveSounds(record.DelayedSounds, record.LoopedSounds);
    record.save_pos = mTransformTaken;
    record.x = mPosition.x;
    record.y = mPosition.y;
    record.z = mPosition.z;
    record.angle = mAngle;
    record.scaleX = mScale.x;
    record.scaleY = mScale.y;
    const Ovek::Color colour = getColor();
    record.colorR = colour.r;
    record.colorG = colour.g;
    record.colorB = colour.b;
    record.colorA = colour.a;
}

void GameObject::RestoreState(const ObjectState& record)
{
    // Finishing or changing state below may release the object; this reference holds it until the
    // end.
    GameObjectPtr keep(this);
    // RestoreAnimas works from this copy and not from the argument, so it must be set before that
    // call.
    mRestored = record;
    if (mSounds)
        mSounds->RestoreSounds(record.DelayedSounds, record.LoopedSounds);

    // Selects the one subscriber base meant, so that only the setRight subscription is ended.
    auto* rightHandler = static_cast<Ovek::Subscriber<GameEvent_setRight>*>(this);
    if (record.state < -1) {
        mLinked = true;
        // A positive delay means the link is waiting for time alone, so the linked objects and
        // their events are no longer needed.
        if (record.LinkDelay > 0.0f) {
            rightHandler->UnsubscribeAll();
            mSettings.links.objects.clear();
            mSettings.links.delay = record.LinkDelay;
        } else {
            for (const LinkRecord& saved : record.Links) {
                for (LinkedObject& link : mSettings.links.objects) {
                    // Only the saved flag is taken over; links missing from the record keep the
                    // value they were loaded with.
                    if (link.name == saved.name)
                        link.right = saved.right;
                }
            }
        }
    } else {
        mLinked = false;
        mSettings.links.objects.clear();
        rightHandler->UnsubscribeAll();
        // Must be off before the state is set below, or the setting would still be in force during
        // the restore.
        mSettings.first_state_execute = false;
        if (record.state == -1)
            Finish();
        else
            SetStateByIndex(record.state);
    }

    RestoreAppliedNames(record.AppliedObjs, mSettings.appliedObjects);
    RestoreAppliedNames(record.ME_AppliedObjs, mSettings.hoverObjects);
    // Appended rather than assigned, so actions already queued, perhaps by the state change above,
    // are kept ahead of the saved ones.
    Append(mPendingStates.Items(), record.GE_ChangeStates);
    Append(mPendingDones.Items(), record.GE_SetDones);
    Append(mPendingAnimas.Items(), record.GE_Animas);
    RestoreAnimas();

    if (record.save_pos) {
        SetPos(Vector3(record.x, record.y, record.z));
        setAngle(record.angle);
        setScale(TVector2<float>(record.scaleX, record.scaleY));
        setColor(Ovek::Color(record.colorR, record.colorG, record.colorB, record.colorA));
        // Keeps the transform marked as the object's own, so the next save stores it again.
        mTransformTaken = true;
    }
}

// Does nothing until a record with an id has been taken.
void GameObject::RestoreAnimas()
{
    if (mRestored.id.empty())
        return;
    // Restoring moves a handle to the end of the list, so each saved entry meets the
    // handles that have not taken one yet first.
    size_t left = mAnimas.size();
    // One attempt for each handle present at the start: with two handles and three saved entries
    // the third is not tried.
    for (const GameAnimaRecord& saved : mRestored.Animas) {
        if (left == 0)
            break;
        --left;
        auto found = std::find_if(mAnimas.begin(), mAnimas.end(),
                                  [&saved](const GameAnimaPtr& handle) { return handle->Id() == saved.id; });
        if (found != mAnimas.end()) {
            // Copied out of the list because Restore reorders it, after which the iterator may not
            // be used.
            GameAnimaPtr handle = *found;
            handle->Restore(saved);
        }
    }
}
