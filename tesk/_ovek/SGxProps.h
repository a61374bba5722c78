// Ovek::SGxProps: the link that scales the translation accumulated above its subtree.
#pragma once

#include "tesk/_ovek/SGxLink.h"
#include "tesk/core/Vector3.h"

namespace Ovek {

class SGxProps : public SGxLink {
public:
    // With this flag the translation accumulated above the node is multiplied component by
    // component by the factors (x, y, depth) for the subtree.
    static constexpr int kScaleTranslation = 1;

    SGxProps(int flags, const Vector3& factors, SGxNode* child)
        : SGxLink(child), mFlags(flags), mFactors(factors)
    {
    }
    explicit SGxProps(SGxNode* child) : SGxProps(0, Vector3(0, 0, 1), child) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }

    int flags() const { return mFlags; }
    const Vector3& factors() const { return mFactors; }

private:
    int mFlags;
    Vector3 mFactors;
};

} // namespace Ovek
