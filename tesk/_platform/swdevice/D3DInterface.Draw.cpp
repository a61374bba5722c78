// The renderer over the graphics device: frames, render targets and read-back, clipping, blend modes, materials and batch drawing.
#include "tesk/_platform/swdevice/D3DInterface.h"

#include "tesk/_fendle/MemoryImage.h"
#include "tesk/core/Debug.h"
#include "tesk/render/Cursor.h"

#include <cstring>

namespace Fendle {

using namespace tesk::gfx;

namespace {

// Runs a frame on the device, to the screen or into an image. BeginFrame chooses the target and
// resets device state, ApplyMaterial and DrawBatch set up and submit single batches, and Present
// ends the frame by showing the back buffer or by handing over to CopyTargetBack. A null
// mTargetSurface marks a frame that goes to the screen. Clip and write-mask changes first go
// through Present(false, nullptr), which flushes without ending the frame. mDeviceDrawMode and
// mDeviceFiltering cache what the device was last told, with -1 for unknown, so code that changes
// those states directly has to invalidate them.
struct BlendPair { Blend src, dst; };

// Source and destination factors of the draw modes 0-5.
constexpr BlendPair kBlendModes[8] = {
    {kBlendSrcAlpha, kBlendInvSrcAlpha},     // 0 normal
    {kBlendSrcAlpha, kBlendOne},             // 1 "add"
    {kBlendSrcAlpha, kBlendInvSrcColor},     // 2 "addinvsrc"
    {kBlendDestColor, kBlendZero},           // 3 "mul"
    {kBlendZero, kBlendInvSrcColor},         // 4 "mulinvsrc"
    {kBlendInvDestColor, kBlendZero},        // 5 "mulinvdst"
    {kBlendSrcAlpha, kBlendInvSrcAlpha},     // 6, 7 do not exist; drawn as normal
    {kBlendSrcAlpha, kBlendInvSrcAlpha},
};

// Draw-mode bit: texture colour is added to the vertex colour.
constexpr int kModeColorAdd = 8;

} // namespace

// Returns false without opening a scene when the device is missing, lost or waiting for a reset,
// or when the target cannot be set. A null target means the back buffer.
bool D3DInterface::BeginFrame(Image* target, uint32_t clearColor)
{
    if (!mDevice)
        return false;
    const Result level = mDevice->TestCooperativeLevel();
    if (level == kErrDeviceLost)
        return false;
    if (level == kErrDeviceNotReset) {
        DisplayMode mode;
        if (!mPresentParams.windowed)
            return false;
        // While a windowed device waits for a reset, the desktop may have changed its format, so
        // it is read again here. This frame is given up either way.
        if (Failed(mSystem->GetAdapterDisplayMode(&mode)))
            mErrorText = "Can't determine desktop video mode";
        else
            mDesktopFormat = mode.format;
        return false;
    }
    if (!SetRenderTarget(target))
        return false;
    mDevice->BeginScene();
    mDevice->SetRenderState(kRsAlphaBlendEnable, 1);
    SetStageOps(0, kTopModulate, kTaTexture, kTaDiffuse);
    mDevice->SetRenderState(kRsZWriteEnable, 0);
    mDevice->SetRenderState(kRsZEnable, 0);
    // Whatever was submitted outside a frame is not drawn into this one.
    DiscardBatches();
    // Has to come after DiscardBatches, because changing the mask goes through Present(false,
    // nullptr), which can flush what is queued.
    SetColorWriteMask(0, 7);
    mViewport = target ? TRect<int>(0, 0, target->GetWidth(), target->GetHeight()) : mFittedViewport;
    mDevice->SetViewport({mViewport.mX, mViewport.mY, mViewport.mWidth, mViewport.mHeight, 0, 1});
    mDevice->Clear(clearColor);
    // Neither value matches a real mode or filter, so the first SetBlendMode and SetFiltering of
    // the frame reach the device instead of being skipped as unchanged.
    mDeviceDrawMode = mDeviceFiltering = -1;
    mDrawMode = 0;
    mFiltering = true;
    // The clip starts at 0, 0 because clip rectangles are relative to the viewport; ApplyClip adds
    // the viewport's corner.
    PushClipRect(TRect<int>(0, 0, mViewport.mWidth, mViewport.mHeight), 0, 0);
    mGraphicsClip = TRect<int>(0, 0, mLogicalWidth, mLogicalHeight);
    // Drawing code works in logical units, so a screen viewport of another size gets a scale:
    // logical 800x600 in a 1600x1200 viewport gives 2.0 on both axes. An image target is drawn
    // unscaled.
    if (!target && (mViewport.mWidth != mLogicalWidth || mViewport.mHeight != mLogicalHeight))
        PushTransform(Transform2D::FromScale(Vector3(0, 0, 0),
                                             TVector2<float>(float(mViewport.mWidth) / float(mLogicalWidth),
                                                             float(mViewport.mHeight) / float(mLogicalHeight))));
    return RenderPredraw::BeginFrame(target, clearColor);
}

// Leaves mTargetSurface null for the back buffer. A render-target image is drawn straight into the
// surface of its first tile; another image gets a surface of its own, which CopyTargetBack reads
// afterwards. CheckResult returns true on failure, hence the negations.
bool D3DInterface::SetRenderTarget(Image* image)
{
    if (image != mLastTarget)
        mPassCounter = 0;
    mLastTarget = image;
    mTargetImage = image;
    mTargetSurface = nullptr;
    mTargetIsTextureSurface = false;
    mOwnTargetSurface.reset();
    Textures()->SetCurrentTarget(image);
    if (!image)
        return !CheckResult(mDevice->SetRenderTarget(mBackBufferSurface), "SetRenderTarget");
    if (image->GetFlags() & Image::kRenderTarget) {
        mTextureManager->Prepare(image);
        const auto* record = tesk::TextureManager::RecordOf(image);
        Texture* texture = record && !record->tiles.empty() ? Textures()->TextureOf(record->tiles[0].slot) : nullptr;
        mTargetSurface = texture ? texture->GetSurfaceLevel(0) : nullptr;
        mTargetIsTextureSurface = true;
    } else if (!CheckResult(mDevice->CreateRenderTarget(image->GetWidth(), image->GetHeight(), kFmtA8R8G8B8, true,
                                                        &mOwnTargetSurface),
                            "Can't create render target surface")) {
        mTargetSurface = mOwnTargetSurface.get();
    }
    // Reached with null when the image has no tile texture or its surface could not be made. The
    // image is forgotten again, so neither the texture manager nor this class keeps a target that
    // is not bound.
    if (!mTargetSurface) {
        Textures()->SetCurrentTarget(nullptr);
        mTargetImage = nullptr;
        return false;
    }
    return !CheckResult(mDevice->SetRenderTarget(mTargetSurface), "SetRenderTarget");
}

// With draw false it just flushes a running frame and does nothing outside one. With draw true it
// also ends the scene, and outside a frame it first begins one cleared to opaque black.
void D3DInterface::Present(bool draw, tesk::Cursor* cursor)
{
    if (!mDevice)
        return;
    if (!mInFrame && (!draw || !BeginFrame(nullptr, 0xFF000000u)))
        return;
    FlushBatches();
    if (!draw)
        return;
    // The cursor goes into screen frames alone, in a second flush after the scene's batches, so it
    // lies on top of them.
    if (!mTargetSurface && cursor && cursor->IsShown()) {
        DrawCursorAtMouse(cursor);
        FlushBatches();
    }
    mDevice->EndScene();
    if (!mTargetSurface) {
        const Rect source{mPresentSource.mX, mPresentSource.mY, mPresentSource.mWidth, mPresentSource.mHeight};
        const Rect dest{mPresentDest.mX, mPresentDest.mY, mPresentDest.mWidth, mPresentDest.mHeight};
        mDevice->Present(&source, &dest);
    }
    mViewport = mFittedViewport;
    if (mTargetSurface)
        CopyTargetBack();
}

// Ends a frame drawn into an image and makes the back buffer current again. Pixels are copied just
// for a separate surface behind a PFxRGBA memory image; a render-target image already holds the
// result in its texture.
void D3DInterface::CopyTargetBack()
{
    // The target is unbound before it is locked for reading and before its surface is released
    // below.
    mDevice->SetRenderTarget(mBackBufferSurface);
    auto* memory = dynamic_cast<MemoryImage*>(mTargetImage);
    if (!mTargetIsTextureSurface && memory && memory->GetFormat() == Image::PFxRGBA) {
        LockedRect locked;
        if (!Failed(mTargetSurface->Lock(&locked, kLockReadOnly))) {
            auto* to = static_cast<uint32_t*>(memory->GetBits());
            // The smaller of the two sizes bounds the copy, so neither the image nor the surface
            // is overrun if they differ.
            const int w = std::min(memory->GetWidth(), mTargetSurface->Width());
            const int h = std::min(memory->GetHeight(), mTargetSurface->Height());
            for (int y = 0; y < h; ++y) {
                // The surface steps by its pitch in bytes, which may exceed the row's pixels,
                // while the image rows are packed. With a pitch of 512, row 2 starts at byte 1024.
                const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) +
                                                                     size_t(y) * size_t(locked.pitch));
                uint32_t* row = to + size_t(y) * size_t(memory->GetWidth());
                // Alpha is forced to 255, so the copied image is opaque whatever alpha the drawing
                // left in the surface.
                for (int x = 0; x < w; ++x)
                    row[x] = from[x] | 0xFF000000u;
            }
            CheckResult(mTargetSurface->Unlock(), "Texture Unlock");
        }
    }
    mOwnTargetSurface.reset();
    mTargetSurface = nullptr;
    mTargetImage = nullptr;
    Textures()->SetCurrentTarget(nullptr);
}

