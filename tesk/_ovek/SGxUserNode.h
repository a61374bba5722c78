// Ovek::SGxUserNode: the base of drawable nodes that game code defines.
#pragma once

#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxRenderNode.h"
#include "tesk/_ovek/SGxVisitor.h"
#include "tesk/core/Vector3.h"

namespace Ovek {

// render stays abstract.
class SGxUserNode : public SGxNode, public SGxRenderNode {
public:
    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }

    virtual bool isVisible() { return true; }
    // Added to the node's drawing position.
    virtual void getOffset(Vector3& offset) { offset = Vector3(); }
    // Called once per drawn frame before the node is collected.
    virtual void update(float) {}
};

} // namespace Ovek
