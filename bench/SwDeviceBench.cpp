// Software device fill rates: full-screen quads (opaque, alpha-blended, additive) and a frame of many small sprites.
#include "tesk/_platform/swdevice/SwSystem.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace tesk::gfx;

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

// Members are destroyed in reverse order of declaration, so the texture and vertex buffer go
// before the device and the device before the system. Keep that order when adding a resource.
struct Scene
{
    std::unique_ptr<System> system;
    std::unique_ptr<Device> device;
    std::unique_ptr<VertexBuffer> vb;
    std::unique_ptr<Texture> texture;

    Scene(int workers, int texW, int texH)
    {
        SwConfig config;
        config.workerThreads = workers;
        system = CreateSoftwareSystem(config);
        PresentParameters pp;
        pp.backBufferWidth = kScreenW;
        pp.backBufferHeight = kScreenH;
        system->CreateDevice(pp, &device);
        // 1024 vertices hold 256 quads of four, exactly one batch of BM_SpriteFrame. A larger
        // kBatch there needs a larger buffer here.
        device->CreateVertexBuffer(1024, &vb);
        device->SetStreamSource(vb.get());
        device->CreateTexture(texW, texH, 1, kUsageNone, kFmtA8R8G8B8, kPoolManaged, &texture);
        LockedRect lr;
        texture->LockRect(0, &lr, 0);
        auto* px = static_cast<uint32_t*>(lr.bits);
        // A fixed pattern that varies both alpha and colour. Alpha is the low byte of i * 7 and
        // colour the top 24 bits of a wrapping 32-bit product: texel 1 becomes 0x079E3779.
        for (int i = 0; i < texW * texH; ++i)
            px[i] = (uint32_t(i * 7) & 0xFF) << 24 | uint32_t(i * 2654435761u) >> 8;
        texture->UnlockRect(0);
        // The engine's default material: texture x diffuse, clamped.
        device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        device->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
        device->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
        device->SetTextureStageState(0, kTssAddressU, kAddressClamp);
        device->SetTextureStageState(0, kTssAddressV, kAddressClamp);
        device->SetRenderState(kRsColorWriteMask, 7);
    }

    // The settings stay on the device until the next call. The factors are set even when blending
    // is disabled.
    void Blend(bool enable, Blend src, Blend dst)
    {
        device->SetRenderState(kRsAlphaBlendEnable, enable ? 1 : 0);
        device->SetRenderState(kRsSrcBlend, uint32_t(src));
        device->SetRenderState(kRsDestBlend, uint32_t(dst));
    }

    // Quads as 4 vertices each in the buffer; returns the vertex count written.
    static void Quad(Vertex* v, float x, float y, float w, float h, float u1, float v1, uint32_t color)
    {
        // Moves the corners onto pixel edges under the Direct3D 9 rule that pixel centres lie at
        // whole coordinates. A quad at 0 of width 1024 then runs from -0.5 to 1023.5 and covers
        // the centres 0 to 1023.
        x -= 0.5f;
        y -= 0.5f;
        // Order is top left, bottom left, top right, bottom right, as a two-triangle strip needs.
        // Both texture coordinate sets get the same values.
        v[0] = {x, y, 0, 1, color, 0, 0, 0, 0};
        v[1] = {x, y + h, 0, 1, color, 0, v1, 0, v1};
        v[2] = {x + w, y, 0, 1, color, u1, 0, u1, 0};
        v[3] = {x + w, y + h, 0, 1, color, u1, v1, u1, v1};
    }

    void FullScreen(uint32_t color, bool textured)
    {
        device->SetTexture(0, textured ? texture.get() : nullptr);
        Vertex* v = nullptr;
        vb->Lock(&v);
        // In a 1024x1024 texture, v = 0.75 is row 768, so the full-screen quad maps one texel to
        // one pixel without scaling.
        Quad(v, 0, 0, kScreenW, kScreenH, 1.0f, 0.75f, color);
        vb->Unlock();
        device->DrawPrimitive(kPrimTriangleStrip, 0, 2);
    }

