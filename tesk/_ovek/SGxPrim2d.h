// Ovek::SGxPrim2d: the common part of the shape nodes, filled as a fan and outlined as a line strip.
#pragma once

#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxRenderNode.h"
#include "tesk/_ovek/SGxVisitor.h"

#include <cstdint>

namespace tesk {
struct TriVertex;
}

namespace Ovek {

class SGxPrim2d : public SGxNode, public SGxRenderNode {
public:
    enum Flags : int {
        kHorizontalAlign = 3,  // bits 0-1, used by the rectangle
        kVerticalShift = 2,    // bits 2-3
        kClosed = 256,         // the outline returns to the first vertex
    };

    // Vertices built per batch; the buffer adds the anchor vertex and the closing copy.
    static constexpr int kBatchVertices = 256;

    SGxPrim2d(int flags, uint32_t fillColor, uint32_t frameColor)
        : mFlags(flags), mFillColor(fillColor), mFrameColor(frameColor)
    {
    }

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }
    void render(tesk::Render& render, const SGxContext& context) override;

    virtual int vertexCount() const = 0;
    // Writes x, y (and for rectangles the colour) of vertices first .. first + count - 1;
    // returns how many were written.
    virtual int buildVertices(tesk::TriVertex* vertices, int first, int count) const = 0;

    int flags() const { return mFlags; }
    uint32_t fillColor() const { return mFillColor; }
    void setFillColor(uint32_t color) { mFillColor = color; }
    uint32_t frameColor() const { return mFrameColor; }
    void setFrameColor(uint32_t color) { mFrameColor = color; }

protected:
    int mFlags;
    uint32_t mFillColor;   // 0xAARRGGBB
    uint32_t mFrameColor;  // 0xAARRGGBB, the outline
};

} // namespace Ovek
