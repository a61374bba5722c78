// Fendle::D3DInterface: the engine's renderer over the graphics device (modes, frames, targets, materials, present).
#pragma once

#include "tesk/_platform/swdevice/GfxDevice.h"
#include "tesk/_platform/swdevice/TextureManagerDX8.h"
#include "tesk/render/RenderPredraw.h"

#include <boost/noncopyable.hpp>

#include <memory>

namespace Fendle {

// Puts a renderer on top of a tesk::gfx::Device: the public overrides cover setup, frames,
// clipping and presenting, while the protected ones receive batches with their vertex and index
// counts from RenderPredraw. The object owns the system, the device and both buffers through
// unique_ptr. They are declared in that order, and members are destroyed in reverse, so the
// buffers go before the device and the device before the system. Keep that order when adding
// members that depend on the device.
class D3DInterface : public tesk::RenderPredraw, boost::noncopyable {
public:
    // Device vertex buffer: 1024 vertices; index buffer: 2080 indices.
    static constexpr int kVertexCount = 1024;
    // Indices are 16 bits wide, so they can address 65536 vertices; the 1024 of the vertex buffer
    // stay well inside that range.
    static constexpr int kIndexCount = 2080;

    // The renderer over a graphics system (null: construction records the failure).
    static D3DInterface* Create(std::unique_ptr<tesk::gfx::System> system);
    // Takes ownership of the system; the caller's pointer is empty afterwards.
    explicit D3DInterface(std::unique_ptr<tesk::gfx::System> system);
    ~D3DInterface() override;

    int Setup(void* window, int width, int height, bool windowed,
              const Ovek::AnyProperties* props) override;
    void Cleanup() override;
    bool BeginFrame(Image* target, uint32_t clearColor) override;
    void SetColorWriteMask(int unused, int mask) override;
    void ApplyClip(const TRect<int>& rect) override;
    void Present(bool draw, tesk::Cursor* cursor) override;

    // True when the result is a failure; the error text becomes text + ": DIRECTX_ERR_%x".
    bool CheckResult(tesk::gfx::Result result, const char* text);
    void SetBlendMode(int mode);
    void SetFiltering(bool linear);
    bool SetRenderTarget(Image* image);
    static int FormatRank(tesk::gfx::Format format);

    const nstd::string& DeviceKey() const { return mDeviceKey; }
    int FullScreenFpsByDevice() const { return mFsFpsByDevice; }
    const tesk::gfx::PresentParameters& PresentParams() const { return mPresentParams; }
    int FullScreenModeWidth() const { return mModeWidth; }
    int FullScreenModeHeight() const { return mModeHeight; }
    // Null while no device is held. The renderer keeps ownership, so callers must not delete the
    // result or keep it beyond the device's life.
    tesk::gfx::Device* Device() const { return mDevice.get(); }

protected:
    void ApplyMaterial(const Batch& batch, const Batch* previous) override;
    void DrawBatch(const Batch& batch, int vertexCount, int indexCount) override;
    void EndMaterial(const Batch& last) override;
    void UnlockBuffers() override;

private:
    bool ReadCaps();
    void ReadFpsByDevice(const Ovek::AnyProperties* props);
    bool FindDesktopMode();
    void ScanModes();
    void FillPresentParams(bool windowed);
    bool CreateBuffers();
    void ReleaseDevice();
    void ApplyPlainMaterial(const Batch& batch, const Batch* previous);
    void ApplyCrossfade(const Batch& batch, const Batch* previous);
    tesk::gfx::Texture* TileTexture(const Batch& batch, int stage) const;
    void SetStage(int stage, tesk::gfx::TextureStageState state, uint32_t value);
    // The same operation and arguments for colour and alpha.
    void SetStageOps(int stage, uint32_t op, uint32_t arg1, uint32_t arg2);
    void CopyTargetBack();
    // The cast is unchecked: mTextureManager must really point to a TextureManagerDX8, or using
    // the result is undefined.
    tesk::TextureManagerDX8* Textures() const { return static_cast<tesk::TextureManagerDX8*>(mTextureManager); }

    int mDeviceDrawMode = -1;
    int mDeviceFiltering = -1;
    // Belongs to the device, as GfxDevice.h lays down for back buffers, so this pointer is dead
    // once mDevice is released.
    tesk::gfx::Surface* mBackBufferSurface = nullptr;
    tesk::gfx::Surface* mTargetSurface = nullptr;
    bool mTargetIsTextureSurface = false;
    std::unique_ptr<tesk::gfx::Surface> mOwnTargetSurface;
    Image* mTargetImage = nullptr;
    Image* mLastTarget = nullptr;
    int mFsFpsByDevice = 0;
    tesk::gfx::PresentParameters mPresentParams;
    void* mWindow = nullptr;
    std::unique_ptr<tesk::gfx::System> mSystem;
    std::unique_ptr<tesk::gfx::Device> mDevice;
    tesk::gfx::Format mDesktopFormat = tesk::gfx::kFmtUnknown;
    tesk::gfx::Format mFullScreenFormat = tesk::gfx::kFmtUnknown;
    std::unique_ptr<tesk::gfx::VertexBuffer> mVertexBuffer;
    std::unique_ptr<tesk::gfx::IndexBuffer> mIndexBuffer;
    nstd::string mDeviceKey;
};

} // namespace Fendle