    void Finish()
    {
        // Called inside the timed loop, so that drawing still queued is charged to the iteration
        // that issued it.
        Surface* bb = nullptr;
        device->GetBackBuffer(&bb);
        LockedRect lr;
        bb->Lock(&lr, kLockReadOnly); // forces the queued work to be drawn
        benchmark::DoNotOptimize(lr.bits);
        bb->Unlock();
    }
};

enum Kind { kOpaqueColour, kOpaqueTexture, kAlphaTexture, kAdditiveTexture };

void BM_FullScreenFill(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    Scene s(int(state.range(1)), 1024, 1024);
    // Four full-screen quads per flush, as a frame with a few layered backgrounds.
    constexpr int kLayers = 4;
    for (auto _ : state) {
        for (int k = 0; k < kLayers; ++k) {
            switch (kind) {
            // Blending is on here, but the colour's alpha is 0xFF, so the source counts fully and
            // the destination not at all: the result is opaque although blend states are set.
            case kOpaqueColour: s.Blend(true, kBlendSrcAlpha, kBlendInvSrcAlpha); s.FullScreen(0xFF336699u, false); break;
            case kOpaqueTexture: s.Blend(false, kBlendOne, kBlendZero); s.FullScreen(0xFFFFFFFFu, true); break;
            case kAlphaTexture: s.Blend(true, kBlendSrcAlpha, kBlendInvSrcAlpha); s.FullScreen(0xFFFFFFFFu, true); break;
            case kAdditiveTexture: s.Blend(true, kBlendSrcAlpha, kBlendOne); s.FullScreen(0xFFFFFFFFu, true); break;
            }
        }
        s.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kLayers);
    state.counters["fills/s"] = benchmark::Counter(double(state.iterations() * kLayers), benchmark::Counter::kIsRate);
}

void BM_SpriteFrame(benchmark::State& state)
{
    // 2000 alpha-blended 32x32 sprites from a 256x256 sheet, tinted, in batches of 256.
    Scene s(int(state.range(0)), 256, 256);
    constexpr int kSprites = 2000, kBatch = 256;
    s.Blend(true, kBlendSrcAlpha, kBlendInvSrcAlpha);
    s.device->SetTexture(0, s.texture.get());
    for (auto _ : state) {
        // Restarting the seed gives every iteration the same sprite positions, and so the same
        // overlap and pixel count.
        uint32_t seed = 1;
        // The count rounds up to whole batches: first runs from 0 to 1792, eight batches or 2048
        // quads.
        for (int first = 0; first < kSprites; first += kBatch) {
            Vertex* v = nullptr;
            s.vb->Lock(&v);
            for (int k = 0; k < kBatch; ++k) {
                seed = seed * 214013u + 2531011u;
                // The remainders keep x in 0 to 991 and y in 0 to 735, so a 32-pixel sprite always
                // lies wholly on the screen and none of its area is lost to clipping.
                const float x = float((seed >> 16) % (kScreenW - 32)), y = float((seed >> 4) % (kScreenH - 32));
                Scene::Quad(v + 4 * k, x, y, 32, 32, 0.125f, 0.125f, 0xC0FFFFFFu);
            }
            s.vb->Unlock();
            // One draw call per sprite, so the cost of a call weighs in beside the 1024 pixels it
            // fills.
            for (int k = 0; k < kBatch; ++k)
                s.device->DrawPrimitive(kPrimTriangleStrip, 4 * k, 2);
        }
        s.Finish();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// Second argument: band worker threads (0 draws on the calling thread alone).
BENCHMARK(BM_FullScreenFill)
    ->ArgNames({"kind", "workers"})
    ->ArgsProduct({{kOpaqueColour, kOpaqueTexture, kAlphaTexture, kAdditiveTexture}, {0, 3}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time is used because work done on worker threads does not show in the calling
// thread's CPU time.
BENCHMARK(BM_SpriteFrame)->ArgNames({"workers"})->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
