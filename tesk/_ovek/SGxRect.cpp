// The rectangle's four corners moved by its alignment.
#include "tesk/_ovek/SGxRect.h"

#include "tesk/render/TriVertex.h"

namespace Ovek {

namespace {

// By a two-bit alignment field: 0 centres on (x, y), 1 and 3 put the top-left corner
// there, 2 the right (bottom) edge.
constexpr float kAlignFactor[4] = {1, 0, 2, 0};

} // namespace

SGxRect::SGxRect(const Fendle::TRect<int>& rect, uint32_t fillColor, int flags, uint32_t frameColor)
    : SGxPrim2d(flags | kClosed, fillColor, frameColor), mX0(float(rect.mX)), mY0(float(rect.mY)),
      mX1(float(int64_t(rect.mX) + rect.mWidth)), mY1(float(int64_t(rect.mY) + rect.mHeight))
{
}

int SGxRect::buildVertices(tesk::TriVertex* vertices, int, int) const
{
    const float h = kAlignFactor[mFlags & kHorizontalAlign];
    const float v = kAlignFactor[(mFlags >> kVerticalShift) & kHorizontalAlign];
    const float hoff = -(mX1 - mX0) * h * 0.5f;
    const float voff = -(mY1 - mY0) * v * 0.5f;
    const float xs[4] = {mX0, mX0, mX1, mX1};
    const float ys[4] = {mY0, mY1, mY1, mY0};
    for (int k = 0; k < 4; ++k) {
        vertices[k].x = xs[k] + hoff;
        vertices[k].y = ys[k] + voff;
        vertices[k].color = mCornerColors[k];
    }
    return 4;
}

} // namespace Ovek
