// Ovek::mask_random: the sampling rule of the mask emitter, which favours the opaque parts of its mask.
#include "tesk/_ovek/mask_random.h"

namespace Ovek {

namespace {

// Candidates always drawn, and the most drawn while none is opaque enough: transparent
// regions are avoided without being excluded, at a bounded cost per particle.
constexpr int kFirstCandidates = 4;
constexpr int kMaxCandidates = 10;
// The alpha a best candidate must reach before the extra draws stop.
constexpr int kGoodAlpha = 127;

int AlphaOf(uint32_t pixel)
{
    return int(pixel >> 24);
}

} // namespace

TVector2<float> mask_random::random_point() const
{
    if (!sampler.pixel_at({0.0f, 0.0f}))
        return sampler.ring.frame_point();
    TVector2<float> best;
    int bestAlpha = -1;
    for (int drawn = 0; drawn < kMaxCandidates; ++drawn) {
        if (drawn >= kFirstCandidates && bestAlpha >= kGoodAlpha)
            break;
        TVector2<float> candidate = sampler.ring.frame_point();
        int alpha = AlphaOf(*sampler.pixel_at(candidate));
        if (alpha > bestAlpha) {
            best = candidate;
            bestAlpha = alpha;
        }
    }
    return best;
}

Color mask_random::colour_at(TVector2<float> point) const
{
    std::optional<uint32_t> pixel = sampler.pixel_at(point);
    return pixel ? Color(*pixel) : kOpaqueWhite;
}

} // namespace Ovek
