// Sprites: their parameter list, frame updates, and drawing as one quad or as a tiled grid.
#include "tesk/_ovek/SGxSprite.h"

#include "tesk/_fendle/Graphics.h"
#include "tesk/_ovek/SGxContext.h"
#include "tesk/_ovek/SGxSpriteColor.h"
#include "tesk/_ovek/SGxSpriteDrawParams.h"
#include "tesk/_ovek/SGxSpriteScale.h"
#include "tesk/_ovek/SGxSpriteTiler.h"
#include "tesk/render/Render.h"
#include "tesk/render/Rotation2D.h"
#include "tesk/thread/MsTimer.h"

#include <cmath>

namespace Ovek {

namespace {

// Below this the sprite's angle is taken as no turn at all.
constexpr float kMinAngle = 0.0001f;
constexpr int kAdditiveDrawMode = 1;

// Corners of a cel in quad order: top-left, bottom-left, bottom-right, top-right.
void CelCorners(const Fendle::TRect<int>& cel, int xs[4], int ys[4])
{
    // The order must match the corners in drawQuad, or the image would appear flipped or twisted
    // on the quad.
    xs[0] = xs[1] = cel.mX;
    xs[2] = xs[3] = cel.Right();
    ys[0] = ys[3] = cel.mY;
    ys[1] = ys[2] = cel.Bottom();
}

// Moves start by whole steps until it lies in [edge - step, edge). Far starts jump there
// first, so the walk stays short whatever the distance.
float AnchorBelow(float start, float edge, float step)
{
    // With start 100, edge 0 and step 30 this gives 3 steps, so start jumps to 10 and the first
    // loop below takes it to -20. The step must be above zero, which drawTiled checks before
    // calling.
    const double steps = std::floor((double(start) - double(edge)) / double(step));
    if (std::fabs(steps) > 2)
        start = float(double(start) - steps * double(step));
    while (start >= edge)
        start -= step;
    while (start + step < edge)
        start += step;
    return start;
}

} // namespace

SGxSprite::SGxSprite(Fendle::Image* image, bool additive) : mFlags(additive ? kAdditive : 0)
{
    setImage(image);
}

SGxSprite::~SGxSprite()
{
    // detachFramer unlinks the front entry, so the loop ends; each parameter's detach still sees a
    // sprite whose members exist.
    while (SGxSpriteParam* param = mParams.Front())
        detachFramer(param);
}

void SGxSprite::setImage(Fendle::Image* image)
{
    mImage = image;
    // The old frame numbers belonged to the previous image and may not exist in the new one.
    setFrames(0, 0, 0);
}

void SGxSprite::setFrames(uint8_t frame, uint8_t second, uint8_t weight)
{
    mFrame = frame;
    mSecondFrame = second;
    mWeight = weight;
}

Fendle::TRect<int> SGxSprite::getFrameRect() const
{
    return mImage ? mImage->GetCelRect(mFrame) : Fendle::TRect<int>();
}

void SGxSprite::attachFramer(SGxSpriteParam* param)
{
    // The list links raw nodes, so the reference is counted by hand and detachFramer gives it
    // back.
    intrusive_ptr_add_ref(param);
    mParams.PushBack(param);
    param->attach(*this);
}

void SGxSprite::detachFramer(SGxSpriteParam* param)
{
    // Unlinking needs no list argument, so the caller must pass a parameter that is attached to
    // this sprite. The release comes last because it may destroy the parameter, which detach still
    // uses.
    DLinkedList<SGxSpriteParam>::Remove(param);
    param->detach(*this);
    intrusive_ptr_release(param);
}

SGxSpriteDrawParams SGxSprite::drawParams()
{
    // The record holds plain pointers into the list and is good only while those parameters stay
    // attached.
    SGxSpriteDrawParams params;
    for (SGxSpriteParam& param : mParams)
        param.apply(params);
    return params;
}

void SGxSprite::update(float seconds)
{
    for (auto it = mParams.begin(); it != mParams.end();) {
        // The iterator moves on before the call, so a parameter may detach itself during its own
        // update.
        SGxSpriteParam& param = *it++;
        param.update(*this, seconds);
    }
    // Runs after the parameters, so if one of them replaced the image, the new image's animation
    // is the one controlled.
    applyPlayControl(seconds);
}

// "stop" pauses a playing frame animation, "play" resumes a paused one, and "stopped at
// the start" rewinds it.
void SGxSprite::applyPlayControl(float seconds)
{
    Fendle::Image::Anim* anim = mImage ? mImage->GetAnim() : nullptr;
    if (!anim)
        return;
    PlayableActionId action = PlayableAction_Stop;
    // Without a value from the control the animation is left as it is.
    if (!mPlayControl.evaluate(seconds, &action))
        return;
    // Stop and play act only on a change of state, while the rewind is repeated on each update
    // that yields it.
    if (action == PlayableAction_Stop && anim->IsPlaying())
        anim->SetPaused(true);
    else if (action == PlayableAction_Play && !anim->IsPlaying())
        anim->SetPaused(false);
    else if (action == PlayableAction_AtStart)
        anim->Rewind();
}

void SGxSprite::render(tesk::Render& render, const SGxContext& context)
{
    if ((mFlags & kHidden) != 0 || !mImage)
        return;
    Fendle::RenderStateSaver saver;
    // Saved before the draw mode and colour change, and restored on the path where nothing is
    // drawn too.
    saver.Save(&render);
    if ((mFlags & kAdditive) != 0)
        render.mDrawMode = kAdditiveDrawMode;
    const SGxSpriteDrawParams params = drawParams();
    if (Fendle::Image::Anim* anim = mImage->GetAnim()) {
        uint8_t frames[3] = {0, 0, 0};
        // An animated image picks its frames here from the clock, at draw time, so they replace
        // whatever a framer set during update. This must come before getFrameRect, which reads the
        // current frame.
        anim->GetFrame(tesk::TimeMs(), mImage.get(), frames);
        setFrames(frames[0], frames[1], frames[2]);
    }
    Color color = context.mColor;
    if (params.mColor)
        color = color * params.mColor->color();
    const Fendle::TRect<int> cel = getFrameRect();
    // A fully transparent colour or an empty cel, such as one from a missing frame, needs no
    // drawing.
    if (color.a != 0 && cel.mWidth != 0 && cel.mHeight != 0) {
        if (color != kOpaqueWhite)
            render.ExchangeColor(color);
        // The tiler wins over the scale: with both attached, the scale is ignored.
        if (params.mTiler)
            drawTiled(render, context, *params.mTiler, cel);
        else if (params.mScale)
            drawQuad(render, context, cel, params.mScale->x(), params.mScale->y());
        else
            drawQuad(render, context, cel, 1, 1);
    }
    saver.Restore();
}

void SGxSprite::drawQuad(tesk::Render& render, const SGxContext& context, const Fendle::TRect<int>& cel, float sx,
                         float sy)
{
    // The halving is done in whole pixels before scaling: a cel 33 wide gives 16, and at scale 1.5
    // hx becomes 24.
    const float hx = static_cast<float>(cel.mWidth / 2) * sx;
    const float hy = static_cast<float>(cel.mHeight / 2) * sy;
    TVector2<float> p(hx, hy);
    // p is the bottom-right corner and q the top-right. The other two are their negatives, so
    // turning these two turns the whole quad about its centre.
    TVector2<float> q(hx, -hy);
    if (std::fabs(mAngle) > kMinAngle) {
        const Rotation2D turn = Rotation2D::FromAngle(-mAngle);
        p = turn.Apply(p);
        q = turn.Apply(q);
    }
    const TVector2<float> corners[4] = {{-p.x, -p.y}, {-q.x, -q.y}, p, q};
    const bool crossfade = crossfades();
    // With frames 2 and 3, weight 0 draws cel 2, weight 128 blends both, and weight 255 draws cel
    // 3 alone, with no need for the crossfade material.
    const Fendle::TRect<int> drawn =
        !crossfade && mFrame != mSecondFrame && mWeight == 255 ? mImage->GetCelRect(mSecondFrame) : cel;
    int xs[4], ys[4], xs2[4], ys2[4];
    CelCorners(drawn, xs, ys);
    // Without a crossfade the second set of coordinates repeats the first, so the vertices are
    // filled either way.
    CelCorners(crossfade ? mImage->GetCelRect(mSecondFrame) : drawn, xs2, ys2);
    tesk::TriVertex quad[4];
    for (int k = 0; k < 4; ++k) {
        quad[k].x = corners[k].x;
        quad[k].y = corners[k].y;
        quad[k].SetPixel(xs[k], ys[k]);
        quad[k].pix[2] = static_cast<uint16_t>(xs2[k]);
        quad[k].pix[3] = static_cast<uint16_t>(ys2[k]);
    }
    // The corners are laid out around the origin; the context's transform moves them to the node's
    // place.
    render.PushTransform(context.mTransform);
    if (crossfade) {
        tesk::Render::DrawCall call(mImage.get(), render.CrossfadeMaterial());
        call.SetCrossfade(mImage.get());
        // Copies the weight into all four bytes of the colour: 128 becomes 0x80808080. The largest
        // weight, 255, gives 0xFFFFFFFF, so nothing overflows.
        call.SetColor(uint32_t(mWeight) * 0x01010101u);
        render.SubmitPrimitives(call, tesk::kCodeCrossfadeQuad, 4, quad);
    } else {
        render.DrawPrimitives(mImage.get(), tesk::kCodeImageQuad, 4, quad);
    }
    render.PopTransform();
}

// The grid is anchored at the position minus half a cel and cut by the rectangle's clip.
void SGxSprite::drawTiled(tesk::Render& render, const SGxContext& context, const SGxSpriteTiler& tiler,
                          const Fendle::TRect<int>& cel)
{
    const Fendle::TRect<int>& rect = tiler.rect();
    // Spacing may be negative, making tiles overlap, as long as the step stays above zero.
    const float stepX = static_cast<float>(cel.mWidth) + tiler.spacing().x;
    const float stepY = static_cast<float>(cel.mHeight) + tiler.spacing().y;
    // A step of zero or less would lay every tile on the same spot without end.
    if (!(stepX > 0) || !(stepY > 0) || rect.mWidth <= 0 || rect.mHeight <= 0)
        return;
    // Only the translation of the transform is used. With tx 100, a cel and step of 32 and a
    // rectangle starting at 10, the anchor 84 walks back to -12, so the first tile reaches across
    // the left edge and leaves no gap.
    const float startX = AnchorBelow(context.mTransform.tx - static_cast<float>(cel.mWidth) / 2,
                                     static_cast<float>(rect.mX), stepX);
    const float startY = AnchorBelow(context.mTransform.ty - static_cast<float>(cel.mHeight) / 2,
                                     static_cast<float>(rect.mY), stepY);
    // Same size as the cel, so tiles are drawn unscaled.
    const Fendle::TRect<int> destination(0, 0, cel.mWidth, cel.mHeight);
    render.PushClipRect(rect, rect.mX, rect.mY);
    // Positions are relative to the rectangle's corner, where the clip moved the origin.
    for (float x = startX - static_cast<float>(rect.mX); x < static_cast<float>(rect.mWidth); x += stepX)
        for (float y = startY - static_cast<float>(rect.mY); y < static_cast<float>(rect.mHeight); y += stepY)
            render.DrawImageScaled(mImage.get(), x, y, &cel, &destination);
    // Pairs with the push above; the early return comes before it, so the clip stack stays
    // balanced.
    render.PopClip();
}

} // namespace Ovek
