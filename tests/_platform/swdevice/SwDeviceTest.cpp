// The software device: pixel-centre, fill-rule and rounding conventions, stages, blends, clipping, bands and present.
#include "tesk/_platform/swdevice/BandWorkers.h"
#include "tesk/_platform/swdevice/SwDevice.h"
#include "tesk/_platform/swdevice/SwSystem.h"
#include "tesk/_platform/swdevice/SwRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace tesk::gfx;

namespace {

constexpr int kW = 16, kH = 16;

struct Rig
{
    std::unique_ptr<System> system;
    std::unique_ptr<Device> device;
    std::unique_ptr<VertexBuffer> vb;
    std::unique_ptr<IndexBuffer> ib;

    explicit Rig(int workers = 0, int w = kW, int h = kH, PresentHook hook = nullptr, void* ctx = nullptr)
    {
        SwConfig config;
        config.workerThreads = workers;
        config.presentHook = hook;
        config.presentContext = ctx;
        system = CreateSoftwareSystem(config);
        PresentParameters pp;
        pp.backBufferWidth = w;
        pp.backBufferHeight = h;
        pp.backBufferFormat = kFmtX8R8G8B8;
        EXPECT_EQ(system->CreateDevice(pp, &device), kOk);
        EXPECT_EQ(device->CreateVertexBuffer(1024, &vb), kOk);
        EXPECT_EQ(device->CreateIndexBuffer(2080, &ib), kOk);
        device->SetStreamSource(vb.get());
        device->SetIndices(ib.get());
        device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        device->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
        device->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
        device->SetTextureStageState(0, kTssAddressU, kAddressClamp);
        device->SetTextureStageState(0, kTssAddressV, kAddressClamp);
        device->Clear(0xFF000000u);
    }

    // A quad as a strip of two triangles, corners in target pixels (already shifted).
    void Quad(float x0, float y0, float x1, float y1, uint32_t color, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1)
    {
        Vertex* v = nullptr;
        ASSERT_EQ(vb->Lock(&v), kOk);
        v[0] = {x0, y0, 0, 1, color, u0, v0, u0, v0};
        v[1] = {x0, y1, 0, 1, color, u0, v1, u0, v1};
        v[2] = {x1, y0, 0, 1, color, u1, v0, u1, v0};
        v[3] = {x1, y1, 0, 1, color, u1, v1, u1, v1};
        vb->Unlock();
        ASSERT_EQ(device->DrawPrimitive(kPrimTriangleStrip, 0, 2), kOk);
    }

    // The quad of logical pixels [x, x+w) x [y, y+h), with the engine's -0.5 shift.
    void PixelQuad(int x, int y, int w, int h, uint32_t color)
    {
        Quad(float(x) - 0.5f, float(y) - 0.5f, float(x + w) - 0.5f, float(y + h) - 0.5f, color);
    }

    uint32_t Pixel(int x, int y)
    {
        Surface* bb = nullptr;
        device->GetBackBuffer(&bb);
        LockedRect lr;
        EXPECT_EQ(bb->Lock(&lr, kLockReadOnly), kOk);
        uint32_t p = static_cast<const uint32_t*>(lr.bits)[y * (lr.pitch / 4) + x];
        bb->Unlock();
        return p;
    }

    std::vector<uint32_t> Frame()
    {
        Surface* bb = nullptr;
        device->GetBackBuffer(&bb);
        LockedRect lr;
        bb->Lock(&lr, kLockReadOnly);
        const auto* p = static_cast<const uint32_t*>(lr.bits);
        std::vector<uint32_t> out(p, p + bb->Width() * bb->Height());
        bb->Unlock();
        return out;
    }

    std::unique_ptr<Texture> MakeTexture(int w, int h, const std::vector<uint32_t>& texels)
    {
        std::unique_ptr<Texture> t;
        EXPECT_EQ(device->CreateTexture(w, h, 1, kUsageNone, kFmtA8R8G8B8, kPoolManaged, &t), kOk);
        LockedRect lr;
        t->LockRect(0, &lr, 0);
        std::memcpy(lr.bits, texels.data(), texels.size() * 4);
        t->UnlockRect(0);
        return t;
    }

