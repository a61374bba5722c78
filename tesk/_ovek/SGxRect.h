// Ovek::SGxRect: the rectangle shape node, placed on its corner, centre or far edge by its alignment bits.
#pragma once

#include "tesk/_ovek/SGxPrim2d.h"
#include "tesk/core/TRect.h"

namespace Ovek {

class SGxRect : public SGxPrim2d {
public:
    SGxRect(const Fendle::TRect<int>& rect, uint32_t fillColor, int flags, uint32_t frameColor);

    int vertexCount() const override { return 4; }
    // Always the four corners, whatever first and count say.
    int buildVertices(tesk::TriVertex* vertices, int first, int count) const override;

    // Corner colours in vertex order: top-left, bottom-left, bottom-right, top-right.
    uint32_t cornerColor(int corner) const { return mCornerColors[corner]; }
    void setCornerColor(int corner, uint32_t color) { mCornerColors[corner] = color; }

private:
    float mX0, mY0, mX1, mY1;
    uint32_t mCornerColors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

} // namespace Ovek