// Flushes first, since batches already queued belong to the old clip. The rectangle is relative to
// the viewport: x 20 in a viewport at x 100 becomes device x 120.
void D3DInterface::ApplyClip(const TRect<int>& rect)
{
    Present(false, nullptr);
    if (mDevice)
        mDevice->SetViewport({mViewport.mX + rect.mX, mViewport.mY + rect.mY, rect.mWidth, rect.mHeight, 0, 1});
}

// Flushes first so that queued batches are still drawn with the old mask. The first argument is
// ignored, and the low four bits of the mask are used.
void D3DInterface::SetColorWriteMask(int, int mask)
{
    Present(false, nullptr);
    if (mDevice)
        mDevice->SetRenderState(kRsColorWriteMask, uint32_t(mask & 15));
}

void D3DInterface::SetStage(int stage, TextureStageState state, uint32_t value)
{
    mDevice->SetTextureStageState(stage, state, value);
}

// Gives colour and alpha the same operation and arguments. SetBlendMode later replaces the colour
// operation of stage 0 alone.
void D3DInterface::SetStageOps(int stage, uint32_t op, uint32_t arg1, uint32_t arg2)
{
    SetStage(stage, kTssColorArg1, arg1);
    SetStage(stage, kTssColorArg2, arg2);
    SetStage(stage, kTssAlphaArg1, arg1);
    SetStage(stage, kTssAlphaArg2, arg2);
    SetStage(stage, kTssColorOp, op);
    SetStage(stage, kTssAlphaOp, op);
}

