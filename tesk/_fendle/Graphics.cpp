// The 2D drawing context: nesting, lazy clip and translation, rectangles, lines and images.
#include "tesk/_fendle/Graphics.h"

#include "tesk/_fendle/Image.h"
#include "tesk/render/GraphicsNullRender.h"
#include "tesk/thread/MsTimer.h"

namespace Fendle {

// The substitute keeps mRender non-null, so the drawing methods use it without a test.
Graphics::Graphics(tesk::Render* render)
    : mRender(render != nullptr ? render : &GraphicsNullRender::Instance())
{
    mClipRect = mInheritedClip = mRender->GraphicsClipRect();
}

// Keeps a pointer to the parent and applies the parent's clip later, so the parent must outlive
// this context.
Graphics::Graphics(Graphics& parent)
    : mRender(parent.mRender), mParent(&parent), mFont(parent.mFont), mColor(parent.mColor),
      mDrawMode(parent.mDrawMode)
{
    const TRect<int>& clip = parent.mClipRect;
    // A parent clip at (50, 40) under translation (20, 10) becomes (30, 30) here, with its size
    // unchanged.
    mClipRect = mInheritedClip =
        TRect<int>(clip.mX - parent.mTransX, clip.mY - parent.mTransY, clip.mWidth, clip.mHeight);
}

Graphics::~Graphics()
{
    UndoClip();
}

void Graphics::UndoClip()
{
    if (!mClipApplied)
        return;
    // Removes whatever clip was pushed last, so nested contexts must have taken theirs off before
    // the parent gets here.
    mRender->PopClip();
    mClipApplied = false;
}

TPoint<int> Graphics::SetTranslation(int x, int y)
{
    // The applied clip was pushed with the old translation. Dropping it makes the next draw push
    // it again with the new one.
    UndoClip();
    TPoint<int> previous(mTransX, mTransY);
    mTransX = x;
    mTransY = y;
    return previous;
}

void Graphics::SetClipRect(const TRect<int>& rect)
{
    UndoClip();
    // Intersects with the starting clip, not the current one, so a later call can widen the area
    // again: 50 wide and then 80 wide inside 100 gives 80.
    mClipRect = Intersection(mInheritedClip, rect);
}

Ovek::Color Graphics::ExchangeColor(const Ovek::Color& color)
{
    Ovek::Color previous = mColor;
    mColor = color;
    return previous;
}

void Graphics::ApplyClip()
{
    if (mClipApplied)
        return;
    // Ancestors go first, up to the root, so that this context's clip ends on top of theirs and
    // can be popped first.
    if (mParent != nullptr)
        mParent->ApplyClip();
    mRender->PushClipRect(mClipRect, mTransX, mTransY);
    mClipApplied = true;
}

RenderStateGuard::RenderStateGuard(Graphics& graphics)
    : mRender(graphics.GetRender()), mSavedColor(mRender->mColor),
      mSavedDrawMode(mRender->mDrawMode)
{
    // The initialisers have already saved the renderer's old colour and draw mode, which the next
    // lines overwrite. The clip is not undone with the guard; it stays for later draws until the
    // context changes or ends.
    graphics.ApplyClip();
    mRender->mColor = graphics.GetColor();
    mRender->mDrawMode = graphics.GetDrawMode();
}

tesk::Render* RenderStateGuard::Restore()
{
    // After an early call, the destructor does not overwrite state that was set in the meantime.
    if (!mRestored) {
        mRender->mColor = mSavedColor;
        mRender->mDrawMode = mSavedDrawMode;
        mRestored = true;
    }
    return mRender;
}

void RenderStateSaver::Save(tesk::Render* render)
{
    mRender = render;
    mState = *render;
}

void RenderStateSaver::Restore()
{
    // Assigns only the RenderState part of the renderer and leaves the rest as it is. Does nothing
    // if Save was never called; otherwise the saved renderer must still exist.
    if (mRender != nullptr)
        static_cast<tesk::RenderState&>(*mRender) = mState;
}

void Graphics::FillRect(int x, int y, int w, int h)
{
    // Tested before the guard, so an invisible fill does not even push the clip.
    if (mColor.a <= 0 || ClipEmpty())
        return;
    RenderStateGuard guard(*this);
    float x0 = float(x), y0 = float(y), x1 = float(x + w), y1 = float(y + h);
    tesk::TriVertex quad[4] = {{x0, y0, 0, 0, 0}, {x0, y1, 0, 0, 0}, {x1, y1, 0, 0, 0},
                               {x1, y0, 0, 0, 0}};
    mRender->DrawPrimitives(nullptr, tesk::kCodeFillRect, 4, quad);
}

void Graphics::DrawRect(float x, float y, float w, float h)
{
    if (mColor.a <= 0)
        return;
    RenderStateGuard guard(*this);
    // The first corner is repeated as the fifth point to close the outline.
    tesk::TriVertex strip[5] = {{x, y, 0, 0, 0}, {x + w, y, 0, 0, 0}, {x + w, y + h, 0, 0, 0},
                                {x, y + h, 0, 0, 0}, {x, y, 0, 0, 0}};
    mRender->DrawPrimitives(nullptr, tesk::kCodeRectOutline, 5, strip);
}

void Graphics::DrawRect(int x, int y, int w, int h)
{
    DrawRect(float(x), float(y), float(w), float(h));
}

void Graphics::DrawLine(float x1, float y1, float x2, float y2)
{
    if (mColor.a <= 0)
        return;
    RenderStateGuard guard(*this);
    tesk::TriVertex line[2] = {{x1, y1, 0, 0, 0}, {x2, y2, 0, 0, 0}};
    mRender->DrawPrimitives(nullptr, tesk::kCodeLine, 2, line);
}

void Graphics::DrawImageSrc(Image* image, int x, int y, const TRect<int>& source, bool centred)
{
    // A source reaching outside the image draws nothing rather than being cut to fit.
    if (image == nullptr || ClipEmpty() || !image->HoldsRect(source))
        return;
    if (centred) {
        // Halves round down, so a source 15 wide moves left by 7.
        x -= source.mWidth / 2;
        y -= source.mHeight / 2;
    }
    RenderStateGuard guard(*this);
    mRender->DrawImageScaled(image, float(x), float(y), &source, nullptr);
}

void Graphics::DrawImageStretched(Image* image, const TRect<int>& destination,
                                  const TRect<int>& source)
{
    if (image == nullptr || ClipEmpty() || !image->HoldsRect(source))
        return;
    RenderStateGuard guard(*this);
    mRender->DrawImageScaled(image, 0, 0, &source, &destination);
}

// The image must not be null; DrawImage and DrawImageInRect test that first. The first query of an
// animation also starts its clock, so asking for the cel is not a pure read.
TRect<int> Graphics::CurrentCel(Image* image)
{
    int cel = 0;
    if (Image::Anim* anim = image->GetAnim()) {
        uint8_t frame[3] = {0, 0, 0};
        anim->GetFrame(tesk::TimeMs(), image, frame);
        cel = frame[0];
    }
    return image->GetCelRect(cel);
}

void Graphics::DrawImage(Image* image, int x, int y, bool centred)
{
    if (image != nullptr)
        DrawImageSrc(image, x, y, CurrentCel(image), centred);
}

void Graphics::DrawImageInRect(Image* image, int x, int y, int w, int h)
{
    if (image != nullptr)
        DrawImageStretched(image, TRect<int>(x, y, w, h), CurrentCel(image));
}

void Graphics::DrawImageTransformed(Image* image, const Transform2D& transform,
                                    const TRect<int>& source, bool centred)
{
    if (image == nullptr || ClipEmpty() || !image->HoldsRect(source))
        return;
    RenderStateGuard guard(*this);
    // Follows the guard so that the clip is applied outside the transform, and is popped before
    // the guard restores the colour and mode.
    mRender->PushTransform(transform);
    mRender->DrawImage(image, &source, centred);
    mRender->PopTransform();
}

} // namespace Fendle
