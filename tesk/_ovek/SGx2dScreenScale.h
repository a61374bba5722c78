// Ovek::SGx2dScreenScale: the link that scales its subtree on the screen.
#pragma once

#include "tesk/_ovek/AnimatorOf.h"
#include "tesk/_ovek/SGxLink.h"
#include "tesk/core/TVector2.h"

namespace Ovek {

class SGx2dScreenScale : public SGxLink {
public:
    // scale: the x and y factors.
    SGx2dScreenScale(const TVector2<float>& scale, SGxNode* child) : SGxLink(child), mScale(scale) {}
    SGx2dScreenScale(SGxNode* child, const TVector2<float>& scale) : SGx2dScreenScale(scale, child) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }
    virtual bool animate(float seconds) { return mAnimator.evaluate(seconds, &mScale); }

    const TVector2<float>& scale() const { return mScale; }
    void setScale(const TVector2<float>& scale) { mScale = scale; }
    AnimatorOf<TVector2<float>>& animator() { return mAnimator; }

private:
    TVector2<float> mScale;
    AnimatorOf<TVector2<float>> mAnimator;
};

} // namespace Ovek
