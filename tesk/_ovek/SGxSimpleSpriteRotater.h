// Ovek::SGxSimpleSpriteRotater: the rotater that swings a sprite about a pivot over a period.
#pragma once

#include "tesk/_ovek/SGxSpriteRotater.h"
#include "tesk/core/TVector2.h"

namespace Ovek {

// Modes: 1 a sweep from 0 to the amplitude over the period, 2 up and down again, 3 a
// cosine swing; any other mode holds the angle at 0. The point offset + pivot stays in
// place while the sprite turns about it.
class SGxSimpleSpriteRotater : public SGxSpriteRotater {
public:
    enum Mode : int { kSweep = 1, kUpDown = 2, kSwing = 3 };

    SGxSimpleSpriteRotater(float amplitude, float phaseFactor)
        : mAngle(amplitude * phaseFactor), mAmplitude(amplitude), mPhaseFactor(phaseFactor)
    {
    }

    void update(SGxSprite& sprite, float seconds) override;
    virtual float currentAngle() const { return mAngle; }

    void setPeriod(float seconds) { mPeriod = seconds; }
    void setMode(int mode) { mMode = mode; }
    void setPivot(const TVector2<float>& pivot) { mPivot = pivot; }
    const TVector2<float>& pivot() const { return mPivot; }

private:
    float target() const;

    float mPeriod = 1;
    int mMode = 0;
    TVector2<float> mPivot;
    bool mStarted = false;
    float mTime = 0;
    float mAngle;
    float mAmplitude;
    float mPhaseFactor;
};

} // namespace Ovek
