// Ovek::SGxVecGroup: a group that keeps its children in drawing and walking order.
#pragma once

#include "tesk/_ovek/SGxGroup.h"
#include "tesk/core/vector.h"

namespace Ovek {

class SGxVecGroup : public SGxGroup {
public:
    // Shows each child present when the walk begins through a dummy link, whose child the
    // visitor may replace or clear; cleared children leave the group after the walk.
    void acceptChildren(SGxVisitor& visitor) override;

    void addChild(SGxNode* node);
    // Removes every slot that holds the node, keeping the order of the others; returns
    // how many were removed.
    int removeChild(SGxNode* node);
    bool hasChild(const SGxNode* node) const;
    void clear();

    const tesk::vector<SGxNodePtr>& children() const { return mChildren; }

private:
    tesk::vector<SGxNodePtr> mChildren;
};

} // namespace Ovek
