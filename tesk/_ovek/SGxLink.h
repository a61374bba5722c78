// Ovek::SGxLink: a scene node with one child slot, the base of every property node.
#pragma once

#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxVisitor.h"

namespace Ovek {

// A link without a child is a leaf for every walk.
class SGxLink : public SGxNode {
public:
    explicit SGxLink(SGxNode* child = nullptr) : mChild(child) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }

    SGxNode* child() const { return mChild.get(); }
    void setChild(SGxNode* child) { mChild = child; }

private:
    SGxNodePtr mChild;
};

} // namespace Ovek
