// Ovek::SGx2dScreenOri: the link that rotates its subtree on the screen.
#pragma once

#include "tesk/_ovek/AnimatorOf.h"
#include "tesk/_ovek/SGxLink.h"
#include "tesk/core/TVector2.h"

namespace Ovek {

// Keeps the rotation as (cos, sin) of its angle; its animations give the angle in radians.
class SGx2dScreenOri : public SGxLink {
public:
    SGx2dScreenOri(const TVector2<float>& cosSin, SGxNode* child) : SGxLink(child), mCosSin(cosSin) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }
    virtual bool animate(float seconds);

    const TVector2<float>& cosSin() const { return mCosSin; }
    void setAngle(float radians) { mCosSin.SetFromAngle(radians); }
    AnimatorOf<float>& animator() { return mAnimator; }

private:
    TVector2<float> mCosSin;
    AnimatorOf<float> mAnimator;
};

} // namespace Ovek