    void Blend(Blend src, Blend dst)
    {
        device->SetRenderState(kRsAlphaBlendEnable, 1);
        device->SetRenderState(kRsSrcBlend, uint32_t(src));
        device->SetRenderState(kRsDestBlend, uint32_t(dst));
    }
};

TEST(SwDeviceConventions, CoverageTable)
{
    // Each row: a quad in target coordinates, then a pixel and whether the quad covers it.
    struct Case { float x0, y0, x1, y1; int px, py; bool covered; const char* why; };
    const Case cases[] = {
        {-0.5f, -0.5f, 1.5f, 1.5f, 0, 0, true, "shifted 2x2 quad covers its first pixel"},
        {-0.5f, -0.5f, 1.5f, 1.5f, 1, 1, true, "and its last"},
        {-0.5f, -0.5f, 1.5f, 1.5f, 2, 0, false, "and nothing to its right"},
        {-0.5f, -0.5f, 1.5f, 1.5f, 0, 2, false, "and nothing below"},
        {1.0f, 1.0f, 3.0f, 3.0f, 1, 1, true, "centre on the left and top edges is inside"},
        {1.0f, 1.0f, 3.0f, 3.0f, 3, 1, false, "centre on the right edge is outside"},
        {1.0f, 1.0f, 3.0f, 3.0f, 1, 3, false, "centre on the bottom edge is outside"},
        {1.0f, 1.0f, 3.0f, 3.0f, 2, 2, true, "interior centre"},
        {0.6f, 0.6f, 1.4f, 1.4f, 1, 1, true, "a small quad around a centre covers it"},
        {0.1f, 0.1f, 0.9f, 0.9f, 0, 0, false, "a small quad between centres covers nothing"},
        {0.1f, 0.1f, 0.9f, 0.9f, 1, 1, false, "not even its neighbour"},
        {2.0f - 1.0f / 512, 0, 4, 2, 2, 0, true, "a corner within half a snap step rounds onto the centre"},
        {2.0f + 1.0f / 256, 0, 4, 2, 2, 0, false, "one snap step past the centre leaves it out"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.Quad(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFFu);
        EXPECT_EQ(rig.Pixel(c.px, c.py) == 0xFFFFFFFFu, c.covered) << c.why;
    }
}

TEST(SwDeviceConventions, TrianglesCoverThePixelCentresTheirEdgesTake)
{
    // Triangles alone, strips of two (drawn row by row together), and strips of two sampled
    // from a white picture (their rows found a run at a time) against every pixel centre tested
    // on the triangles' edge functions. Small triangles, triangles with a corner millions of
    // pixels away (edges too steep or too long for the narrow row walk), and flat tops and
    // bottoms on pixel centres. Each triangle adds a quarter white to the pixels it covers (the
    // two of a strip overlap where their corners fold them over each other).
    constexpr int w = 48, h = 40;
    std::mt19937 rng(5);
    auto coordinate = [&](int size) {
        switch (rng() % 8) {
        case 0: return float(int(rng() % 4000001) - 2000000) * 1.03f; // far outside
        case 1: return float(int(rng() % size)); // on a pixel centre
        default: return float(int(rng() % (size * 256 + 2048)) - 1024) / 256.0f;
        }
    };
    for (int trial = 0; trial < 300; ++trial) {
        const int kind = trial % 3;
        Rig rig(0, w, h);
        rig.Blend(kBlendSrcAlpha, kBlendOne);
        std::unique_ptr<Texture> white;
        if (kind == 2) {
            white = rig.MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
            rig.device->SetTexture(0, white.get());
            rig.device->SetTextureStageState(0, kTssMagFilter, kFilterLinear);
        }
        Vertex corners[4];
        for (Vertex& c : corners) {
            c = {coordinate(w), coordinate(h), 0, 1, 0x40FFFFFFu, float(rng() % 8) / 4, float(rng() % 8) / 4, 0, 0};
            if (rng() % 4 == 0)
                c.y = corners[0].y; // a horizontal edge
        }
        Vertex* v = nullptr;
        ASSERT_EQ(rig.vb->Lock(&v), kOk);
        std::copy(corners, corners + 4, v);
        rig.vb->Unlock();
        const int triangles = kind == 0 ? 1 : 2;
        ASSERT_EQ(rig.device->DrawPrimitive(kPrimTriangleStrip, 0, triangles), kOk);
        // The pixels each triangle takes, by its edge functions at the pixel centres.
        SwDrawState state;
        state.clip = {0, 0, w, h};
        std::vector<int> expected(size_t(w) * h, 0);
        for (int t = 0; t < triangles; ++t) {
            SwTriangle tri;
            if (!SetupTriangle(corners[t], corners[t + 1], corners[t + 2], state, 0, &tri))
                continue;
            for (int64_t y = 0; y < h; ++y)
                for (int64_t x = 0; x < w; ++x) {
                    bool inside = true;
                    for (int e = 0; e < 3; ++e)
                        inside = inside && tri.ex[e] * x * 256 + tri.ey[e] * y * 256 + tri.ec[e] >= 0;
                    expected[size_t(y * w + x)] += inside;
                }
        }
        const std::vector<uint32_t> frame = rig.Frame();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t want = uint32_t(expected[size_t(y * w + x)]) * 0x404040u;
                ASSERT_EQ(frame[size_t(y * w + x)] & 0x00FFFFFFu, want)
                    << "trial " << trial << " pixel " << x << "," << y;
            }
    }
}

TEST(SwDeviceConventions, CornersBeyondTheLimitOrNotFiniteAreRefused)
{
    SwDrawState state;
    state.clip = {0, 0, 64, 64};
    state.Prepare();
    const float far = float(1 << 22);
    // Each row: one corner of a triangle whose other corners are (1, 1) and (30, 2), and whether
    // the triangle is drawn.
    struct Case { float x, y; bool drawn; };
    const Case cases[] = {
        {20, 30, true},
        {far, 30, true},
        {20, -far, true},
        {std::nextafter(far, 2 * far), 30, false},
        {20, -2 * far, false},
        {std::numeric_limits<float>::infinity(), 30, false},
        {20, -std::numeric_limits<float>::infinity(), false},
        {std::numeric_limits<float>::quiet_NaN(), 30, false},
        {20, std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        const Vertex a{1, 1, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0}, b{30, 2, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0};
        const Vertex corner{c.x, c.y, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0};
        SwTriangle t;
        EXPECT_EQ(SetupTriangle(a, b, corner, state, 0, &t), c.drawn) << c.x << "," << c.y;
        EXPECT_EQ(SetupTriangle(corner, a, b, state, 0, &t), c.drawn) << c.x << "," << c.y;
    }
}

TEST(SwDeviceConventions, SharedEdgesAreDrawnOnce)
{
    // Additive half-bright quads laid edge to edge, and a fan of triangles around a centre:
    // every covered pixel must hold exactly one contribution.
    Rig rig;
    rig.Blend(kBlendSrcAlpha, kBlendOne);
    for (int k = 0; k < 4; ++k)
        rig.PixelQuad(k * 3, 0, 3, 5, 0xFF404040u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(rig.Pixel(x, y), 0xFF404040u) << x << "," << y;

    Vertex* v = nullptr;
    rig.vb->Lock(&v);
    const float cx = 8, cy = 10;
    const float ring[][2] = {{5, 7}, {11, 7}, {11.25f, 13}, {4.75f, 13.5f}, {5, 7}};
    v[0] = {cx, cy, 0, 1, 0xFF404040u, 0, 0, 0, 0};
    for (int k = 0; k < 5; ++k)
        v[k + 1] = {ring[k][0], ring[k][1], 0, 1, 0xFF404040u, 0, 0, 0, 0};
    rig.vb->Unlock();
    rig.device->DrawPrimitive(kPrimTriangleFan, 0, 4);
    for (int y = 6; y < 15; ++y)
        for (int x = 4; x < 13; ++x) {
            const uint32_t p = rig.Pixel(x, y);
            ASSERT_TRUE(p == 0xFF000000u || p == 0xFF404040u) << x << "," << y << " " << std::hex << p;
        }
    EXPECT_EQ(rig.Pixel(8, 10), 0xFF404040u);
}

TEST(SwDeviceConventions, EightBitRounding)
{
    struct Case { uint32_t x, y, product; };
    const Case products[] = {{255, 255, 255}, {255, 0, 0}, {255, 128, 128}, {128, 128, 64},
                             {1, 128, 1}, {1, 127, 0}, {200, 100, 78}, {254, 254, 253}};
    for (const Case& c : products)
        EXPECT_EQ(Mul255(c.x, c.y), c.product) << c.x << "*" << c.y;
    // The exact rounding holds for every pair of bytes.
    for (uint32_t x = 0; x < 256; ++x)
        for (uint32_t y = 0; y < 256; ++y)
            ASSERT_EQ(Mul255(x, y), (x * y * 2 + 255) / 510) << x << "*" << y;

    // Normal blending of red at half alpha over mid grey, and additive saturation.
    Rig rig;
    rig.device->Clear(0xFF808080u);
    rig.Blend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    rig.PixelQuad(0, 0, 1, 1, 0x80FF0000u);
    // Red 128 + 64, green and blue 0 + 64; alpha blends too: 64 + 127.
    EXPECT_EQ(rig.Pixel(0, 0), 0xBFC04040u);
    rig.Blend(kBlendSrcAlpha, kBlendOne);
    rig.PixelQuad(1, 0, 1, 1, 0xFFC0C0C0u);
    EXPECT_EQ(rig.Pixel(1, 0), 0xFFFFFFFFu);
}

TEST(SwDeviceConventions, ColourWriteMaskKeepsUnmaskedChannels)
{
    // A target with alpha keeps every channel outside the mask, alpha included. The back buffer
    // has none (X8R8G8B8): its fourth byte takes what the draw gives, and only the colour
    // channels outside the mask are kept.
    Rig rig;
    std::unique_ptr<Texture> rt;
    ASSERT_EQ(rig.device->CreateTexture(8, 8, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &rt), kOk);
    for (Surface* target : {rt->GetSurfaceLevel(0), static_cast<Surface*>(nullptr)}) {
        ASSERT_EQ(rig.device->SetRenderTarget(target), kOk);
        rig.device->Clear(0x11223344u);
        rig.device->SetRenderState(kRsColorWriteMask, 7);
        rig.PixelQuad(0, 0, 1, 1, 0xFFAABBCCu);
        rig.device->SetRenderState(kRsColorWriteMask, 2);
        rig.PixelQuad(1, 0, 1, 1, 0xFFAABBCCu);
        rig.device->SetRenderState(kRsColorWriteMask, 0);
        rig.PixelQuad(2, 0, 1, 1, 0xFFAABBCCu);
        rig.device->SetRenderState(kRsColorWriteMask, 0xF);
    }
    LockedRect lr;
    ASSERT_EQ(rt->LockRect(0, &lr, kLockReadOnly), kOk);
    const auto* px = static_cast<const uint32_t*>(lr.bits);
    EXPECT_EQ(std::vector<uint32_t>(px, px + 3), (std::vector<uint32_t>{0x11AABBCCu, 0x1122BB44u, 0x11223344u}));
    rt->UnlockRect(0);
    EXPECT_EQ(rig.Pixel(0, 0), 0xFFAABBCCu);
    EXPECT_EQ(rig.Pixel(1, 0), 0xFF22BB44u);
    EXPECT_EQ(rig.Pixel(2, 0), 0x11223344u);
}

TEST(SwDeviceConventions, OpaqueLayerOverTheWholeBackBufferIsItsTexels)
{
    // A texture as large as the back buffer, drawn opaque over all of it with the engine's
    // red-green-blue mask: the back buffer (no alpha channel) holds the texels, alpha too, and a
    // render target with alpha keeps its own alpha bytes. Large enough for the long-copy path.
    constexpr int kW2 = 256, kH2 = 128;
    Rig rig(0, kW2, kH2);
    std::vector<uint32_t> texels(size_t(kW2) * kH2);
    std::mt19937 rng(3);
    for (uint32_t& t : texels)
        t = rng();
    auto tex = rig.MakeTexture(kW2, kH2, texels);
    std::unique_ptr<Texture> rt;
    ASSERT_EQ(rig.device->CreateTexture(kW2, kH2, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &rt), kOk);
    rig.device->SetTexture(0, tex.get());
    rig.device->SetRenderState(kRsColorWriteMask, 7);
    for (Surface* target : {rt->GetSurfaceLevel(0), static_cast<Surface*>(nullptr)}) {
        ASSERT_EQ(rig.device->SetRenderTarget(target), kOk);
        rig.device->Clear(0x11223344u);
        rig.Quad(-0.5f, -0.5f, kW2 - 0.5f, kH2 - 0.5f, 0xFFFFFFFFu);
    }
    EXPECT_EQ(rig.Frame(), texels);
    LockedRect lr;
    ASSERT_EQ(rt->LockRect(0, &lr, kLockReadOnly), kOk);
    const auto* px = static_cast<const uint32_t*>(lr.bits);
    int kept = 0;
    for (size_t k = 0; k < texels.size(); ++k)
        kept += px[k] == ((texels[k] & 0x00FFFFFFu) | 0x11000000u);
    EXPECT_EQ(kept, int(texels.size()));
    rt->UnlockRect(0);
}

TEST(SwDeviceSampling, PointAndLinear)
{
    Rig rig;
    std::vector<uint32_t> texels(16);
    for (int i = 0; i < 16; ++i)
        texels[size_t(i)] = 0xFF000000u | uint32_t(i * 16);
    auto tex = rig.MakeTexture(4, 4, texels);
    rig.device->SetTexture(0, tex.get());
    // Unscaled: pixel (i, j) shows texel (i, j).
    rig.Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFFu);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rig.Pixel(i, j), texels[size_t(j * 4 + i)]);
    // Doubled with point sampling: pixels 8, 9 show texel 0, pixels 10, 11 texel 1.
    rig.Quad(7.5f, -0.5f, 15.5f, 7.5f, 0xFFFFFFFFu);
    EXPECT_EQ(rig.Pixel(9, 0), texels[0]);
    EXPECT_EQ(rig.Pixel(10, 0), texels[1]);
    // Linear: unscaled is an exact copy; doubled, pixel 9 sits a quarter texel past
    // texel 0's centre: 0 + (16 - 0) * 64/256 = 4.
    rig.device->SetTextureStageState(0, kTssMagFilter, kFilterLinear);
    rig.device->SetTextureStageState(0, kTssMinFilter, kFilterLinear);
    rig.Quad(-0.5f, 7.5f, 3.5f, 11.5f, 0xFFFFFFFFu);
    EXPECT_EQ(rig.Pixel(2, 9), texels[6]);
    rig.Quad(7.5f, 7.5f, 15.5f, 15.5f, 0xFFFFFFFFu);
    EXPECT_EQ(rig.Pixel(9, 8), 0xFF000004u);
    EXPECT_EQ(rig.Pixel(8, 8), 0xFF000000u); // clamped at the edge
    // Modulated by the vertex colour.
    rig.device->SetTextureStageState(0, kTssMagFilter, kFilterPoint);
    rig.Quad(3.5f, -0.5f, 7.5f, 3.5f, 0xFF808080u);
    EXPECT_EQ(rig.Pixel(7, 3), 0xFF000000u | Mul255(15 * 16, 128));
}

TEST(SwDeviceStages, AddColourAndCrossfade)
{
    Rig rig;
    auto a = rig.MakeTexture(1, 1, {0xFF204060u});
    auto b = rig.MakeTexture(1, 1, {0xFFE0C0A0u});
    // Texture colour added to the vertex colour, alpha still multiplied.
    rig.device->SetTexture(0, a.get());
    rig.device->SetTextureStageState(0, kTssColorOp, kTopAdd);
    rig.PixelQuad(0, 0, 1, 1, 0xFF101010u);
    EXPECT_EQ(rig.Pixel(0, 0), 0xFF305070u);
    // Crossfade: stage 0 picks texture a, stage 1 lerps towards b by the factor, stage 2
    // multiplies by the diffuse colour.
    rig.device->SetTexture(1, b.get());
    rig.device->SetRenderState(kRsTextureFactor, 0x40404040u);
    rig.device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    rig.device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    rig.device->SetTextureStageState(1, kTssColorOp, kTopLerpFactor);
    rig.device->SetTextureStageState(1, kTssAlphaOp, kTopLerpFactor);
    rig.device->SetTextureStageState(1, kTssTexCoordIndex, 1);
    rig.device->SetTextureStageState(2, kTssColorOp, kTopModulate);
    rig.device->SetTextureStageState(2, kTssColorArg1, kTaCurrent);
    rig.device->SetTextureStageState(2, kTssColorArg2, kTaDiffuse);
    rig.device->SetTextureStageState(2, kTssAlphaOp, kTopModulate);
    rig.device->SetTextureStageState(2, kTssAlphaArg1, kTaCurrent);
    rig.device->SetTextureStageState(2, kTssAlphaArg2, kTaDiffuse);
    rig.PixelQuad(1, 0, 1, 1, 0xFFFFFFFFu);
    auto lerp = [](uint32_t p, uint32_t q) { return Mul255(0x40, p) + Mul255(255 - 0x40, q); };
    EXPECT_EQ(rig.Pixel(1, 0), 0xFF000000u | (lerp(0xE0, 0x20) << 16) | (lerp(0xC0, 0x40) << 8) | lerp(0xA0, 0x60));
}

TEST(SwDeviceClipping, ViewportAndClear)
{
    Rig rig;
    rig.device->SetViewport({2, 3, 4, 5, 0, 1});
    rig.device->Clear(0xFF0000FFu);
    rig.PixelQuad(0, 0, 16, 16, 0xFFFFFFFFu);
    EXPECT_EQ(rig.Pixel(2, 3), 0xFFFFFFFFu);
    EXPECT_EQ(rig.Pixel(5, 7), 0xFFFFFFFFu);
    EXPECT_EQ(rig.Pixel(6, 7), 0xFF000000u);
    EXPECT_EQ(rig.Pixel(5, 8), 0xFF000000u);
    EXPECT_EQ(rig.Pixel(1, 3), 0xFF000000u);
}

TEST(SwDeviceLines, MajorAxisWithoutLastPixel)
{
    Rig rig;
    Vertex* v = nullptr;
    rig.vb->Lock(&v);
    v[0] = {0, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0};
    v[1] = {4, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0};
    v[2] = {0, 2, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0};
    v[3] = {2, 6, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0};
    rig.vb->Unlock();
    ASSERT_EQ(rig.device->DrawPrimitive(kPrimLineList, 0, 2), kOk);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(rig.Pixel(x, 0), 0xFFFFFFFFu) << x;
    EXPECT_EQ(rig.Pixel(4, 0), 0xFF000000u);
    // Steep line: one pixel per row, rows 2..5, x = 0 + (row - 2) / 2 rounded half up.
    const int expectX[] = {0, 1, 1, 2};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(rig.Pixel(expectX[r], 2 + r), 0xFFFFFFFFu) << r;
    EXPECT_EQ(rig.Pixel(2, 6), 0xFF000000u);
}

TEST(SwDeviceBands, ParallelFlushGivesTheSameBytes)
{
    // Many overlapping blended triangles in a pseudo-random pattern, then turned quads,
    // rectangles of four corner colours (halves drawn row by row together) and of one (drawn
    // as one rectangle), more than one flush's worth: drawn inline and on three band workers.
    auto draw = [](int workers) {
        Rig rig(workers, 256, 192);
        rig.Blend(kBlendSrcAlpha, kBlendInvSrcAlpha);
        uint32_t seed = 12345;
        auto next = [&seed] { seed = seed * 214013u + 2531011u; return (seed >> 16) & 0x7FFF; };
        for (int n = 0; n < 300; ++n) {
            Vertex* v = nullptr;
            rig.vb->Lock(&v);
            for (int k = 0; k < 3; ++k)
                v[k] = {float(next() % 2600) / 10.0f - 2, float(next() % 2000) / 10.0f - 2, 0, 1,
                        (next() << 17) ^ next(), 0, 0, 0, 0};
            rig.vb->Unlock();
            rig.device->DrawPrimitive(kPrimTriangleStrip, 0, 1);
        }
        auto& sw = static_cast<SwDevice&>(*rig.device);
        sw.Flush();
        // A large flush of a device with band threads is drawn in bands.
        EXPECT_EQ(sw.LastBands() > 1, workers > 0);
        for (int n = 0; n < 600; ++n) {
            const float cx = float(next() % 2800) / 10.0f - 12, cy = float(next() % 2200) / 10.0f - 14;
            const float half = float(2 + next() % 30), turn = n % 2 ? float(next() % 628) / 100.0f : 0;
            const float c = std::cos(turn) * half, s = std::sin(turn) * half;
            Vertex* v = nullptr;
            rig.vb->Lock(&v);
            const float corner[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            // Every third quad is one colour: unturned, its halves become one rectangle.
            const uint32_t flat = n % 3 == 2 ? (next() << 17) ^ next() : 0;
            for (int k = 0; k < 4; ++k)
                v[k] = {cx + c * corner[k][0] - s * corner[k][1] + 0.25f, cy + s * corner[k][0] + c * corner[k][1] + 0.25f,
                        0, 1, flat ? flat : (next() << 17) ^ next(), 0, 0, 0, 0};
            rig.vb->Unlock();
            rig.device->DrawPrimitive(kPrimTriangleStrip, 0, 2);
        }
        return rig.Frame();
    };
    EXPECT_EQ(draw(0), draw(3));
}

TEST(SwDeviceBands, FullQueuesDrawnAheadGiveTheSameBytes)
{
    // Several full queues of textured, blended sprites, so that the band threads draw one while
    // the caller queues the next; between them the texture's texels are rewritten, the blend
    // changes, a strip is cleared and a texture target is drawn into and then drawn from, each
    // of which must wait for (or keep away from) the queue the threads are drawing.
    auto draw = [](int workers) {
        Rig rig(workers, 256, 192);
        std::vector<uint32_t> texels(64);
        uint32_t seed = 777;
        auto next = [&seed] { seed = seed * 214013u + 2531011u; return (seed >> 16) & 0x7FFF; };
        auto fill = [&] { for (uint32_t& t : texels) t = (next() << 17) ^ next(); };
        fill();
        auto sprite = rig.MakeTexture(8, 8, texels);
        std::unique_ptr<Texture> rt;
        EXPECT_EQ(rig.device->CreateTexture(32, 32, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &rt), kOk);
        Surface* back = nullptr;
        rig.device->GetBackBuffer(&back);
        rig.Blend(kBlendSrcAlpha, kBlendInvSrcAlpha);
        rig.device->SetTexture(0, sprite.get());
        for (int n = 0; n < 6000; ++n) {
            if (n % 1700 == 999) {
                LockedRect lr;
                fill();
                EXPECT_EQ(sprite->LockRect(0, &lr, 0), kOk);
                std::memcpy(lr.bits, texels.data(), texels.size() * 4);
                sprite->UnlockRect(0);
            }
            if (n % 2100 == 1500) {
                EXPECT_EQ(rig.device->SetRenderTarget(rt->GetSurfaceLevel(0)), kOk);
                rig.Quad(-0.5f, -0.5f, 31.5f, 31.5f, 0x80FFFFFFu);
                EXPECT_EQ(rig.device->SetRenderTarget(back), kOk);
                rig.device->SetTexture(0, rt.get());
                rig.Quad(100, 50, 180, 130, 0xFFFFFFFFu);
                rig.device->SetTexture(0, sprite.get());
            }
            if (n % 900 == 450)
                rig.Blend(kBlendSrcAlpha, n % 1800 == 450 ? kBlendOne : kBlendInvSrcAlpha);
            if (n == 2500) {
                rig.device->SetViewport({0, 100, 256, 20, 0, 1});
                rig.device->Clear(0xFF336699u);
                rig.device->SetViewport({0, 0, 256, 192, 0, 1});
            }
            // From 3000 on the sprites crowd into a strip of rows (where the bands split), with
            // a line now and then that leaves the strip.
            const bool strip = n >= 3000;
            const float x = float(next() % 2700) / 10.0f - 10;
            const float y = strip ? float(60 + next() % 30) : float(next() % 2100) / 10.0f - 10;
            const float side = strip ? float(1 + next() % 8) : float(4 + next() % 36);
            rig.Quad(x, y, x + side, y + side, 0xFF000000u | ((next() << 9) ^ next()));
            if (n % 1000 == 999) {
                Vertex* v = nullptr;
                rig.vb->Lock(&v);
                v[0] = {x, 5, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0};
                v[1] = {x + 50, 180, 0, 1, 0xFFFFFFFFu, 1, 1, 1, 1};
                rig.vb->Unlock();
                EXPECT_EQ(rig.device->DrawPrimitive(kPrimLineList, 0, 1), kOk);
            }
        }
        auto& sw = static_cast<SwDevice&>(*rig.device);
        EXPECT_EQ(sw.LastAheadBands() > 0, workers > 0);
        return rig.Frame();
    };
    EXPECT_EQ(draw(0), draw(3));
}

TEST(SwDeviceBands, BandsShareTheRowsDrawnIn)
{
    // Bands follow one another from row 0 to the bottom, and split the rows the queue draws in
    // (clipped to the target) about evenly; a queue that draws nowhere leaves all to the first.
    struct Case { int32_t first, last; int bands; int32_t busyFirst, busyEnd; } const cases[] = {
        {100, 199, 4, 100, 200}, {-50, 1000, 3, 0, 768}, {0, 767, 8, 0, 768},
        {700, 700, 2, 700, 701}, {INT32_MIN, INT32_MAX, 5, 0, 768}, {INT32_MAX, INT32_MIN, 3, 768, 768},
    };
    for (const Case& c : cases) {
        SwQueue q;
        q.DrawsIn(c.first, c.last);
        int32_t previousEnd = 0;
        for (int band = 0; band < c.bands; ++band) {
            int32_t begin, end;
            q.BandRows(768, c.bands, band, &begin, &end);
            EXPECT_EQ(begin, previousEnd) << c.first << " band " << band;
            EXPECT_LE(begin, end);
            // Within the busy rows each band has its share, give or take a row.
            const int32_t busy = std::min(end, c.busyEnd) - std::max(begin, c.busyFirst);
            EXPECT_LE(std::abs(busy - (c.busyEnd - c.busyFirst) / c.bands), 1) << c.first << " band " << band;
            previousEnd = end;
        }
        EXPECT_EQ(previousEnd, 768);
    }
}

TEST(SwDeviceBands, EveryBandRunsOnceWhoeverTakesIt)
{
    // Rounds of every size, one after another, so that a thread waking late for one round
    // meets the next: each band of each round runs exactly once, none of an earlier round,
    // whether the caller takes bands at once or only when it comes to wait.
    BandWorkers workers(3);
    for (int round = 0; round < 400; ++round) {
        const int bands = 1 + round % 9;
        std::vector<std::atomic<int>> runs(size_t(bands) + 1);
        auto job = [&](int band) { runs[size_t(std::clamp(band, 0, bands))].fetch_add(1); };
        // Every third round is started and finished later, the caller busy meanwhile.
        if (round % 3 == 0) {
            workers.Start(bands, job);
            volatile int busy = 0;
            for (int k = 0; k < round * 10; ++k)
                busy = busy + k;
            workers.Finish();
            ASSERT_FALSE(workers.Started());
        } else {
            workers.Run(bands, job);
        }
        for (int band = 0; band < bands; ++band)
            ASSERT_EQ(runs[size_t(band)].load(), 1) << "round " << round << " band " << band;
        ASSERT_EQ(runs[size_t(bands)].load(), 0) << "round " << round;
    }
}

TEST(SwDevicePresent, HookReceivesTheBackBufferAndLockSeesQueuedWork)
{
    struct Seen { uint32_t first = 0; int w = 0, h = 0, calls = 0; } seen;
    PresentHook hook = [](const uint32_t* px, int32_t w, int32_t h, int32_t pitch, const Rect*, const Rect*, void* ctx) {
        auto* s = static_cast<Seen*>(ctx);
        s->first = px[0];
        s->w = w;
        s->h = h;
        ++s->calls;
    };
    Rig rig(0, 32, 24, hook, &seen);
    rig.PixelQuad(0, 0, 1, 1, 0xFF123456u);
    EXPECT_EQ(rig.device->Present(nullptr, nullptr), kOk);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.first, 0xFF123456u);
    EXPECT_EQ(seen.w, 32);
    EXPECT_EQ(seen.h, 24);
}

TEST(SwDeviceTargets, DrawingIntoATextureAndRefusedCalls)
{
    Rig rig;
    std::unique_ptr<Texture> rt;
    ASSERT_EQ(rig.device->CreateTexture(8, 8, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &rt), kOk);
    ASSERT_EQ(rig.device->SetRenderTarget(rt->GetSurfaceLevel(0)), kOk);
    rig.device->Clear(0x00000000u);
    rig.PixelQuad(1, 1, 2, 2, 0xFFABCDEFu);
    LockedRect lr;
    ASSERT_EQ(rt->LockRect(0, &lr, kLockReadOnly), kOk);
    EXPECT_EQ(static_cast<uint32_t*>(lr.bits)[1 * 8 + 2], 0xFFABCDEFu);
    EXPECT_EQ(static_cast<uint32_t*>(lr.bits)[0], 0u);
    rt->UnlockRect(0);
    // Destroying the current target returns drawing to the back buffer.
    rt.reset();
    rig.PixelQuad(0, 0, 1, 1, 0xFF010203u);
    EXPECT_EQ(rig.Pixel(0, 0), 0xFF010203u);

    std::unique_ptr<Texture> t;
    EXPECT_LT(rig.device->CreateTexture(4, 4, 1, kUsageNone, kFmtR5G6B5, kPoolManaged, &t), 0);
    EXPECT_LT(rig.device->DrawPrimitive(kPrimTriangleStrip, 1023, 2), 0); // past the buffer
    uint16_t* ix = nullptr;
    rig.ib->Lock(&ix);
    ix[0] = 0; ix[1] = 1; ix[2] = 5000;
    rig.ib->Unlock();
    EXPECT_LT(rig.device->DrawIndexedPrimitive(kPrimTriangleStrip, 0, 3, 0, 1), 0);
}

} // namespace

