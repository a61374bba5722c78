// Children of a vector group: walking them through a dummy link, adding and removing them.
#include "tesk/_ovek/SGxVecGroup.h"

#include "tesk/_ovek/SGxLinkDummy.h"

#include <algorithm>

namespace Ovek {

void SGxVecGroup::acceptChildren(SGxVisitor& visitor)
{
    if (mChildren.empty())
        return;
    SGxLinkDummy dummy;
    // Children a visitor appends during the walk are not shown to it; indices stay valid
    // when the vector grows.
    const size_t end = mChildren.size();
    size_t cleared = 0;
    for (size_t i = 0; i < end && i < mChildren.size(); ++i) {
        dummy.setChild(mChildren[i].get());
        visitor.visit(static_cast<SGxLink&>(dummy));
        mChildren[i] = dummy.child();
        if (!mChildren[i])
            ++cleared;
    }
    if (cleared > 0)
        removeChild(nullptr);
    dummy.setChild(nullptr);
}

void SGxVecGroup::addChild(SGxNode* node) { mChildren.push_back(SGxNodePtr(node)); }

int SGxVecGroup::removeChild(SGxNode* node)
{
    const auto held = [node](const SGxNodePtr& slot) { return slot.get() == node; };
    const auto firstRemoved = std::remove_if(mChildren.begin(), mChildren.end(), held);
    const int removed = static_cast<int>(mChildren.end() - firstRemoved);
    mChildren.erase(firstRemoved, mChildren.end());
    return removed;
}

bool SGxVecGroup::hasChild(const SGxNode* node) const
{
    return std::any_of(mChildren.begin(), mChildren.end(),
                       [node](const SGxNodePtr& slot) { return slot.get() == node; });
}

void SGxVecGroup::clear() { mChildren.clear(); }

} // namespace Ovek
