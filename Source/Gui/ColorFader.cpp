// Timed colour overlays and the zoom that opens and closes pop-ups.
#include "Gui/ColorFader.h"

#include "Events/Screen.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/render/Render.h"
#include "tesk/render/Transform2D.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves a colour between two ends over time and fills a rectangle with it. Setup stores the ends
// and their difference, FadeIn and FadeOut choose the direction and restart the clock, Update
// works out the current colour and Draw paints it. ZoomFader reads the same clock through
// GetProgress and pushes a scale for what is drawn next, so its Draw has to come before that
// content.
const FloatColor kOpaqueBlack(0, 0, 0, 255);

int Nearest(float channel) { return static_cast<int>(std::lround(channel)); }

} // namespace

ColorFader::ColorFader() { Reset(); }

// Elapsed 0 with the fade-in flag off makes GetProgress 1, so an idle ZoomFader scales nothing.
void ColorFader::Reset()
{
    mElapsed = 0.0f;
    mFadingIn = false;
    mRunning = false;
    mCurrent = mStart;
}

void ColorFader::Setup(const Ovek::Color& start, const Ovek::Color& end, float period, const Fendle::TRect<int>& rect)
{
    Reset();
    mRect = rect;
    mPeriod = period;
    if (period > 0.0f) {
        mCurrent = mStart = FloatColor(start);
        mEnd = FloatColor(end);
        mDifference = mEnd - mStart;
        return;
    }
    mCurrent = FloatColor(end);
    mStart = mEnd = mDifference = kOpaqueBlack;
}

void ColorFader::SetupFullScreen(const Ovek::Color& start, const Ovek::Color& end, float period)
{
    Setup(start, end, period, Fendle::TRect<int>(0, 0, kScreenWidth, kScreenHeight));
}

void ColorFader::FadeIn()
{
    if (mFadingIn)
        return;
    mElapsed = 0.0f;
    mFadingIn = true;
    mRunning = true;
}

void ColorFader::FadeOut()
{
    if (!mFadingIn)
        return;
    mElapsed = 0.0f;
    mFadingIn = false;
    mRunning = true;
}

float ColorFader::GetProgress() const
{
    // A fade of length 0 is over as soon as it starts, either way.
    const float done = mPeriod > 0.0f ? mElapsed / mPeriod : (mFadingIn ? 1.0f : 0.0f);
    return mFadingIn ? done : 1.0f - done;
}

void ColorFader::Update(float seconds)
{
    if (!mEnabled || !mRunning)
        return;
    // std::clamp needs an upper bound not below the lower one, hence the max for a negative
    // period.
    mElapsed = std::clamp(mElapsed + seconds, 0.0f, std::max(mPeriod, 0.0f));
    if (mPeriod > 0.0f && mElapsed < mPeriod) {
        // With a period of 2, 0.5 elapsed and alpha going from 0 to 200, step is 50: alpha is 50
        // fading in and 150 fading out.
        const FloatColor step = (mDifference * mElapsed) / mPeriod;
        mCurrent = mFadingIn ? mStart + step : mEnd - step;
        return;
    }
    mCurrent = mFadingIn ? mEnd : mStart;
    mRunning = false;
}

void ColorFader::Draw(Fendle::Graphics& graphics) const
{
    if (!mEnabled || !(mCurrent.a > 0.0f))
        return;
    graphics.SetColor(Ovek::Color(Nearest(mCurrent.r), Nearest(mCurrent.g), Nearest(mCurrent.b), Nearest(mCurrent.a)));
    graphics.FillRect(mRect.mX, mRect.mY, mRect.mWidth, mRect.mHeight);
    graphics.SetColor(Ovek::kOpaqueWhite);
}

ZoomFader::ZoomFader() { Reset(); }

void ZoomFader::SetZoomPoints(const Point& a, const Point& b)
{
    mPointA = a;
    mPointB = b;
}

void ZoomFader::Draw(Fendle::Graphics& graphics) const
{
    if (mDrawColor)
        ColorFader::Draw(graphics);
    const float progress = GetProgress();
    // The exact comparison works because Update clamps the elapsed time to the period, so a
    // finished fade in divides to exactly 1.
    if (progress == 1.0f)
        return;
    tesk::Render* render = graphics.GetRender();
    if (!render)
        return;
    // The transform lives inside the context's clip level, which drops it when it ends.
    graphics.ApplyClip();
    const float rest = 1.0f - progress;
    // The point A + B stays put: at progress 0.25 with A + B at 400 the offset is 300, and 0.25 *
    // 400 + 300 is 400 again.
    const Vector3 offset(rest * (mPointA.x + mPointB.x), rest * (mPointA.y + mPointB.y), 0.0f);
    render->PushTransform(Transform2D::FromScale(offset, TVector2<float>(progress, progress)));
}
