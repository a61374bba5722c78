// RotatedEllipse: an ellipse turned by an angle, tested without division.
#pragma once

#include "tesk/core/TVector2.h"

#include <cmath>

struct RotatedEllipse
{
    float cx = 0;
    float cy = 0;
    float cos = 1;
    float sin = 0;
    // Semi-axes along the ellipse's own x and y.
    float rx = 0;
    float ry = 0;

    // Inside when lx^2 ry^2 + ly^2 rx^2 <= rx^2 ry^2 in the ellipse's own frame; the outline
    // is inside, and a semi-axis of 0 leaves exactly the segment along the other axis.
    bool Contains(const TVector2<float>& p) const
    {
        const float dx = p.x - cx;
        const float dy = p.y - cy;
        const float lx = dx * cos + dy * sin;
        const float ly = -dx * sin + dy * cos;
        const float rx2 = rx * rx;
        const float ry2 = ry * ry;
        return lx * lx * ry2 + ly * ly * rx2 <= rx2 * ry2;
    }

    // Half the size of the axis-aligned box around the ellipse.
    TVector2<float> GetHalfExtents() const
    {
        return TVector2<float>(std::sqrt((rx * cos) * (rx * cos) + (ry * sin) * (ry * sin)),
                               std::sqrt((rx * sin) * (rx * sin) + (ry * cos) * (ry * cos)));
    }
};
