// The clipped front image: loading, fades, the lens image built from front and mask, and the
// drawing of the front around the lens.
#include "Game/VisualMode/ClippedImage.h"

#include "Events/ContentError.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ImageLib.h"
#include "tesk/_ovek/SGxContext.h"
#include "tesk/render/Render.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the lens goes while there is nothing to light.
constexpr TVector2<float> kOffScreen{-500.0f, -500.0f};
// The lens follows only moves of more than a tenth of a pixel.
constexpr float kLensMoveSquared = 0.01f;

// Lays a front picture over the scene and cuts a mask-shaped lens into it. Nothing is drawn until
// LoadImages has supplied a front. Game updates advance the fade, while SetLensPosition sets a
// target that FollowLens adopts, marking the lens image dirty. render takes its position from the
// scene transform, rebuilds the lens image if due, then draws the front in strips around it. mFade
// runs opposite to visibility: 0 is the full front, 255 none of it.
int Trunc(float value) { return static_cast<int>(value); }

// Disjoint rectangles give a size of 0, not a negative one: spans 0 to 10 and 20 to 30 give left
// 20, right 10, width 0.
Fendle::TRect<int> Intersect(const Fendle::TRect<int>& a, const Fendle::TRect<int>& b)
{
    const int left = std::max(a.mX, b.mX), top = std::max(a.mY, b.mY);
    const int right = std::min(a.mX + a.mWidth, b.mX + b.mWidth), bottom = std::min(a.mY + a.mHeight, b.mY + b.mHeight);
    return Fendle::TRect<int>(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

// Returns null on any failure. The GetBits test lets MaskByte and BuildLensImage read pixels
// without a null check of their own.
boost::intrusive_ptr<Fendle::MemoryImage> LoadPicture(const nstd::string& path, int openFlags, int format)
{
    if (path.empty())
        return nullptr;
    ImageLib::StreamRef stream = ImageLib::OpenStreams(path, openFlags, nstd::string());
    if (!stream)
        return nullptr;
    boost::intrusive_ptr<Fendle::MemoryImage> image(new Fendle::MemoryImage);
    if (!image->LoadFromStream(stream.get(), format) || image->GetWidth() <= 0 || image->GetHeight() <= 0 ||
        image->GetBits(true) == nullptr)
        return nullptr;
    return image;
}

} // namespace

// No image is loaded here. x and y are cut toward zero (-12.7 becomes -12), and a blend other than
// add or mul becomes kBlendNone.
ClippedImage::ClippedImage(const nstd::string& frontPath, const nstd::string& maskPath, const Vector3& position,
                           int blend)
    : mFrontPath(frontPath), mMaskPath(maskPath), mDepth(position.z),
      mDrawPos(float(Trunc(position.x)), float(Trunc(position.y)), 0.0f), mPosition{Trunc(position.x), Trunc(position.y)},
      mBlend(blend == kBlendAdd || blend == kBlendMul ? blend : kBlendNone)
{
    SubscribeGameUpdate(this);
}

ClippedImage::~ClippedImage() = default;

// The front is read again on each call, so a call after SetFrontPath swaps the picture; a failed
// load leaves no front and a size of 0.
void ClippedImage::LoadImages()
{
    const int drawMode = mBlend == kBlendAdd ? kDrawModeAdd : mBlend == kBlendMul ? kDrawModeMulColorAdd : 0;
    mFront = LoadPicture(mFrontPath, ImageLib::kOpenWantAlpha, Fendle::Image::PFxRGBA);
    if (!mFront)
        ReportContentError("Visual mode: front image '" + WrittenPath(mFrontPath) + "' not found");
    mFrontSize = mFront ? Fendle::TPoint<int>{mFront->GetWidth(), mFront->GetHeight()} : Fendle::TPoint<int>{0, 0};
    if (mFront)
        mFront->SetDrawMode(drawMode);
    if (!mMask) {
        // The mask keeps the file's own format: an 8-bit grey picture gives one byte a pixel.
        mMask = LoadPicture(mMaskPath, 0, 0);
        if (!mMask)
            ReportContentError("Visual mode: lens mask '" + WrittenPath(mMaskPath) + "' not found");
        mMaskSize = mMask ? Fendle::TPoint<int>{mMask->GetWidth(), mMask->GetHeight()} : Fendle::TPoint<int>{0, 0};
        mLensImage = mMask ? Fendle::MemoryImage::Create(mMaskSize.x, mMaskSize.y, Fendle::Image::PFxRGBA) : nullptr;
    }
    if (mLensImage)
        mLensImage->SetDrawMode(drawMode);
}

void ClippedImage::ReleaseImages()
{
    mFront = nullptr;
    mMask = nullptr;
    mLensImage = nullptr;
    mFrontSize = mMaskSize = {0, 0};
    // Both move together; otherwise FollowLens would bring the lens back to the old target.
    mLens = mLensTarget = kOffScreen;
}

// Restarts the fade time even if the state is unchanged. On hiding, mShown drops at once and
// mHiding keeps render drawing until the fade ends.
void ClippedImage::SetShown(bool on)
{
    mFadeTime = 0.0f;
    mShown = on;
    mShowing = on;
    mHiding = !on;
}

void ClippedImage::SetLensPosition(TVector2<float> point)
{
    if (!mFront) {
        mLens = mLensTarget = kOffScreen;
        return;
    }
    if (lensShown && mLensImage)
        mLensTarget = point;
}

void ClippedImage::SetFrontPath(const nstd::string& path)
{
    // OrbMode passes an empty path when its folder join is refused; the old path then stays.
    if (!path.empty())
        mFrontPath = path;
}

void ClippedImage::FollowLens()
{
    const float dx = mLensTarget.x - mLens.x, dy = mLensTarget.y - mLens.y;
    // Measured from the adopted position, so tiny moves add up: 0.05 of a pixel (0.0025 squared)
    // is ignored, three such steps one way (0.0225) are not.
    if (dx * dx + dy * dy > kLensMoveSquared) {
        mLens = mLensTarget;
        mDirty = true;
    }
}

void ClippedImage::OnGameUpdate(float seconds)
{
    FollowLens();
    // Without a front the fade time stands still, so a fade requested before LoadImages starts
    // once the picture is there.
    if (!mFront)
        return;
    if (mHiding) {
        // Zero would divide by zero below. mHiding is cleared here, before RebuildIfDue can see
        // it, so the lens image is built directly.
        if (hideTime == 0.0f) {
            mFade = 255.0f;
            mHiding = false;
            mShown = false;
            if (mBlend == kBlendMul)
                BuildLensImage();
        } else {
            mFadeTime = std::clamp(mFadeTime + seconds, 0.0f, hideTime);
            // With hideTime 2, half a second gives 0.5 / 2 * 255 = 63.75; showing for the same
            // share gives 255 - 63.75 = 191.25.
            mFade = mFadeTime / hideTime * 255.0f;
            if (mFadeTime >= hideTime)
                mHiding = mShown = false;
        }
    }
    if (mShowing) {
        if (showTime == 0.0f) {
            mFade = 0.0f;
            mShowing = false;
            mShown = true;
            if (mBlend == kBlendMul)
                BuildLensImage();
        } else {
            mFadeTime = std::clamp(mFadeTime + seconds, 0.0f, showTime);
            mFade = 255.0f - mFadeTime / showTime * 255.0f;
            if (mFadeTime >= showTime) {
                mShowing = false;
                mShown = true;
            }
        }
    }
}

// Needs a loaded mask and a position inside it. With 32-bit pixels and a stride of 400, row 2,
// column 3 reads byte 800 + 12 + 1 = 813.
uint8_t ClippedImage::MaskByte(int row, int column) const
{
    const int bits = Fendle::Image::GetBitsPerPixel(mMask->GetFormat());
    const uint32_t stride = Fendle::Image::GetStride(mMask->GetWidth(), mMask->GetFormat());
    const auto* pixels = static_cast<const uint8_t*>(mMask->GetBits(true));
    // One byte a pixel for grey masks; for wider pixels the second byte (green, or the alpha
    // of a grey picture with alpha), which equals the grey level of a grey picture.
    const int bytes = std::max(bits / 8, 1);
    const int offset = bytes >= 3 ? 1 : 0;
    return pixels[size_t(row) * stride + size_t(column) * bytes + offset];
}

void ClippedImage::BuildLensImage()
{
    if (!mFront || !mMask || !mLensImage)
        return;
    const int frontW = mFrontSize.x, frontH = mFrontSize.y, maskW = mMaskSize.x, maskH = mMaskSize.y;
    // Front column under the mask's left edge, negative if the mask hangs over. It must truncate
    // and halve as maskRect and frontRect do in render, or the lens shifts against its
    // surroundings.
    const int colOffset = Trunc(mLens.x) - Trunc(mDrawPos.x) + frontW / 2 - maskW / 2;
    const int rowOffset = Trunc(mLens.y) - Trunc(mDrawPos.y) + frontH / 2 - maskH / 2;
    const auto* front = static_cast<const uint32_t*>(mFront->GetBits(true));
    auto* lens = static_cast<uint32_t*>(mLensImage->GetBits(false));
    const int rowEnd = std::min(rowOffset + maskH, frontH), colEnd = std::min(colOffset + maskW, frontW);
    // Only the overlap is written, which keeps both images in range; render draws just that
    // overlap too.
    for (int r = std::max(rowOffset, 0); r < rowEnd; ++r) {
        for (int c = std::max(colOffset, 0); c < colEnd; ++c) {
            const uint32_t u = front[size_t(r) * frontW + c];
            // Mask 255 gives k = 0 and keeps the front; mask 0 makes it almost white, which
            // multiplied leaves the scene nearly unchanged. Front 40 with mask 55: k = 200, 215 *
            // 200 >> 8 = 167, result 207.
            const uint32_t k = 255u - MaskByte(r - rowOffset, c - colOffset);
            // Red and blue in one word: each product stays below 2^16, so no channel spills.
            const uint32_t rb = u & 0x00FF00FFu;
            const uint32_t g = (u >> 8) & 0xFFu;
            const uint32_t outRb = rb + ((((0x00FF00FFu - rb) * k) >> 8) & 0x00FF00FFu);
            const uint32_t outG = g + (((255u - g) * k) >> 8);
            lens[size_t(r - rowOffset) * maskW + (c - colOffset)] = 0xFF000000u | outRb | (outG << 8);
        }
    }
}

// Fades and rebuildAlways cause a rebuild on each call; imageChanged and mDirty count for one pass
// and are cleared whatever the blend.
void ClippedImage::RebuildIfDue()
{
    if (!(mDirty || mHiding || mShowing || imageChanged || rebuildAlways))
        return;
    if (mBlend == kBlendMul) {
        BuildLensImage();
    } else if (lensShown && mFront && mMask) {
        // The lens is built for the multiplicative blend only; other blends show no lens.
        static bool reported = false;
        if (!reported)
            ReportContentError("Visual mode: a lens needs the blend \"mul\"; '" + WrittenPath(mFrontPath) + "' draws without one");
        reported = true;
    }
    imageChanged = false;
    mDirty = false;
}

void ClippedImage::render(tesk::Render& renderer, const Ovek::SGxContext& context)
{
    const int transformTop = renderer.TransformTop();
    // Must precede RebuildIfDue, since BuildLensImage places the mask relative to mDrawPos.
    mDrawPos = Vector3(context.mTransform.tx, context.mTransform.ty, context.mTransform.tz);
    FollowLens();
    RebuildIfDue();
    const bool draws = (mShown && mFront) || (mShown && rebuildAlways) || mHiding || mShowing;
    if (!draws || !mFront) {
        while (renderer.TransformTop() > transformTop)
            renderer.PopTransform();
        return;
    }
    Fendle::RenderStateSaver saver;
    saver.Save(&renderer);
    const int fade = Trunc(mFade);
    // For mul the grey is added to the front: at 255 it turns white and multiplying leaves the
    // scene alone. Other blends fade by alpha.
    renderer.ExchangeColor(mBlend == kBlendMul ? Ovek::Color(fade, fade, fade, 255)
                                               : Ovek::Color(255, 255, 255, 255 - fade));
    const int frontW = mFrontSize.x, frontH = mFrontSize.y;
    const Fendle::TRect<int> frontRect(Trunc(mDrawPos.x) - frontW / 2, Trunc(mDrawPos.y) - frontH / 2, frontW, frontH);
    const Fendle::TRect<int> maskRect(Trunc(mLens.x) - mMaskSize.x / 2, Trunc(mLens.y) - mMaskSize.y / 2, mMaskSize.x,
                                      mMaskSize.y);
    const Fendle::TRect<int> lensRect = Intersect(maskRect, frontRect);
    // Draws the part of the front image under a screen rectangle.
    auto drawFront = [&](int left, int top, int right, int bottom) {
        const Fendle::TRect<int> part = Intersect(Fendle::TRect<int>(left, top, right - left, bottom - top), frontRect);
        if (part.mWidth > 0 && part.mHeight > 0)
            renderer.DrawImageAt(mFront.get(), part.mX, part.mY,
                                 Fendle::TRect<int>(part.mX - frontRect.mX, part.mY - frontRect.mY, part.mWidth,
                                                    part.mHeight));
    };
    const int frontRight = frontRect.mX + frontW, frontBottom = frontRect.mY + frontH;
    if (lensShown && mBlend == kBlendMul && mMask && mLensImage && lensRect.mWidth > 0 && lensRect.mHeight > 0) {
        const int lensRight = lensRect.mX + lensRect.mWidth, lensBottom = lensRect.mY + lensRect.mHeight;
        // Left and right strips take the full height, top and bottom just the lens width, so no
        // pixel is multiplied twice. Front 1024 x 768 with a lens at 400 to 600, 300 to 500:
        // strips of 400 x 768, 424 x 768, 200 x 300 and 200 x 268.
        drawFront(frontRect.mX, frontRect.mY, lensRect.mX, frontBottom);
        drawFront(lensRight, frontRect.mY, frontRight, frontBottom);
        drawFront(lensRect.mX, frontRect.mY, lensRight, lensRect.mY);
        drawFront(lensRect.mX, lensBottom, lensRight, frontBottom);
        // A mask hanging 50 pixels over the front's left edge is read from its column 50.
        renderer.DrawImageAt(mLensImage.get(), lensRect.mX, lensRect.mY,
                             Fendle::TRect<int>(lensRect.mX - maskRect.mX, lensRect.mY - maskRect.mY, lensRect.mWidth,
                                                lensRect.mHeight));
    } else {
        drawFront(frontRect.mX, frontRect.mY, frontRight, frontBottom);
    }
    saver.Restore();
    while (renderer.TransformTop() > transformTop)
        renderer.PopTransform();
}
