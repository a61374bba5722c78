// tesk::gfx::SwDevice: the software drawing device; drawing calls are queued and rasterised in bands.
#pragma once

#include "tesk/_platform/swdevice/BandWorkers.h"
#include "tesk/_platform/swdevice/SwBuffers.h"
#include "tesk/_platform/swdevice/SwRasterizer.h"
#include "tesk/_platform/swdevice/SwSurface.h"
#include "tesk/_platform/swdevice/SwTexture.h"

#include <memory>

namespace tesk::gfx {

class SwDevice : public Device {
public:
    SwDevice(const PresentParameters& params, int workerThreads, PresentHook hook, void* hookContext);
    ~SwDevice() override;

    Result TestCooperativeLevel() override { return kOk; }
    Result GetBackBuffer(Surface** out) override;
    Result SetRenderTarget(Surface* target) override;
    Surface* GetRenderTarget() override { return mTarget; }

    Result CreateTexture(int32_t width, int32_t height, int32_t levels, Usage usage, Format format,
                         Pool pool, std::unique_ptr<Texture>* out) override;
    Result CreateRenderTarget(int32_t width, int32_t height, Format format, bool lockable,
                              std::unique_ptr<Surface>* out) override;
    Result CreateVertexBuffer(int32_t vertices, std::unique_ptr<VertexBuffer>* out) override;
    Result CreateIndexBuffer(int32_t indices, std::unique_ptr<IndexBuffer>* out) override;

    Result BeginScene() override;
    Result EndScene() override;
    Result Clear(uint32_t color) override;
    Result SetViewport(const Viewport& viewport) override;
    Result GetViewport(Viewport* out) override;

    Result SetRenderState(RenderState state, uint32_t value) override;
    Result GetRenderState(RenderState state, uint32_t* out) override;
    Result SetTextureStageState(int32_t stage, TextureStageState state, uint32_t value) override;
    Result GetTextureStageState(int32_t stage, TextureStageState state, uint32_t* out) override;
    Result SetTexture(int32_t stage, Texture* texture) override;

    Result SetStreamSource(VertexBuffer* buffer) override;
    Result SetIndices(IndexBuffer* buffer) override;
    Result DrawPrimitive(PrimitiveType type, int32_t firstVertex, int32_t primitives) override;
    Result DrawIndexedPrimitive(PrimitiveType type, int32_t minIndex, int32_t vertexCount,
                                int32_t startIndex, int32_t primitives) override;

    Result Present(const Rect* source, const Rect* destination) override;

    // Rasterises everything queued. Surfaces and textures call it before their pixels are
    // read, written or freed.
    void Flush();
    // A surface is going away: nothing may draw into it any more.
    void ForgetSurface(Surface* surface);
    // A texture is going away: it is unbound from every stage.
    void ForgetTexture(SwTexture* texture);
    SwSurface& BackBuffer() { return *mBackBuffer; }
    // The bands of the last flush that drew anything (1: on the calling thread alone).
    int LastBands() const { return mLastBands; }

private:
    // The queued work that each band of a flush is given at least, in pixels of an unscaled
    // texture's blend (some 40 to 60 microseconds of drawing on one core): several times as
    // long as waking a thread and handing it the band takes, so that a frame drawn in bands is
    // never slower than on one thread. Smaller frames stay on the calling thread.
    static constexpr int64_t kWorkPerBand = 1 << 18;
    // Queued triangles beyond this are drawn at once, bounding the queue's memory.
    static constexpr size_t kMaxQueuedTriangles = 1 << 16;
    // Without band threads nothing is gained by queueing a whole frame: the queue is drawn
    // while it still sits in the processor's cache (a triangle is some 350 bytes).
    static constexpr size_t kMaxQueuedTrianglesAlone = 1 << 10;

    // Whether the next flush with work enough for several bands is drawn in bands (else on the
    // calling thread alone).
    bool NextFlushInBands() const;
    const SwDrawState& CurrentState();
    int32_t CurrentStateIndex();
    template <class IndexAt>
    Result Assemble(PrimitiveType type, int32_t primitives, int32_t available, IndexAt indexAt);
    Rect ViewportRect() const;

    std::unique_ptr<SwSurface> mBackBuffer;
    SwSurface* mTarget;
    Viewport mViewport;
    uint32_t mRenderStates[kRsCount] = {};
    uint32_t mStageStates[kMaxStages][kTssCount] = {};
    SwTexture* mTextures[kMaxStages] = {};
    SwVertexBuffer* mStream = nullptr;
    SwIndexBuffer* mIndices = nullptr;
    bool mInScene = false;
    bool mStateDirty = true;
    SwDrawState mState;
    SwQueue mQueue;
    BandWorkers mWorkers;
    int mLastBands = 1;
    // Whether bands pay on this machine as it is now: the drawing time per unit of work of
    // the flushes drawn in bands and of those drawn on the calling thread alone (moving
    // averages of the wall time; 0 until measured). A machine whose cores are busy with other
    // work wakes the band threads late and bands lose; then flushes stay on the calling
    // thread, and every so often one is drawn the other way to notice a change.
    double mBandedCost = 0, mAloneCost = 0;
    uint32_t mFlushes = 0;
    // The queue was drawn early, before its frame was complete, because bands did not pay.
    bool mQueueCutShort = false;
    static constexpr uint32_t kTryOtherWayEvery = 16;
    PresentHook mHook;
    void* mHookContext;
};

} // namespace tesk::gfx
