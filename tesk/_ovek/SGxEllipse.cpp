// The ellipse's points: one sine and cosine per batch, then a rotation per point.
#include "tesk/_ovek/SGxEllipse.h"

#include "tesk/render/TriVertex.h"

#include <cmath>

namespace Ovek {

namespace {

// A quarter turn in single precision.
constexpr float kQuarterTurn = 1.5707964f;

} // namespace

int SGxEllipse::buildVertices(tesk::TriVertex* vertices, int first, int count) const
{
    if (count < 1 || mPointsPerQuarter < 1)
        return 0;
    const float step = kQuarterTurn / static_cast<float>(mPointsPerQuarter);
    const float stepCos = std::cos(step), stepSin = std::sin(step);
    float c = std::cos(static_cast<float>(first) * step);
    float s = std::sin(static_cast<float>(first) * step);
    for (int j = 0; j < count; ++j) {
        vertices[j].x = mRadiusX * c;
        vertices[j].y = mRadiusY * s;
        const float nextCos = stepCos * c - stepSin * s;
        s = stepSin * c + stepCos * s;
        c = nextCos;
    }
    return count;
}

} // namespace Ovek
