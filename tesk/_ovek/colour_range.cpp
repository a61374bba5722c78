// Ovek::colour_range: a colour drawn channel by channel between two limits.
#include "tesk/_ovek/colour_range.h"

#include "tesk/_ovek/ParticleMath.h"
#include "tesk/core/TeskCommon.h"

namespace Ovek {

namespace {

constexpr int kChannels = 4;
constexpr int kChannelMax = 255;

} // namespace

colour_range::colour_range(const Color& colour, const Color& mutation)
{
    for (int i = 0; i < kChannels; ++i) {
        // The limits are cut, not shifted: a channel of 200 with a mutation of 100 gives 100 to
        // 255, as 300 is clamped.
        mLow[i] = ClampInt(0, colour[i] - mutation[i], kChannelMax);
        mHigh[i] = ClampInt(0, colour[i] + mutation[i], kChannelMax);
    }
}

Color colour_range::draw() const
{
    // Each channel takes its own number, so the result need not lie on a line between the two
    // limit colours.
    Color result = kOpaqueBlack;
    for (int i = 0; i < kChannels; ++i)
        result[i] = ParticleGenerator().NextInt(mLow[i], mHigh[i]);
    return result;
}

} // namespace Ovek
