// Ovek::SGxPosition: the link that places its subtree at a position with a depth.
#pragma once

#include "tesk/_ovek/AnimatorOf.h"
#include "tesk/_ovek/SGxLink.h"
#include "tesk/core/Vector3.h"

namespace Ovek {

class SGxPosition : public SGxLink {
public:
    SGxPosition(const Vector3& position, SGxNode* child) : SGxLink(child), mPosition(position) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }
    // Stores the value of the last active animation; returns whether one was written.
    virtual bool animate(float seconds) { return mAnimator.evaluate(seconds, &mPosition); }

    const Vector3& position() const { return mPosition; }
    void setPosition(const Vector3& position) { mPosition = position; }
    AnimatorOf<Vector3>& animator() { return mAnimator; }

private:
    Vector3 mPosition;
    AnimatorOf<Vector3> mAnimator;
};

} // namespace Ovek
