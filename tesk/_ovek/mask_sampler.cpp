// Ovek::mask_sampler: the frame geometry together with a mask picture laid over the emitter's box.
#include "tesk/_ovek/mask_sampler.h"

#include "tesk/_ovek/ParticleMath.h"
#include "tesk/core/TeskCommon.h"

#include <algorithm>
#include <cstdint>

namespace Ovek {

namespace {

constexpr int kMaskBitsPerPixel = 32;

// Mask pixels per emitter unit; an emitter of no extent maps every point to the mask's middle.
float MaskScale(int maskSize, float emitterSize)
{
    return emitterSize != 0.0f ? float(maskSize - 1) / emitterSize : 0.0f;
}

} // namespace

mask_sampler::mask_sampler(float width, float height, float ratio,
                           boost::intrusive_ptr<Fendle::MemoryImage> maskPicture)
    : ring(width, height, ratio), mask(std::move(maskPicture))
{
    if (mask) {
        scale_x = MaskScale(mask->GetWidth(), width);
        scale_y = MaskScale(mask->GetHeight(), height);
    }
}

std::optional<uint32_t> mask_sampler::pixel_at(TVector2<float> point) const
{
    if (!mask || mask->GetWidth() <= 0 || mask->GetHeight() <= 0)
        return std::nullopt;
    if (Fendle::Image::GetBitsPerPixel(mask->GetFormat()) != kMaskBitsPerPixel)
        return std::nullopt;
    // Read-only: sampling must not flag the picture as changed.
    const auto* bits = static_cast<const uint8_t*>(mask->GetBits(true));
    if (!bits)
        return std::nullopt;
    int width = mask->GetWidth();
    int height = mask->GetHeight();
    // Points of extreme emitters map far outside the mask: summed in 64 bits, then clamped.
    const int column = int(std::clamp<int64_t>(int64_t(width >> 1) + NearestInt(scale_x * point.x), 0, width - 1));
    const int row = int(std::clamp<int64_t>(int64_t(height >> 1) + NearestInt(scale_y * point.y), 0, height - 1));
    uint32_t stride = Fendle::Image::GetStride(width, mask->GetFormat());
    const auto* line = reinterpret_cast<const uint32_t*>(bits + size_t(row) * stride);
    return line[column];
}

} // namespace Ovek
