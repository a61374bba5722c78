// gamelib::SoundParams: the play parameters of a "Sound" record and the values drawn per play.
#pragma once

#include "tesk/core/nstd_string.h"

namespace gamelib {

struct FloatPair {
    float first;
    float second;
};

class SoundParams {
public:
    explicit SoundParams(const nstd::string& path) : mPath(path) {}

    // Draws the volume, the pitch and, when asked, the pan for the next play.
    void Randomize(bool drawPan);
    // A value between the two ends of the pair, whichever way round they are given.
    static float Draw(const FloatPair& pair);

    nstd::string mPath;
    int mState = 1;  // 0 makes a stop record
    bool mLooped = false;
    bool mUsePan = false;
    bool mUseCursorPan = false;  // the pan comes from the caller
    bool mPitchRand = false;
    FloatPair mPitchPair{0.0f, -1.0f};  // semitones
    float mPitch = 0.0f;
    float mPanCoeff = 1.0f;
    FloatPair mPanRange{0.0f, -2.0f};  // a max below -1 fixes the pan at the min
    float mPan = 0.0f;
    FloatPair mVolumeRange{1.0f, -1.0f};  // a max below 0 fixes the volume at the min
    float mVolume = 1.0f;
    float mFadeIn = 0.0f;   // seconds
    float mFadeOut = 0.0f;  // seconds
    float mDelay = 0.0f;    // seconds
};

} // namespace gamelib
