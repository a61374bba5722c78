// The draw walk: animated links take their frame values, drawables are collected, sorted by depth and drawn.
#include "tesk/_ovek/DrawSortVisitor.h"

#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxBVs.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxPSys.h"
#include "tesk/_ovek/SGxPrim2d.h"
#include "tesk/_ovek/SGxSound.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxUserNode.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/core/vector.h"
#include "tesk/render/Render.h"

#include <algorithm>
#include <utility>

namespace Ovek {

namespace {

// Ranges longer than this are partitioned before the final insertion pass; shorter lists
// are thereby sorted stably.
constexpr size_t kPartitionThreshold = 15;

} // namespace

void DrawSortVisitor::reset()
{
    mContext = SGxContext();
    mCurrentLink = nullptr;
    mCount = 0;
}

void DrawSortVisitor::begin(float seconds, const SGxContext& context)
{
    reset();
    mTime = seconds;
    mContext = context;
}

void DrawSortVisitor::freeEntries()
{
    if (mEntries != mBuiltIn)
        delete[] mEntries;
    mEntries = mBuiltIn;
    mCapacity = kBuiltInEntries;
    mCount = 0;
}

void DrawSortVisitor::collect(SGxRenderNode& node)
{
    if (mCount == mCapacity) {
        const size_t grown = tesk::vector<Entry>::GrownCapacity(mCapacity);
        Entry* entries = new Entry[grown];
        std::copy(mEntries, mEntries + mCount, entries);
        if (mEntries != mBuiltIn)
            delete[] mEntries;
        mEntries = entries;
        mCapacity = grown;
    }
    mEntries[mCount].mNode = &node;
    mEntries[mCount].mContext = mContext;
    ++mCount;
}

void DrawSortVisitor::collectAtOffset(SGxRenderNode& node, const Vector3& offset)
{
    Transform2D& transform = mContext.mTransform;
    const Transform2D saved = transform;
    const Vector3 moved = transform.ApplyToVector3(offset);
    transform.tx = moved.x;
    transform.ty = moved.y;
    transform.tz = moved.z;
    collect(node);
    transform = saved;
}

void DrawSortVisitor::visit(SGxPosition& node) { animateThenVisit(node); }
void DrawSortVisitor::visit(SGx2dScreenScale& node) { animateThenVisit(node); }
void DrawSortVisitor::visit(SGx2dScreenOri& node) { animateThenVisit(node); }
void DrawSortVisitor::visit(SGxColor& node) { animateThenVisit(node); }
void DrawSortVisitor::visit(SGxVisibility& node) { animateThenVisit(node); }

void DrawSortVisitor::visit(SGxSound& node) { node.update(mTime); }
void DrawSortVisitor::visit(SGxBVs& node) { visitLinkChild(node); }
void DrawSortVisitor::visit(SGxText& node) { collect(node); }
void DrawSortVisitor::visit(SGxPrim2d& node) { collect(node); }

void DrawSortVisitor::visit(SGxSprite& node)
{
    node.update(mTime);
    Vector3 offset;
    node.getOffset(offset);
    collectAtOffset(node, offset);
}

void DrawSortVisitor::visit(SGxPSys& node)
{
    if (!node.is_active())
        return;
    Transform2D& transform = mContext.mTransform;
    const Transform2D saved = transform;
    const TVector2<float> position = node.position();
    const Vector3 moved = transform.ApplyToVector3(Vector3(position.x, position.y, node.depth()));
    transform.tx = moved.x;
    transform.ty = moved.y;
    transform.tz = moved.z;
    if (!node.update(mTime, mContext)) {
        // Clearing the link may destroy the node: nothing touches it afterwards.
        if (mCurrentLink)
            mCurrentLink->setChild(nullptr);
    } else if (node.live_count() > 0) {
        collect(node);
    }
    transform = saved;
}

void DrawSortVisitor::visit(SGxUserNode& node)
{
    if (!node.isVisible())
        return;
    node.update(mTime);
    Vector3 offset;
    node.getOffset(offset);
    collectAtOffset(node, offset);
}

// Sorting -------------------------------------------------------------------------------

void DrawSortVisitor::sort()
{
    if (mCount > 1) {
        sortRange(0, mCount);
        insertionPass();
    }
    mTime = 0;
}

// Partitions around the middle entry; both scans stop at keys equal to the pivot. The
// order this leaves among equal keys is part of how scenes look, so the steps are fixed.
void DrawSortVisitor::sortRange(size_t first, size_t last)
{
    while (last - first > kPartitionThreshold) {
        const size_t n = last - first;
        std::swap(mEntries[first + (n + 1) / 2], mEntries[first]);
        const float pivot = key(first);
        size_t i = first + 1;
        size_t j = last - 1;
        for (;;) {
            while (i < last && key(i) > pivot)
                ++i;
            while (j > first && key(j) < pivot)
                --j;
            if (i > j)
                break;
            if (i < j)
                std::swap(mEntries[i], mEntries[j]);
            ++i;
        }
        std::swap(mEntries[first], mEntries[j]);
        // Recurse into the smaller part (the left one on a tie), loop on the other.
        if (j - first <= last - i) {
            sortRange(first, j);
            first = i;
        } else {
            sortRange(i, last);
            last = j;
        }
    }
}

// Each entry moves towards the front past every directly preceding entry of smaller depth.
void DrawSortVisitor::insertionPass()
{
    for (size_t k = 1; k < mCount; ++k) {
        Entry moving = mEntries[k];
        const float depth = moving.mContext.mTransform.tz;
        size_t at = k;
        while (at > 0 && key(at - 1) < depth) {
            mEntries[at] = mEntries[at - 1];
            --at;
        }
        mEntries[at] = moving;
    }
}

// Drawing -------------------------------------------------------------------------------

void DrawSortVisitor::draw(tesk::Render& render)
{
    for (size_t k = 0; k < mCount; ++k) {
        const Entry& entry = mEntries[k];
        const bool clipped = entry.mContext.mClip.mWidth > 0;
        if (clipped)
            render.PushClipRect(entry.mContext.mClip, 0, 0);
        entry.mNode->render(render, entry.mContext);
        if (clipped)
            render.PopClip();
    }
}

} // namespace Ovek