TEST(SwDeviceQuads, RectanglesDrawTheBytesOfTheirTwoTriangles)
{
    // Each quad drawn as one strip (its halves merge into a rectangle where they can, are drawn
    // as a rectangle split at their diagonal where their texels do not step exactly, or are drawn
    // row by row together) and as two separate one-triangle calls gives the same frame. Some
    // quads are four free corners: turned, concave or folded over their shared edge. A wide
    // target holds rows longer than the rasteriser shades at once.
    struct Size
    {
        int width, height, trials;
        uint32_t widths, cornerSpan; // quad widths 1 .. widths; corners in -2 .. cornerSpan / 100 - 2
        int texWidth;
    };
    for (const Size size : {Size{40, 40, 300, 12, 4400, 8}, Size{600, 24, 60, 590, 2800, 512}}) {
        SCOPED_TRACE(size.width);
        Rig merged(0, size.width, size.height), split(0, size.width, size.height);
        std::vector<uint32_t> texels(size_t(size.texWidth) * 8);
        std::mt19937 rng(5);
        for (uint32_t& t : texels)
            t = rng();
        auto texA = merged.MakeTexture(size.texWidth, 8, texels), texB = split.MakeTexture(size.texWidth, 8, texels);
        merged.device->SetTexture(0, texA.get());
        split.device->SetTexture(0, texB.get());
        const float offsets[] = {-0.5f, 0.0f, 0.25f, -0.5f + 1.0f / 512};
        for (int trial = 0; trial < size.trials; ++trial) {
            const float x0 = float(rng() % 30) + offsets[rng() % 4], y0 = float(rng() % 30) + offsets[rng() % 4];
            const float w = float(1 + rng() % size.widths) + (rng() % 3 == 0 ? offsets[rng() % 4] + 0.5f : 0.0f);
            const float h = float(1 + rng() % 12);
            const float u0 = float(rng() % 8) / float(size.texWidth), v0 = float(rng() % 8) / 8;
            // Texels one per pixel, stepping exactly, and stepping inexactly (a 1.5x magnification).
            const float scales[] = {1.0f, 0.75f, 1.0f / 1.5f};
            const float scale = scales[rng() % 3];
            const float u1 = u0 + w / float(size.texWidth) * scale, v1 = v0 + h / 8 * scale;
            const bool gradient = rng() % 4 == 0;
            const uint32_t c0 = rng() % 2 ? 0xFFFFFFFFu : uint32_t(rng()), c1 = gradient ? uint32_t(rng()) : c0;
            const int blend = int(rng() % 3);
            const uint32_t filter = rng() % 2 ? kFilterLinear : kFilterPoint;
            const uint32_t colorOp = rng() % 4 == 0 ? kTopAdd : kTopModulate;
            const bool freeCorners = trial % 3 == 0;
            float corners[4][2];
            for (auto& corner : corners) {
                corner[0] = float(int(rng() % size.cornerSpan) - 200) / 100;
                corner[1] = float(int(rng() % size.cornerSpan) - 200) / 100;
            }
            for (Rig* rig : {&merged, &split}) {
                if (blend == 0)
                    rig->device->SetRenderState(kRsAlphaBlendEnable, 0);
                else
                    rig->Blend(kBlendSrcAlpha, blend == 1 ? kBlendInvSrcAlpha : kBlendOne);
                rig->device->SetTextureStageState(0, kTssMagFilter, filter);
                rig->device->SetTextureStageState(0, kTssColorOp, colorOp);
                Vertex* v = nullptr;
                ASSERT_EQ(rig->vb->Lock(&v), kOk);
                v[0] = {x0, y0, 0, 1, c0, u0, v0, u0, v0};
                v[1] = {x0, y0 + h, 0, 1, c1, u0, v1, u0, v1};
                v[2] = {x0 + w, y0, 0, 1, c0, u1, v0, u1, v0};
                v[3] = {x0 + w, y0 + h, 0, 1, c1, u1, v1, u1, v1};
                for (int c = 0; c < 4 && freeCorners; ++c) {
                    v[c].x = corners[c][0];
                    v[c].y = corners[c][1];
                }
                rig->vb->Unlock();
                if (rig == &merged) {
                    ASSERT_EQ(rig->device->DrawPrimitive(kPrimTriangleStrip, 0, 2), kOk);
                } else {
                    ASSERT_EQ(rig->device->DrawPrimitive(kPrimTriangleStrip, 0, 1), kOk);
                    ASSERT_EQ(rig->device->DrawPrimitive(kPrimTriangleStrip, 1, 1), kOk);
                }
            }
            ASSERT_EQ(merged.Frame(), split.Frame()) << "quad " << trial;
        }
    }
}

