// Fendle::ScaleFrame: a frame scaled with bilinear filtering, for a full screen of another size.
#pragma once

#include <cstdint>
#include <vector>

namespace Fendle {

// Scales the width x height pixels at `from` (pitch in pixels) to the toWidth x toHeight pixels
// at `to` (pitch in pixels). Each destination pixel's centre maps to the source's: it weighs the
// four source pixels around that point with 8-bit weights (clamped at the borders), all four
// channels alike. The same sizes copy the frame. `rows` is scratch space the caller may keep
// between frames.
void ScaleFrame(const uint32_t* from, int width, int height, int pitch, uint32_t* to, int toWidth, int toHeight,
                int toPitch, std::vector<uint32_t>& rows);

} // namespace Fendle
