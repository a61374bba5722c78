// NewBeltPackItem: an item in the inventory belt: its counts, the picture in its slot and the
// chain of animations that fly copies of its picture about the screen.
#pragma once

#include "InGame/Belt/NewBeltPackConfig.h"
#include "InGame/Belt/NewBeltPackItemInfo.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/core/TVector2.h"

#include <cstdint>

class NewBeltPackItem : public Ovek::SGxNode {
public:
    // One motion of a copy of the item's picture. Built over a node of the item, it puts
    // itself at the front of the item's chain; item and animation keep each other alive
    // until the item's update drops the animation.
    class Anima : public Ovek::GCRefable {
    public:
        Anima(Ovek::SGxNode* node, NewBeltPackItem* item);

        // True while the animation goes on.
        virtual bool Update(float seconds) = 0;
        virtual void Finish() = 0;
        virtual bool IsDone() const { return false; }

        boost::intrusive_ptr<Anima> next;
        boost::intrusive_ptr<Ovek::SGxPosition> root;
        boost::intrusive_ptr<Ovek::SGx2dScreenOri> orientation;
        boost::intrusive_ptr<Ovek::SGx2dScreenScale> scale;
        boost::intrusive_ptr<Ovek::SGxVisibility> visibility;
        boost::intrusive_ptr<NewBeltPackItem> item;
    };
    using AnimaPtr = boost::intrusive_ptr<Anima>;

    enum Flags : uint8_t { kPointed = 1, kShown = 2 };

    // count = shown count = n; reads the picture; items that open a level get the sign.
    NewBeltPackItem(NewBeltPackItemInfo* description, const NewBeltPackConfig* config, int n);
    ~NewBeltPackItem() override;

    // Reads "locations/!BeltPack" joined with the description's path as a scene; a file
    // that cannot be read leaves the picture and its nodes empty.
    void LoadVisual();

    NewBeltPackItemInfoPtr GetInfo() const { return mDescription; }
    const nstd::string& GetId() const { return mDescription->id; }
    // The scale node: what the animations and the carried item show.
    Ovek::SGxNodePtr GetPictureNode() const { return mScaleNode; }
    // False when fewer than two parts are in the slot and the item is not made of parts.
    bool GetCountText(nstd::string& text) const;
    // One part off (die1by1) or all of them.
    void DropOne();
    bool IsGone() const { return count <= 0 && !mAnimations; }
    // Taken out of the slot (not while a part is still flying in) or put back.
    void SetTaken(bool take);
    // The slot drawing: the picture while parts show in it, then the jump sign.
    void AcceptSlotNodes(Ovek::SGxVisitor& visitor);
    // The flying copies only.
    void accept(Ovek::SGxVisitor& visitor) override;
    // Every frame: slot geometry, the picture's scale toward its target, the animations.
    void Update(float seconds, TVector2<float> slot, TVector2<float> screen);

    // Drops every animation without finishing it (the belt goes away).
    void ClearAnimations();
    bool HasAnimations() const { return bool(mAnimations); }

    bool IsPointed() const { return (mFlags & kPointed) != 0; }
    void SetPointed(bool pointed);
    bool IsShown() const { return (mFlags & kShown) != 0; }
    void SetShown(bool shown);

    int count = 0;        // parts the belt owns
    int shownCount = 0;   // parts in the slot
    int arrived = 0;      // parts at the merge point during a merge
    TVector2<float> screenPosition;  // the slot centre on screen

    Ovek::SGxPosition* GetSlotNode() const { return mSlotNode.get(); }
    Ovek::SGx2dScreenScale* GetScaleNode() const { return mScaleNode.get(); }
    Ovek::SGxPosition* GetJumpSign() const { return mJumpSign.get(); }
    Ovek::SGxNode* GetPicture() const { return mPicture.get(); }

private:
    friend class Anima;

    AnimaPtr mAnimations;
    uint8_t mFlags = kShown;
    Ovek::SGxNodePtr mPicture;
    boost::intrusive_ptr<Ovek::SGxPosition> mSlotNode;
    boost::intrusive_ptr<Ovek::SGx2dScreenScale> mScaleNode;
    boost::intrusive_ptr<Ovek::SGxPosition> mJumpSign;
    NewBeltPackItemInfoPtr mDescription;
    const NewBeltPackConfig* mConfig;
};

using NewBeltPackItemPtr = boost::intrusive_ptr<NewBeltPackItem>;