// The low three bits choose the blend factors and bit 8 the colour operation. Mode 9, for example,
// is 8 + 1: texture colour is added to vertex colour, and the result is blended with source alpha
// and one.
void D3DInterface::SetBlendMode(int mode)
{
    if (mode == mDeviceDrawMode)
        return;
    mDeviceDrawMode = mode;
    SetStage(0, kTssColorOp, (mode & kModeColorAdd) ? kTopAdd : kTopModulate);
    const BlendPair& pair = kBlendModes[mode & 7];
    mDevice->SetRenderState(kRsSrcBlend, uint32_t(pair.src));
    mDevice->SetRenderState(kRsDestBlend, uint32_t(pair.dst));
}

void D3DInterface::SetFiltering(bool linear)
{
    if (int(linear) == mDeviceFiltering)
        return;
    mDeviceFiltering = int(linear);
    const uint32_t filter = linear ? kFilterLinear : kFilterPoint;
    // Both sampling stages follow, so a crossfade's second texture filters like its first.
    for (int stage = 0; stage < 2; ++stage) {
        CheckResult(mDevice->SetTextureStageState(stage, kTssMinFilter, filter), "D3DTSS_MINFILTER");
        CheckResult(mDevice->SetTextureStageState(stage, kTssMagFilter, filter), "D3DTSS_MAGFILTER");
        CheckResult(mDevice->SetTextureStageState(stage, kTssMipFilter, filter), "D3DTSS_MIPFILTER");
    }
}

// Gives null when the call has no image at this stage, the image has no texture record, or the
// tile index is past the record's tiles. The callers pass that null on to SetTexture.
Texture* D3DInterface::TileTexture(const Batch& batch, int stage) const
{
    const DrawCall& call = batch.mCall;
    if (stage >= call.NumTextures() || !call.mImages[stage])
        return nullptr;
    const auto* record = tesk::TextureManager::RecordOf(call.mImages[stage]);
    if (!record || call.mTiles[stage] >= record->tiles.size())
        return nullptr;
    return Textures()->TextureOf(record->tiles[call.mTiles[stage]].slot);
}

void D3DInterface::ApplyMaterial(const Batch& batch, const Batch* previous)
{
    if (batch.mCall.mMaterial == CrossfadeMaterial())
        ApplyCrossfade(batch, previous);
    else
        ApplyPlainMaterial(batch, previous);
}

// Sets up stage 0 again just when the material changes; the texture, blend mode and filter are
// applied for each batch, the last two through their caches.
void D3DInterface::ApplyPlainMaterial(const Batch& batch, const Batch* previous)
{
    const bool materialChanged = !previous || previous->mCall.mMaterial != batch.mCall.mMaterial;
    if (previous && materialChanged)
        EndMaterial(*previous);
    if (materialChanged) {
        SetStage(0, kTssTexCoordIndex, 0);
        SetStageOps(0, kTopModulate, kTaTexture, kTaDiffuse);
        // The stage set-up above replaced the colour operation the mode had chosen.
        mDeviceDrawMode = -1;
    }
    CheckResult(mDevice->SetTexture(0, TileTexture(batch, 0)), "SetTexture gTexture");
    SetBlendMode(int(batch.mCall.mFlags & kCallModeMask));
    SetFiltering((batch.mCall.mFlags & kCallFiltering) != 0);
}

