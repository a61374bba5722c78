// Ovek::SGxColor: the link that tints its subtree.
#pragma once

#include "tesk/_ovek/AnimatorOf.h"
#include "tesk/_ovek/SGxLink.h"
#include "tesk/core/Color.h"

namespace Ovek {

// Holds a colour that SGxContextVisitor multiplies into the one from above, skipping the child
// when the resulting alpha is not positive; animate() lets the animator write straight into that
// same colour.
class SGxColor : public SGxLink {
public:
    SGxColor(const Color& color, SGxNode* child) : SGxLink(child), mColor(color) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }
    virtual bool animate(float seconds) { return mAnimator.evaluate(seconds, &mColor); }

    const Color& color() const { return mColor; }
    void setColor(const Color& color) { mColor = color; }
    AnimatorOf<Color>& animator() { return mAnimator; }

private:
    Color mColor;
    AnimatorOf<Color> mAnimator;
};

} // namespace Ovek
