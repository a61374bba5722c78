// Ovek::SGxGroup: the base of scene nodes with any number of children.
#pragma once

#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxVisitor.h"

namespace Ovek {

class SGxGroup : public SGxNode {
public:
    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }
    // Shows each child to the visitor.
    virtual void acceptChildren(SGxVisitor& visitor) = 0;
};

} // namespace Ovek