TEST(SwDeviceQuads, SampledRowsDrawTheBytesOfTheGeneralShading)
{
    // Turned, scaled and folded quads sampled bilinearly under a flat colour (drawn a row in one
    // pass) against the same quads through the general stage chain (a second stage that passes
    // the colour on): the same frame. Texel positions reach below zero and far beyond the
    // picture (past 2^31 in 16.16), under each blend and colour operation.
    Rig sampled(0, 64, 48), general(0, 64, 48);
    std::mt19937 rng(17);
    const int sides[] = {16, 5, 40};
    std::vector<std::unique_ptr<Texture>> textures[2];
    for (const int side : sides) {
        std::vector<uint32_t> texels(size_t(side) * size_t(side));
        for (uint32_t& t : texels)
            t = rng() % 4 == 0 ? rng() & 0xFFFFFF : rng();
        textures[0].push_back(sampled.MakeTexture(side, side, texels));
        textures[1].push_back(general.MakeTexture(side, side, texels));
    }
    general.device->SetTextureStageState(1, kTssColorOp, kTopSelectArg1);
    general.device->SetTextureStageState(1, kTssColorArg1, kTaCurrent);
    general.device->SetTextureStageState(1, kTssAlphaOp, kTopSelectArg1);
    general.device->SetTextureStageState(1, kTssAlphaArg1, kTaCurrent);
    for (int trial = 0; trial < 400; ++trial) {
        const int texture = int(rng() % 3);
        const int blend = int(rng() % 3);
        const uint32_t colorOp = rng() % 4 == 0 ? kTopAdd : kTopModulate;
        const uint32_t color = rng() % 3 == 0 ? 0xFFFFFFFFu : uint32_t(rng());
        // Corners of a turned, scaled quad, and now and then four free ones.
        const float cx = float(rng() % 64), cy = float(rng() % 48), size = 1.0f + float(rng() % 300) / 10;
        const float angle = float(rng() % 6283) / 1000, c = std::cos(angle) * size / 2, s = std::sin(angle) * size / 2;
        float corners[4][2] = {{cx - c + s, cy - s - c}, {cx - c - s, cy - s + c}, {cx + c + s, cy + s - c}, {cx + c - s, cy + s + c}};
        if (trial % 5 == 0)
            for (auto& corner : corners)
                corner[0] = float(rng() % 7000) / 100 - 3, corner[1] = float(rng() % 5400) / 100 - 3;
        // Texture coordinates inside, around and far outside the picture.
        const float spans[] = {1.0f, 3.0f, 70000.0f};
        const float span = spans[trial % 3 == 2 ? 2 : rng() % 2];
        const float u0 = float(int(rng() % 200) - 100) / 100 * span, v0 = float(int(rng() % 200) - 100) / 100 * span;
        const float u1 = u0 + span * (rng() % 2 ? 1.0f : -0.7f), v1 = v0 + span * (rng() % 2 ? 1.0f : -0.6f);
        for (Rig* rig : {&sampled, &general}) {
            if (blend == 0)
                rig->device->SetRenderState(kRsAlphaBlendEnable, 0);
            else
                rig->Blend(kBlendSrcAlpha, blend == 1 ? kBlendInvSrcAlpha : kBlendOne);
            rig->device->SetTexture(0, textures[rig == &sampled ? 0 : 1][size_t(texture)].get());
            rig->device->SetTextureStageState(0, kTssMagFilter, kFilterLinear);
            rig->device->SetTextureStageState(0, kTssColorOp, colorOp);
            Vertex* v = nullptr;
            ASSERT_EQ(rig->vb->Lock(&v), kOk);
            v[0] = {corners[0][0], corners[0][1], 0, 1, color, u0, v0, u0, v0};
            v[1] = {corners[1][0], corners[1][1], 0, 1, color, u0, v1, u0, v1};
            v[2] = {corners[2][0], corners[2][1], 0, 1, color, u1, v0, u1, v0};
            v[3] = {corners[3][0], corners[3][1], 0, 1, color, u1, v1, u1, v1};
            rig->vb->Unlock();
            ASSERT_EQ(rig->device->DrawPrimitive(kPrimTriangleStrip, 0, 2), kOk);
        }
        ASSERT_EQ(sampled.Frame(), general.Frame()) << "quad " << trial;
    }
}

