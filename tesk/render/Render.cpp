// The renderer's state, stacks, frame bookkeeping, viewport fitting, settings and image drawing.
#include "tesk/render/Render.h"

#include "tesk/_fendle/Image.h"
#include "tesk/core/Debug.h"
#include "tesk/misc/AnyProperties.h"
#include "tesk/render/TextureManager.h"

#include <algorithm>

namespace tesk {

namespace {

// "Render.MaxFPS" is kept inside this range, so the frame period is 2 to 100 ms.
constexpr int kMinMaxFps = 10;
constexpr int kMaxMaxFps = 500;
constexpr int kDefaultMaxFps = 100;
// A back buffer at most this much larger than the logical screen shows it unscaled.
constexpr int kUnscaledBorder = 32;

// Euclid's algorithm. It yields 0 only when both arguments are 0, which is the case Reduce tests
// for before it divides.
int GreatestCommonDivisor(int a, int b)
{
    while (b != 0) {
        int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Brings a size to its lowest terms, so equal shapes compare equal term by term: 800 x 600 has the
// divisor 200 and becomes 4:3, as does 1024 x 768. A 0 x 0 size gives 0:0.
void Reduce(int width, int height, int* aspectW, int* aspectH)
{
    int g = GreatestCommonDivisor(width, height);
    *aspectW = g != 0 ? width / g : 0;
    *aspectH = g != 0 ? height / g : 0;
}

} // namespace

Render::DrawCall::DrawCall(Fendle::Image* image, const Material* material)
    : mMaterial(material)
{
    // A null image leaves the texture count in the flags at 0, and SubmitPrimitives then takes the
    // call down its untextured path.
    mImages[0] = image;
    if (image != nullptr)
        mFlags = 1u << kCallTexShift;
}

void Render::DrawCall::SetCrossfade(Fendle::Image* second)
{
    mImages[1] = second;
    // The count field is cleared before 2 is put in, since the constructor may have left a 1
    // there. The stage bits get binary 10: stage 0 keeps reading the first pixel pair and stage 1
    // reads the second.
    mFlags = (mFlags & ~uint32_t(kCallTexMask)) | (2u << kCallTexShift) | (2u << kCallStageShift);
}

void Render::DrawCall::SetColor(uint32_t color)
{
    // The flag makes the colour count in SameBatchKey; without it two calls with different colours
    // could share a batch.
    mColor = color;
    mFlags |= kCallHasColor;
}

Render::Render() : mOwnerThread(std::this_thread::get_id())
{
    mFiltering = false;
}

Render::~Render()
{
    delete mTextureManager;
    Unregister();
}

void Render::OnImageDestroyed(Fendle::Image* image)
{
    if (mTextureManager != nullptr)
        mTextureManager->DropImage(image);
}

void Render::OnImageChanged(Fendle::Image* image)
{
    // Changed pixels make the textures stale, so they are dropped just as for a destroyed image.
    // SplitByTiles calls Prepare again on the next textured draw.
    OnImageDestroyed(image);
}

int Render::Setup(void* /*window*/, int width, int height, bool windowed,
                  const Ovek::AnyProperties* props)
{
    ++mSetupAttempts;
    mDeviceReady = false;
    // Must come before the new sizes are stored, because a frame still open is presented from here
    // and belongs to the old geometry.
    Cleanup();
    mVSync = true;
    mLogicalWidth = width;
    mLogicalHeight = height;
    Reduce(width, height, &mLogicalAspectW, &mLogicalAspectH);
    SetBackBufferSize(width, height);
    // Reads the logical size, the back buffer size and both aspect ratios, so it has to follow all
    // of them.
    FitViewport(false);
    mFramePeriod = 10;
    mPassCounter = 0;
    if (props != nullptr) {
        mVSync = props->GetBool("Render.VSync", true);
        mMinFrameSleep = props->GetInt("Render.MinFrameSleep", 1);
        int maxFps = props->GetInt("Render.MaxFPS", kDefaultMaxFps);
        // Whole milliseconds, rounded down: 60 frames per second gives 16 ms, and a setting of
        // 1000 is clamped to 500 and gives 2 ms. The clamp also keeps a setting of 0 from dividing
        // by zero.
        mFramePeriod = 1000 / std::clamp(maxFps, kMinMaxFps, kMaxMaxFps);
    }
    mWindowed = windowed;
    mFiltering = true;
    TESK_LOG << "Application requests" << width << " x " << height << "[" << mLogicalAspectW
             << ":" << mLogicalAspectH << "]\n";
    LogEnd();
    mErrorText = nstd::string();
    return RESULT_OK;
}

void Render::Cleanup()
{
    // An open frame is presented before the textures are released, as its pending batches may
    // still refer to them.
    if (mInFrame)
        Present(true, nullptr);
    if (mTextureManager != nullptr)
        mTextureManager->ReleaseAll();
    mDeviceReady = false;
}

bool Render::BeginFrame(Fendle::Image* target, uint32_t /*clearColor*/)
{
    mInFrame = true;
    mTarget = target;
    // Each frame starts from the same state: opaque white, draw mode 0, filtering on. Changes made
    // in an earlier frame don't carry over.
    mColor = Ovek::kOpaqueWhite;
    mDrawMode = 0;
    mFiltering = true;
    // -1 becomes 1: counting never brings the stamp back to 0, the "never drawn" value.
    mPassCounter = mPassCounter == -1 ? 1 : mPassCounter + 1;
    mGraphicsClip = Fendle::TRect<int>(0, 0, mLogicalWidth, mLogicalHeight);
    if (target != nullptr)
        target->SetPassStamp(mPassCounter);
    return true;
}

void Render::EndFrame(Cursor* cursor)
{
    if (mInFrame)
        Present(true, cursor);
    mInFrame = false;
    mTarget = nullptr;
    // Both stacks are emptied outright, so pushes left without a pop can't reach into the next
    // frame. The saved states of such clips are not restored.
    mClipTop = -1;
    mTransformTop = -1;
}

int Render::DrawPrimitives(Fendle::Image* image, uint32_t code, int count, TriVertex* vertices)
{
    DrawCall call(image, &mDefaultMaterial);
    return SubmitPrimitives(call, code, count, vertices);
}

const Transform2D& Render::TopTransform() const
{
    // Callers get a reference in every case: the identity when the stack is empty, and the deepest
    // stored entry when pushes went past the depth. With a top of 35, entry 31 is returned.
    static const Transform2D identity;
    if (mTransformTop < 0)
        return identity;
    return mTransforms[std::min(mTransformTop, kRenderStackDepth - 1)];
}

const Fendle::TRect<int>& Render::ClipRect() const
{
    static const Fendle::TRect<int> none;
    if (mClipTop < 0)
        return none;
    return mClips[std::min(mClipTop, kRenderStackDepth - 1)].mRect;
}

// Each entry holds the full mapping, composed with the one below, so drawing needs only the top.
// The counter goes up even when nothing can be stored, which keeps later pops in step with their
// pushes.
void Render::PushTransform(const Transform2D& transform)
{
    ++mTransformTop;
    if (mTransformTop >= kRenderStackDepth)
        return;
    if (mTransformTop == 0)
        mTransforms[0] = transform;
    else
        mTransforms[mTransformTop] = Transform2D::Compose(transform, mTransforms[mTransformTop - 1]);
}

void Render::PushTranslate(float x, float y)
{
    ++mTransformTop;
    if (mTransformTop >= kRenderStackDepth)
        return;
    Transform2D previous = mTransformTop > 0 ? mTransforms[mTransformTop - 1] : Transform2D();
    // The offset is given in the current local coordinates, so it goes through the transform
    // before it becomes the new origin; the matrix stays as it was. Under a scale of 2 with tx at
    // 10, an offset of 5 moves tx to 20.
    TVector2<float> origin = previous.Apply(x, y);
    previous.tx = origin.x;
    previous.ty = origin.y;
    mTransforms[mTransformTop] = previous;
}

int Render::PopTransform()
{
    // Transforms that were there when the top clip was pushed can't be popped until that clip is
    // gone. If the clip was pushed at transform top 2, pops stop at 2. With no clip the floor is
    // -1, an empty stack.
    int floor = -1;
    if (mClipTop >= 0)
        floor = mClips[std::min(mClipTop, kRenderStackDepth - 1)].mTransformIndex;
    if (mTransformTop > floor)
        --mTransformTop;
    return mTransformTop;
}

void Render::PushClipRect(const Fendle::TRect<int>& rect, int offsetX, int offsetY)
{
    ++mClipTop;
    // Past the depth the push is only counted: the clip rectangle stays as it is and the offset is
    // not pushed. PopClip handles the same case by counting down alone.
    if (mClipTop >= kRenderStackDepth)
        return;
    ClipEntry& entry = mClips[mClipTop];
    // The transform top and state are saved before anything below changes them, as PopClip goes
    // back to exactly these values.
    entry.mTransformIndex = mTransformTop;
    entry.mState = *this;
    // With no transform yet the rectangle is already in its final coordinates. An identity is
    // installed as entry 0, and PopClip removes it by restoring the saved -1.
    if (mTransformTop < 0) {
        mTransformTop = 0;
        mTransforms[0] = Transform2D();
        entry.mRect = rect;
        ApplyClip(entry.mRect);
    } else {
        const Transform2D& top = TopTransform();
        TVector2<float> corner = top.Apply(float(rect.mX), float(rect.mY));
        // Maps the diagonal of the rectangle by the matrix alone, which gives the signed distance
        // from the mapped corner to the opposite one. This holds for scales, mirrors and quarter
        // turns, where the sides stay parallel to the axes.
        float ex = top.m.m00 * float(rect.mWidth) + top.m.m01 * float(rect.mHeight);
        float ey = top.m.m10 * float(rect.mWidth) + top.m.m11 * float(rect.mHeight);
        // A mirroring transform makes the extent negative. A width of 10 under a scale of -2 gives
        // -20, so the corner moves 20 to the left and the width becomes 20.
        if (ex < 0) {
            ex = -ex;
            corner.x -= ex;
        }
        if (ey < 0) {
            ey = -ey;
            corner.y -= ey;
        }
        Fendle::TRect<int> mapped(int(corner.x), int(corner.y), int(ex), int(ey));
        // With no clip below (a push before any frame clip) the mapped rectangle stands alone.
        if (mClipTop == 0) {
            entry.mRect = mapped;
            ApplyClip(entry.mRect);
        } else {
            // Clips nest: the result can only be as large as the one below. ApplyClip is skipped
            // when nothing changes, and PopClip makes the same comparison to know whether there is
            // something to undo.
            entry.mRect = Fendle::Intersection(mapped, mClips[mClipTop - 1].mRect);
            if (!(entry.mRect == mClips[mClipTop - 1].mRect))
                ApplyClip(entry.mRect);
        }
    }
    // Pushed after the transform top was saved, so PopClip drops the offset together with the clip
    // and the caller needs no PopTransform for it.
    if (offsetX != 0 || offsetY != 0)
        PushTranslate(float(offsetX), float(offsetY));
}

void Render::PopClip()
{
    if (mClipTop == -1)
        return;
    if (mClipTop < kRenderStackDepth) {
        const ClipEntry& entry = mClips[mClipTop];
        // Brings back the render state from the time of the push, so state changes made inside a
        // clip end with it.
        static_cast<RenderState&>(*this) = entry.mState;
        if (mClipTop >= 1 && !(entry.mRect == mClips[mClipTop - 1].mRect))
            ApplyClip(mClips[mClipTop - 1].mRect);
        // Discards every transform pushed since the clip, popped by the caller or not.
        mTransformTop = entry.mTransformIndex;
    }
    --mClipTop;
}

void Render::BuildQuad(const Fendle::TRect<int>& source, bool centre, float x, float y,
                       TriVertex out[4])
{
    float w = float(source.mWidth), h = float(source.mHeight);
    if (centre) {
        x -= w * 0.5f;
        y -= h * 0.5f;
    }
    int sx = source.mX, sy = source.mY;
    // Corners run top left, bottom left, bottom right, top right. The tile splitter depends on
    // this: it takes corner 0 as the near one and corner 2 as the far one. Far pixel coordinates
    // are exclusive, so a source at 32 with width 16 runs from 32 to 48.
    out[0].x = x;     out[0].y = y;     out[0].SetPixel(sx, sy);
    out[1].x = x;     out[1].y = y + h; out[1].SetPixel(sx, sy + source.mHeight);
    out[2].x = x + w; out[2].y = y + h; out[2].SetPixel(sx + source.mWidth, sy + source.mHeight);
    out[3].x = x + w; out[3].y = y;     out[3].SetPixel(sx + source.mWidth, sy);
}

void Render::DrawImage(Fendle::Image* image, const Fendle::TRect<int>* source, bool centre)
{
    Fendle::TRect<int> rect = source != nullptr
                                  ? *source
                                  : Fendle::TRect<int>(0, 0, image->GetWidth(), image->GetHeight());
    // A source outside the image would reach past its textures.
    if (rect.mWidth < 1 || rect.mHeight < 1 || !image->HoldsRect(rect))
        return;
    TriVertex quad[4];
    // The quad is built at the origin, or around it when centred, so its place on the screen comes
    // from the transform stack alone.
    BuildQuad(rect, centre, 0, 0, quad);
    DrawPrimitives(image, kCodeImageQuad, 4, quad);
}

void Render::DrawImageAt(Fendle::Image* image, int x, int y, const Fendle::TRect<int>& source)
{
    if (source.mWidth <= 0 || source.mHeight <= 0 || !image->HoldsRect(source))
        return;
    TriVertex quad[4];
    BuildQuad(source, false, float(x), float(y), quad);
    DrawPrimitives(image, kCodeImageQuad, 4, quad);
}

void Render::DrawImageScaled(Fendle::Image* image, float x, float y,
                             const Fendle::TRect<int>* source,
                             const Fendle::TRect<int>* destination)
{
    Fendle::TRect<int> src = source != nullptr
                                 ? *source
                                 : Fendle::TRect<int>(0, 0, image->GetWidth(), image->GetHeight());
    // An empty source draws nothing; stop before dividing by its size.
    if (src.mWidth < 1 || src.mHeight < 1)
        return;
    Fendle::TRect<int> dst = destination != nullptr
                                 ? *destination
                                 : Fendle::TRect<int>(0, 0, src.mWidth, src.mHeight);
    float sx = dst.mWidth == src.mWidth ? 1.0f : float(dst.mWidth) / float(src.mWidth);
    float sy = dst.mHeight == src.mHeight ? 1.0f : float(dst.mHeight) / float(src.mHeight);
    // Position and scale both go into a pushed transform, and DrawImage then draws the source at
    // its own size from the origin. A source 32 wide with a destination 48 wide gets the factor
    // 1.5.
    PushTransform(Transform2D::FromScale(Vector3(float(dst.mX) + x, float(dst.mY) + y, 0),
                                         TVector2<float>(sx, sy)));
    DrawImage(image, &src, false);
    PopTransform();
}

Ovek::Color Render::ExchangeColor(const Ovek::Color& color)
{
    Ovek::Color previous = mColor;
    mColor = color;
    return previous;
}

void Render::SetBackBufferSize(int width, int height)
{
    mBackWidth = width;
    mBackHeight = height;
    if (width > 0 && height > 0)
        Reduce(width, height, &mBackAspectW, &mBackAspectH);
}

void Render::SetWindowViewport(const Fendle::TRect<int>& window)
{
    mFittedViewport = mPresentSource = Fendle::TRect<int>(0, 0, mLogicalWidth, mLogicalHeight);
    mViewport = mFittedViewport;
    mWindowViewport = mPresentDest = window;
    // Holds the logical area here, whatever the size of the window part, while FitViewport stores
    // the area of the window viewport.
    mWindowViewportArea = mFittedViewport.mWidth * mFittedViewport.mHeight;
}

void Render::FitViewport(bool keepAspect)
{
    const int lw = mLogicalWidth, lh = mLogicalHeight, bw = mBackWidth, bh = mBackHeight;
    bool keep = keepAspect && (mLogicalAspectW != mBackAspectW || mLogicalAspectH != mBackAspectH);
    mPresentSource = mPresentDest = mFittedViewport = Fendle::TRect<int>(0, 0, bw, bh);
    if (keep && lw > 0 && lh > 0) {
        // Compares the two shapes by cross multiplication, which avoids fractions; 64 bits keep
        // the products from overflowing. The smaller product tells which axis can fill the back
        // buffer.
        int64_t wider = int64_t(lw) * bh, taller = int64_t(lh) * bw;
        int w = bw, h = bh;
        if (wider < taller) {
            // The logical screen is the narrower shape, so height leads and bars go left and
            // right. For 800 x 600 in 1920 x 1080 the height is 1080, the width 800 * 1080 / 600 =
            // 1440, and x is 240. With a back buffer of 1000 x 620 the spare 20 rows are within
            // the border, so it stays 800 x 600 at (100, 10).
            h = (bh > lh && bh - lh <= kUnscaledBorder) ? lh : bh;
            w = int(int64_t(lw) * h / lh);
        } else if (wider > taller) {
            w = (bw > lw && bw - lw <= kUnscaledBorder) ? lw : bw;
            h = int(int64_t(lh) * w / lw);
        }
        mFittedViewport = Fendle::TRect<int>((bw - w) / 2, (bh - h) / 2, w, h);
    }
    mViewport = mFittedViewport;
    const Fendle::TRect<int>& src = mPresentSource;
    // Scales the fitted area from the present source to the back buffer; an empty source would
    // divide by zero and takes the fitted area as it is.
    if (src.mWidth > 0 && src.mHeight > 0) {
        mWindowViewport = Fendle::TRect<int>(mFittedViewport.mX * bw / src.mWidth,
                                             mFittedViewport.mY * bh / src.mHeight,
                                             mFittedViewport.mWidth * bw / src.mWidth,
                                             mFittedViewport.mHeight * bh / src.mHeight);
    } else {
        mWindowViewport = mFittedViewport;
    }
    mWindowViewportArea = mWindowViewport.mWidth * mWindowViewport.mHeight;
}

const char* Render::GetResultName(int code)
{
    // Indexed by ResultCode, so the names must stay in the order of the enum.
    static const char* const kNames[] = {
        "RESULT_OK",          "RESULT_FAIL",           "RESULT_DD_CREATE_FAIL",
        "RESULT_SURFACE_FAIL", "RESULT_EXCLUSIVE_FAIL", "RESULT_INVALID_COLORDEPTH",
        "RESULT_DISPCHANGE_FAIL", "RESULT_UNKNOWN",
    };
    if (code < 0 || code > RESULT_UNKNOWN)
        return kNames[RESULT_UNKNOWN];
    return kNames[code];
}

void Grid2dMesh::SetGrid(int columns, int rows, const Fendle::TRect<float>& rect)
{
    // The limits keep columns - 1 and rows - 1 within the 8 bits each has in the primitive code,
    // and keep BuildVertices from dividing by zero.
    columns = std::clamp(columns, 1, kMaxCells);
    rows = std::clamp(rows, 1, kMaxCells);
    if (columns != mColumns || rows != mRows || !mVertices) {
        mColumns = columns;
        mRows = rows;
        // Cells share their corners, so 4 columns and 3 rows need 5 * 4 = 20 vertices. The array
        // is replaced only when the grid changes size; otherwise its contents stay. A new one has
        // to be filled before Draw, which sends the vertices as they stand.
        mVertexCount = (columns + 1) * (rows + 1);
        mVertices.reset(new TriVertex[size_t(mVertexCount)]);
    }
    mRect = rect;
}

void Grid2dMesh::BuildVertices(TriVertex* vertices, const Fendle::TRect<float>& rect) const
{
    uint32_t color = mColor.ToPacked();
    float cellW = rect.mWidth / float(mColumns), cellH = rect.mHeight / float(mRows);
    for (int r = 0; r <= mRows; ++r) {
        for (int c = 0; c <= mColumns; ++c) {
            TriVertex& v = vertices[r * (mColumns + 1) + c];
            // Position and texture coordinates both run evenly from edge to edge, with texture
            // coordinates from 0 to 1 over the whole grid. SetGrid must have run first, as the
            // cell counts start at 0.
            v = TriVertex(rect.mX + float(c) * cellW, rect.mY + float(r) * cellH,
                          float(c) / float(mColumns), float(r) / float(mRows), color);
        }
    }
}

void Grid2dMesh::Draw(Render& render, Fendle::Image* image)
{
    if (!mVertices)
        return;
    // No pixel-coordinate or state-colour flag is set, so the vertices' own texture coordinates
    // and colours are used. A grid of 4 columns and 3 rows gives 0x203007.
    uint32_t code = kPrimGrid | (uint32_t(mColumns - 1) << kPrimGridColsShift) |
                    (uint32_t(mRows - 1) << kPrimGridRowsShift);
    render.DrawPrimitives(image, code, mVertexCount, mVertices.get());
}

} // namespace tesk
