// Ovek::SGxEllipse: the ellipse shape node, a ring of points around its origin.
#pragma once

#include "tesk/_ovek/SGxPrim2d.h"
#include "tesk/core/TVector2.h"

namespace Ovek {

class SGxEllipse : public SGxPrim2d {
public:
    // pointsPerQuarter points make each quarter turn.
    SGxEllipse(const TVector2<float>& radii, int pointsPerQuarter, uint32_t frameColor, uint32_t fillColor)
        : SGxPrim2d(kClosed, fillColor, frameColor), mPointsPerQuarter(pointsPerQuarter), mRadiusX(radii.x),
          mRadiusY(radii.y)
    {
    }

    int vertexCount() const override { return 4 * mPointsPerQuarter; }
    // Only positions: the vertex colours stay as they are (white), so a fill comes out in
    // the plain fill colour.
    int buildVertices(tesk::TriVertex* vertices, int first, int count) const override;

private:
    int mPointsPerQuarter;
    float mRadiusX;
    float mRadiusY;
};

} // namespace Ovek