TEST(SwDeviceQuads, WhichHalvesBecomeOneRectangle)
{
    SwDrawState state;
    state.clip = {0, 0, 64, 64};
    const std::vector<uint32_t> texels(256, 0xFFFFFFFFu);
    state.stages[0].texels = texels.data();
    state.stages[0].texWidth = state.stages[0].texHeight = 16;
    state.Prepare();
    auto halves = [&](float x0, float y0, float x1, float y1, float u1, SwTriangle* a, SwTriangle* b) {
        const Vertex tl{x0, y0, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0}, bl{x0, y1, 0, 1, 0xFFFFFFFFu, 0, 1, 0, 1};
        const Vertex tr{x1, y0, 0, 1, 0xFFFFFFFFu, u1, 0, u1, 0}, br{x1, y1, 0, 1, 0xFFFFFFFFu, u1, 1, u1, 1};
        return SetupTriangle(tl, bl, tr, state, 0, a) && SetupTriangle(bl, tr, br, state, 0, b);
    };
    SwTriangle a, b;
    // An engine sprite (corners half a pixel off the centres, one texel per pixel): one rectangle
    // of exactly its pixels.
    ASSERT_TRUE(halves(3.5f, 2.5f, 19.5f, 18.5f, 1, &a, &b));
    ASSERT_TRUE(MergeQuad(a, b));
    EXPECT_TRUE(a.rect);
    EXPECT_EQ(a.minX, 4);
    EXPECT_EQ(a.maxX, 19);
    EXPECT_EQ(a.minY, 3);
    EXPECT_EQ(a.maxY, 18);
    // Corners on pixel centres, or texels that do not step exactly, stay two triangles.
    ASSERT_TRUE(halves(3, 2, 19, 18, 1, &a, &b));
    EXPECT_FALSE(MergeQuad(a, b));
    ASSERT_TRUE(halves(3.5f, 2.5f, 19.5f, 18.5f, 1.0f / 3, &a, &b));
    EXPECT_FALSE(MergeQuad(a, b));
    // Those texels still make a rectangle of the same pixels, split at the diagonal.
    ASSERT_TRUE(PairQuad(a, b));
    EXPECT_TRUE(a.quadNext && a.pairNext);
    EXPECT_EQ(std::vector<int32_t>(a.quadBounds, a.quadBounds + 4), (std::vector<int32_t>{4, 19, 3, 18}));
    ASSERT_TRUE(halves(3, 2, 19, 18, 1.0f / 3, &a, &b));
    EXPECT_FALSE(PairQuad(a, b));
    // Halves that share a side rather than the diagonal overlap: never one rectangle.
    const Vertex tl{3.5f, 2.5f, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0}, tr{19.5f, 2.5f, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0};
    const Vertex bl{3.5f, 18.5f, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0}, br{19.5f, 18.5f, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0};
    ASSERT_TRUE(SetupTriangle(tl, tr, bl, state, 0, &a) && SetupTriangle(tl, tr, br, state, 0, &b));
    EXPECT_FALSE(MergeQuad(a, b));
    EXPECT_FALSE(PairQuad(a, b));
}
