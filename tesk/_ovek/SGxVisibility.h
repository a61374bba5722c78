// Ovek::SGxVisibility: the link that multiplies the opacity of its subtree.
#pragma once

#include "tesk/_ovek/AnimatorOf.h"
#include "tesk/_ovek/SGxLink.h"

namespace Ovek {

class SGxVisibility : public SGxLink {
public:
    // alpha 1 leaves the opacity unchanged.
    SGxVisibility(float alpha, SGxNode* child) : SGxLink(child), mAlpha(alpha) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }
    virtual bool animate(float seconds) { return mAnimator.evaluate(seconds, &mAlpha); }

    float alpha() const { return mAlpha; }
    void setAlpha(float alpha) { mAlpha = alpha; }
    AnimatorOf<float>& animator() { return mAnimator; }

private:
    float mAlpha;
    AnimatorOf<float> mAnimator;
};

} // namespace Ovek
