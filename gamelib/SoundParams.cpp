// gamelib::SoundParams: the play parameters of a "Sound" record and the values drawn per play.
#include "gamelib/SoundParams.h"

#include <algorithm>

#include "tesk/core/Random.h"

namespace gamelib {
namespace {

// Largest output of the engine generator.
constexpr float kRandomMax = 32767.0f;

} // namespace

float SoundParams::Draw(const FloatPair& pair)
{
    const float u = float(tesk::RandomNext()) / kRandomMax;
    const float low = std::min(pair.first, pair.second);
    const float high = std::max(pair.first, pair.second);
    return low + u * (high - low);
}

void SoundParams::Randomize(bool drawPan)
{
    if (drawPan)
        mPan = mPanRange.second < -1.0f ? mPanRange.first : Draw(mPanRange);
    mVolume = mVolumeRange.second < 0.0f ? mVolumeRange.first : Draw(mVolumeRange);
    mPitch = mPitchRand ? Draw(mPitchPair) : mPitchPair.first;
}

} // namespace gamelib
