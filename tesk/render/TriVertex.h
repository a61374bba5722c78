// tesk::TriVertex: the vertex of every primitive handed to the renderer.
#pragma once

#include <cstdint>

namespace tesk {

struct TriVertex
{
    float x = 0, y = 0;
    // Either normalised coordinates u, v, or in their place four 16-bit pixel coordinates:
    // position in the first image, then position in the second image of a crossfade.
    union {
        float uv[2];
        uint16_t pix[4];
    };
    // A second float pair that no drawing path reads.
    float uv2[2] = {0, 0};
    uint32_t color = 0xFFFFFFFFu;  // 0xAARRGGBB

    TriVertex() : uv{0, 0} {}
    TriVertex(float px, float py, float u, float v, uint32_t c) : x(px), y(py), uv{u, v}, color(c) {}

    void SetPixel(int x0, int y0)
    {
        pix[0] = static_cast<uint16_t>(x0);
        pix[1] = static_cast<uint16_t>(y0);
    }
};

} // namespace tesk
