// Ovek::DrawSortVisitor: collects a scene's drawable nodes with their contexts, sorts them by depth and draws them.
#pragma once

#include "tesk/_ovek/SGxContextVisitor.h"

#include <cstddef>

namespace tesk {
class Render;
}

namespace Ovek {

class SGxRenderNode;

// Used for one frame on one thread: begin, the root's accept, sort, draw, reset. Entries
// hold no references: collected nodes must outlive the draw or the reset.
class DrawSortVisitor : public SGxContextVisitor {
public:
    struct Entry
    {
        SGxRenderNode* mNode = nullptr;
        SGxContext mContext;
    };

    // Scenes stay below this many drawables; beyond it the list grows on the heap.
    static constexpr size_t kBuiltInEntries = 512;

    DrawSortVisitor() = default;
    DrawSortVisitor(const DrawSortVisitor&) = delete;
    DrawSortVisitor& operator=(const DrawSortVisitor&) = delete;
    ~DrawSortVisitor() override { freeEntries(); }

    // Context back to the defaults, no current link, list emptied with its storage kept.
    void reset();
    void begin(float seconds, const SGxContext& context);
    // Farthest first (greatest depth first); sets the frame time back to 0.
    void sort();
    virtual void draw(tesk::Render& render);
    // Gives back storage grown beyond the built-in entries and empties the list.
    void freeEntries();

    using SGxContextVisitor::visit;
    void visit(SGxPosition& node) override;
    void visit(SGx2dScreenScale& node) override;
    void visit(SGx2dScreenOri& node) override;
    void visit(SGxColor& node) override;
    void visit(SGxVisibility& node) override;
    // Shapes do not draw; their subtree does.
    void visit(SGxBVs& node) override;
    void visit(SGxSound& node) override;
    // Updates an active effect where the node stands; an ended one leaves its link.
    void visit(SGxPSys& node) override;
    void visit(SGxText& node) override;
    void visit(SGxPrim2d& node) override;
    void visit(SGxSprite& node) override;
    void visit(SGxUserNode& node) override;

    float frameTime() const { return mTime; }
    size_t size() const { return mCount; }
    const Entry& entry(size_t index) const { return mEntries[index]; }

protected:
    // Appends the node with a copy of the current context.
    void collect(SGxRenderNode& node);
    // Collects with the translation moved to the offset under the current transform.
    void collectAtOffset(SGxRenderNode& node, const Vector3& offset);

private:
    // Animated links take their value first, also when they have no child.
    template <class AnimatedLink>
    void animateThenVisit(AnimatedLink& node)
    {
        node.animate(mTime);
        SGxContextVisitor::visit(node);
    }
    void sortRange(size_t first, size_t last);
    void insertionPass();
    float key(size_t index) const { return mEntries[index].mContext.mTransform.tz; }

    float mTime = 0;
    Entry* mEntries = mBuiltIn;
    size_t mCount = 0;
    size_t mCapacity = kBuiltInEntries;
    Entry mBuiltIn[kBuiltInEntries];
};

} // namespace Ovek