// Stage 0 passes the first tile through, stage 1 mixes the second tile with it by the call's
// colour, held in the texture factor, and stage 2 multiplies the result by the vertex colour. Both
// tiles must come from the same image.
void D3DInterface::ApplyCrossfade(const Batch& batch, const Batch* previous)
{
    const DrawCall& call = batch.mCall;
    TESK_ASSERT_NAMED(call.NumTextures() == 2, "params->mNumTexs==2");
    TESK_ASSERT_NAMED(call.mImages[0] && call.mImages[0] == call.mImages[1],
                      "params->mImages[0] && params->mImages[0]==params->mImages[1]");
    TESK_ASSERT_NAMED(call.mFlags & kCallHasColor, "params->mHasColor");
    if (previous && previous->mCall.mMaterial != call.mMaterial)
        EndMaterial(*previous);
    // Needed for the blend factors. The stage 0 colour operation it sets is replaced by the stage
    // set-up further down, so it has to run before that.
    SetBlendMode(int(call.mFlags & kCallModeMask));
    SetFiltering((call.mFlags & kCallFiltering) != 0);
    mDevice->SetRenderState(kRsTextureFactor, call.mColor);
    SetStage(0, kTssTexCoordIndex, 0);
    SetStageOps(0, kTopSelectArg1, kTaTexture, kTaCurrent);
    SetStage(1, kTssTexCoordIndex, 1);
    SetStageOps(1, kTopLerpFactor, kTaTexture, kTaCurrent);
    SetStageOps(2, kTopModulate, kTaCurrent, kTaDiffuse);
    // Stage 0 now selects its texture whatever the mode said.
    mDeviceDrawMode = -1;
    CheckResult(mDevice->SetTexture(0, TileTexture(batch, 0)), "SetTexture gTexture");
    CheckResult(mDevice->SetTexture(1, TileTexture(batch, 1)), "SetTexture gTexture");
}

// Switches off the two extra stages a crossfade leaves on; otherwise they would go on acting on
// plain batches. Stage 0 is left to the next material, which sets it up itself.
void D3DInterface::EndMaterial(const Batch& last)
{
    if (last.mCall.mMaterial != CrossfadeMaterial())
        return;
    SetStage(1, kTssColorOp, kTopDisable);
    SetStage(1, kTssAlphaOp, kTopDisable);
    SetStage(2, kTssColorOp, kTopDisable);
    SetStage(2, kTssAlphaOp, kTopDisable);
    mDevice->SetTexture(1, nullptr);
}

// Kinds 0 to 2 are line lists, 5 is a triangle fan and the rest are strips. The vertex count
// matters to the indexed call alone.
void D3DInterface::DrawBatch(const Batch& batch, int vertexCount, int indexCount)
{
    const int kind = batch.mKind & 15;
    const PrimitiveType type = kind <= 2 ? kPrimLineList : kind == 5 ? kPrimTriangleFan : kPrimTriangleStrip;
    if (indexCount > 0)
        mDevice->DrawIndexedPrimitive(type, batch.mFirstVertex, vertexCount, batch.mFirstIndex, batch.mPrimitives);
    else
        mDevice->DrawPrimitive(type, batch.mFirstVertex, batch.mPrimitives);
}

void D3DInterface::UnlockBuffers()
{
    // The batches were written into the renderer's own arrays; they move to the device's
    // buffers in one copy per flush.
    Vertex* vertices = nullptr;
    uint16_t* indices = nullptr;
    // The copy below moves raw bytes, so both structs need the same layout. This catches a
    // difference in size but not in field order; change them together.
    static_assert(sizeof(Vertex) == sizeof(DeviceVertex));
    if (!mVertexBuffer || !mIndexBuffer)
        return;
    if (!Failed(mVertexBuffer->Lock(&vertices))) {
        // Copies the used part of the array, not the whole buffer.
        std::memcpy(static_cast<void*>(vertices), LockedVertices(), size_t(VerticesUsed()) * sizeof(Vertex));
        mVertexBuffer->Unlock();
    }
    if (!Failed(mIndexBuffer->Lock(&indices))) {
        std::memcpy(indices, LockedIndices(), size_t(IndicesUsed()) * sizeof(uint16_t));
        mIndexBuffer->Unlock();
    }
}

} // namespace Fendle
