// Drawing shape nodes in batches of vertices that overlap by one, so fan and outline pieces join.
#include "tesk/_ovek/SGxPrim2d.h"

#include "tesk/_ovek/SGxContext.h"
#include "tesk/render/Render.h"

#include <algorithm>

namespace Ovek {

namespace {

constexpr uint32_t kCodeFilledPolygon = tesk::kPrimFan | tesk::kPrimTintColor;        // 0x25
constexpr uint32_t kCodePolygonOutline = tesk::kPrimLineStrip | tesk::kPrimStateColor;  // 0x12

} // namespace

void SGxPrim2d::render(tesk::Render& render, const SGxContext& context)
{
    const int n = vertexCount();
    if (n < 2)
        return;
    const Color fill = context.mColor * Color(mFillColor);
    const Color frame = context.mColor * Color(mFrameColor);
    const bool filled = fill.a > 0;
    const bool outlined = frame.a > 0;
    if (!filled && !outlined)
        return;
    const Color saved = render.mColor;
    render.PushTransform(context.mTransform);
    // [0] the anchor, [1 .. m] the batch, [m + 1] the copy of the anchor that closes the outline.
    tesk::TriVertex buffer[kBatchVertices + 2];
    tesk::TriVertex* const batch = buffer + 1;
    for (int start = 0;;) {
        const int count = std::min(kBatchVertices, n - start);
        const int m = buildVertices(batch, start, count);
        const bool last = start + m == n || m < count;
        if (start == 0)
            buffer[0] = batch[0];
        if (filled) {
            render.mColor = fill;
            render.DrawPrimitives(nullptr, kCodeFilledPolygon, m + 1, buffer);
        }
        if (outlined) {
            batch[m] = buffer[0];
            render.mColor = frame;
            const bool close = last && (mFlags & kClosed) != 0;
            render.DrawPrimitives(nullptr, kCodePolygonOutline, m + (close ? 1 : 0), batch);
        }
        if (last)
            break;
        start += m - 1;
    }
    render.PopTransform();
    render.mColor = saved;
}

} // namespace Ovek
