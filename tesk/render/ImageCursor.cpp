// Image cursors: frame timing and drawing at the mouse position minus the hot spot.
#include "tesk/render/ImageCursor.h"

#include "tesk/render/Render.h"

namespace tesk {

void ImageCursor::Show()
{
    mShown = mImage != nullptr;
    if (mShown)
        HideCursor();
}

void ImageCursor::Update(unsigned ms)
{
    // Time is kept in the same ticks as the delays, so 16 ms adds 16 * 60 = 960.
    mTime += ms * kTicksPerMs;
    const unsigned delay = mFrame < mDelays.size() ? mDelays[mFrame] : mDefaultDelay;
    if (mTime < delay)
        return;
    // Only the delay is taken off, so time past the frame's end counts towards the next frame:
    // 1000 ticks against a delay of 960 leave 40.
    mTime -= delay;
    if (++mFrame >= mFrameCount)
        mFrame -= mFrameCount;
}

void ImageCursor::Draw(Render* render, int x, int y)
{
    // A frame beyond mCels shows the cel of its own number. Hot spots are looked up by cel, not by
    // frame.
    const unsigned cel = mFrame < mCels.size() ? mCels[mFrame] : mFrame;
    int hotspotX = mHotspotX;
    int hotspotY = mHotspotY;
    if (cel < mHotspots.size()) {
        hotspotX = mHotspots[cel].first;
        hotspotY = mHotspots[cel].second;
    }
    render->DrawImageAt(mImage.get(), x - hotspotX, y - hotspotY, mImage->GetCelRect(static_cast<int>(cel)));
}

void ImageCursor::Clear()
{
    mHotspots.clear();
    mDelays.clear();
    mCels.clear();
    mImage = nullptr;
    mFrameCount = 0;
    mDefaultDelay = 0;
    mHotspotX = mHotspotY = 0;
}

} // namespace tesk
