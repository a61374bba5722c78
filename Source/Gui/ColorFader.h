// ColorFader and ZoomFader: a rectangle filled with a colour that moves between two colours
// over a period; the zoom fader also zooms what is drawn after it towards a point.
#pragma once

#include "Gui/FloatColor.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TVector2.h"

namespace Fendle {
class Graphics;
}

class ColorFader {
public:
    ColorFader();

    // Back to idle at the start colour.
    void Reset();
    // A period of 0 or less makes the fader show end at once, with every colour opaque black.
    void Setup(const Ovek::Color& start, const Ovek::Color& end, float period, const Fendle::TRect<int>& rect);
    void SetupFullScreen(const Ovek::Color& start, const Ovek::Color& end, float period);
    // Towards the end colour; ignored while already fading in.
    void FadeIn();
    // Back towards the start colour; only after a fade in.
    void FadeOut();
    void Start(bool fadeIn) { fadeIn ? FadeIn() : FadeOut(); }
    // 0..1 along the last fade; 1 when idle after a reset.
    float GetProgress() const;
    void Update(float seconds);
    void Draw(Fendle::Graphics& graphics) const;

    bool IsRunning() const { return mRunning; }
    bool IsFadingIn() const { return mFadingIn; }
    const FloatColor& Current() const { return mCurrent; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }
    const Fendle::TRect<int>& Rect() const { return mRect; }
    void SetRect(const Fendle::TRect<int>& rect) { mRect = rect; }

private:
    Fendle::TRect<int> mRect;
    FloatColor mCurrent;
    FloatColor mStart;
    FloatColor mEnd;
    FloatColor mDifference;
    float mElapsed = 0.0f;
    float mPeriod = 0.0f;
    bool mEnabled = true;
    bool mRunning = false;
    bool mFadingIn = false;
};

class ZoomFader : public ColorFader {
public:
    using Point = TVector2<float>;

    ZoomFader();
    // While the fade runs everything drawn after the fader (in the same graphics context)
    // is scaled by the progress p about the point: x' = p x + (1 - p)(A + B).
    void SetZoomPoints(const Point& a, const Point& b);
    void Draw(Fendle::Graphics& graphics) const;
    void SetDrawColor(bool draw) { mDrawColor = draw; }

private:
    Point mPointA;
    Point mPointB;
    bool mDrawColor = true;
};
