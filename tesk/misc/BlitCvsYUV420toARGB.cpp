// The YUV 4:2:0 to ARGB conversion of video frames, in BT.601 integer form with a clamping table.
#include "tesk/misc/BlitCvsYUV420toARGB.h"

#include <algorithm>
#include <array>

namespace tesk {

namespace {

// The integer formulas reach from -277 to 534 before clamping; the table covers more.
constexpr int kClampOffset = 512;
constexpr int kClampSize = 1536;

const std::array<uint8_t, kClampSize>& ClampTable()
{
    // Built on the first call and kept. Entry i holds i - 512 clamped to a byte: entries up to 512
    // are 0, those from 767 on are 255.
    static const std::array<uint8_t, kClampSize> table = [] {
        std::array<uint8_t, kClampSize> t{};
        for (int i = 0; i < kClampSize; ++i)
            t[size_t(i)] = uint8_t(std::clamp(i - kClampOffset, 0, 255));
        return t;
    }();
    return table;
}

void ConvertRow(const YUV420Picture& s, uint8_t* out, int row, int width, bool lumaOnly)
{
    // Points at the entry for 0, so negative results index validly.
    const uint8_t* const clamp = ClampTable().data() + kClampOffset;
    const uint8_t* yRow = s.y + size_t(row) * size_t(s.yStride);
    if (lumaOnly) {
        for (int x = 0; x < width; ++x)
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = yRow[x];
        return;
    }
    // Two rows share one chroma row: 5 rows read chroma rows 0, 0, 1, 1, 2.
    const uint8_t* uRow = s.u + size_t(row / 2) * size_t(s.uStride);
    const uint8_t* vRow = s.v + size_t(row / 2) * size_t(s.vStride);
    for (int x = 0; x < width; ++x) {
        // Eight fraction bits; the 128 added below rounds. Y 81, Cb 90, Cr 240 give y = 19370, u =
        // -38, v = 112: red 65306 >> 8 = 255, green 2 >> 8 = 0, blue -110 >> 8 = -1, clamped to 0.
        const int y = 298 * (yRow[x] - 16), u = uRow[x / 2] - 128, v = vRow[x / 2] - 128;
        out[4 * x + 2] = clamp[(y + 409 * v + 128) >> 8];
        out[4 * x + 1] = clamp[(y - 100 * u - 208 * v + 128) >> 8];
        out[4 * x + 0] = clamp[(y + 516 * u + 128) >> 8];
    }
}

} // namespace

void BlitYUV420toARGB(const YUV420Picture& source, const ARGBPicture& destination, bool lumaOnly)
{
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    if (width <= 0 || height <= 0 || !source.y || !destination.pixels || (!lumaOnly && (!source.u || !source.v)))
        return;
    // Rows step by the destination's full width, so pixels right of a narrower source stay
    // untouched.
    for (int row = 0; row < height; ++row)
        ConvertRow(source, destination.pixels + size_t(row) * size_t(destination.width) * 4, row, width, lumaOnly);
}

} // namespace tesk
