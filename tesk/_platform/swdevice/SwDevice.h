// tesk::gfx::SwDevice: the software drawing device; drawing calls are queued and rasterised in bands.
#pragma once

#include "tesk/_platform/swdevice/BandChoice.h"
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
    // The bands of the last full queue handed to the band threads to draw while the caller went
    // on queueing (0: none was).
    int LastAheadBands() const { return mLastAheadBands; }

private:
    // The queued work that each band of a flush is given at least, in pixels of an unscaled
    // texture's blend (some 80 to 120 microseconds of drawing on one core): several times as
    // long as waking a thread and handing it the band takes. Smaller flushes, a full-screen
    // layer among them, stay on the calling thread.
    static constexpr int64_t kWorkPerBand = 1 << 19;
    // What each queued triangle costs a band besides its pixels, in the same units: its
    // set-up, and reaching its data, texels and target rows from another core. Measured, a
    // band thread took some 0.2 microseconds longer over a sprite of 32x32 than the thread
    // that queued it would, some 60% of its drawing: a flush of many small triangles gains
    // nothing in bands, one of large or costly ones does.
    static constexpr int64_t kTriangleWork = 512;
    // The queue is drawn every so many triangles, while it still sits in the processor's cache
    // (a triangle is some 350 bytes), whether in bands or not.
    static constexpr size_t kFlushTriangles = 1 << 10;

    // A full queue handed to the band threads gets one band for each so much of its work (some
    // 10 to 15 microseconds of drawing), up to one per thread: the caller does not wait for
    // them while it queues the next triangles, so a band need only outweigh its hand-off.
    static constexpr int64_t kWorkPerAheadBand = 1 << 16;

    // The bands a flush of the queue is drawn in (at most `most`), by its work.
    static int BandsFor(const SwQueue& queue, int most);
    // The same for a full queue handed to the threads, and for the rest queued after one.
    static int AheadBandsFor(const SwQueue& queue, int most);
    // The queue is full: with band threads, it goes to them while the caller queues the next
    // triangles into the other queue, or the caller draws it alone (as mStreamWay chooses);
    // else it is flushed.
    void FlushFull();
    // Waits for the queue the band threads draw, if any, and records what it cost the caller.
    void FinishAhead();
    // Draws the queue on the calling thread alone.
    void DrawAlone();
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
    // The full queue the band threads draw while the caller fills mQueue; the two swap when
    // mQueue is full again and the threads are done.
    SwQueue mAhead;
    BandWorkers mWorkers;
    int mLastBands = 1, mLastAheadBands = 0;
    // Whether bands pay on this machine as it is now, by the caller's wall time per unit of
    // work each way: for the flushes with work enough for several bands, and for streams of
    // full queues (each full queue, and the flush that ends the stream, handed to the band
    // threads or drawn by the caller alone). A machine whose cores are busy with other work
    // wakes the band threads late and bands lose; then the caller draws alone.
    BandChoice mFlushWay, mStreamWay;
    // Whether full queues were drawn since the last flush (that flush ends their stream).
    bool mInStream = false;
    // The caller's time so far on the queue the threads draw (its hand-off and the wait for
    // them), and that queue's work.
    double mAheadSpent = 0;
    int64_t mAheadWork = 0;
    PresentHook mHook;
    void* mHookContext;
};

} // namespace tesk::gfx
