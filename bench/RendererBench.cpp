// The software device beside pixman on the workloads a game frame is made of: full-screen layers
// (alpha-blended, opaque, additive) and many small sprites (plain, scaled with bilinear filtering,
// rotated). Each workload runs through both in the same process; the table at the end gives the
// device's time over pixman's (at most 1.0 means the device is as fast or faster).
// The sprite rows issue one draw call per sprite; the "per call" rows draw each sprite from an
// image of its own (the 64 cells of the sheet as 64 textures) and bind its texture, set the blend
// and write its corners before each call, as a caller that does not batch does.
// A second table sets the device with its default bands beside the device on one thread (wall
// time of both): the bands must never cost a workload time, and should gain on the large ones.
// Run it on one core: taskset -c 2 ./bench_renderer --benchmark_repetitions=5
// (the banded rows use the cores the process may run on: give it several, e.g. taskset -c 4-7).
// Times are the thread's CPU time, so that other work on a shared machine counts less.
#include "RatioReporter.h"
#include "tesk/_platform/swdevice/SwDevice.h"
#include "tesk/_platform/swdevice/SwSurface.h"
#include "tesk/_platform/swdevice/SwSystem.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace tesk::gfx;

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr int kSheet = 256;       // sprite sheet side
constexpr int kSprite = 32;       // sprite side in texels
constexpr int kQuadsPerBuffer = 1024;

enum Workload {
    kAlphaLayer,
    kOpaqueLayer,
    kAdditiveLayer,
    kSprites100,
    kSprites1000,
    kSprites10000,
    kScaled1000,
    kRotated1000,
    kCalls100,
    kCalls1000,
    kCalls10000,
    kWorkloadCount
};

const char* const kNames[kWorkloadCount] = {"alpha layer", "opaque layer", "additive layer", "100 sprites",
                                            "1000 sprites", "10000 sprites", "1000 scaled 1.5x", "1000 rotated 30",
                                            "100 per call", "1000 per call", "10000 per call"};

int SpriteCount(Workload w)
{
    switch (w) {
    case kSprites100: case kCalls100: return 100;
    case kSprites1000: case kScaled1000: case kRotated1000: case kCalls1000: return 1000;
    case kSprites10000: case kCalls10000: return 10000;
    default: return 0;
    }
}

// Texels with every alpha from transparent to opaque and mixed colours.
std::vector<uint32_t> MakeTexels(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = (uint32_t(i * 7) & 0xFF) << 24 | uint32_t(i * 2654435761u) >> 8;
    return px;
}

// The same texels with their colour multiplied by their alpha, as pixman composites them.
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& px)
{
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t a = px[i] >> 24;
        auto m = [a](uint32_t c) { uint32_t t = c * a + 128; return (t + (t >> 8)) >> 8; };
        out[i] = (a << 24) | m((px[i] >> 16) & 0xFF) << 16 | m((px[i] >> 8) & 0xFF) << 8 | m(px[i] & 0xFF);
    }
    return out;
}

constexpr int kCells = (kSheet / kSprite) * (kSheet / kSprite);

// Where a cell of the sheet starts, in texels.
size_t CellOffset(int cell)
{
    return size_t(cell / (kSheet / kSprite) * kSprite) * kSheet + size_t(cell % (kSheet / kSprite) * kSprite);
}

int CellOf(int sheetX, int sheetY) { return sheetY / kSprite * (kSheet / kSprite) + sheetX / kSprite; }

struct Placement
{
    float x, y;
    int sheetX, sheetY;
};

// The same sprite positions for both back ends.
std::vector<Placement> Placements(int count, int margin)
{
    std::vector<Placement> out;
    uint32_t seed = 1;
    for (int k = 0; k < count; ++k) {
        seed = seed * 214013u + 2531011u;
        const float x = float((seed >> 16) % uint32_t(kScreenW - margin));
        seed = seed * 214013u + 2531011u;
        const float y = float((seed >> 16) % uint32_t(kScreenH - margin));
        out.push_back({x, y, (k % (kSheet / kSprite)) * kSprite, (k / (kSheet / kSprite)) % (kSheet / kSprite) * kSprite});
    }
    return out;
}

constexpr float kScale = 1.5f;
constexpr double kAngle = 30.0 * 3.14159265358979323846 / 180.0;

struct DeviceScene
{
    std::unique_ptr<System> system;
    std::unique_ptr<Device> device;
    std::unique_ptr<VertexBuffer> vb;
    std::unique_ptr<Texture> layer, sheet;
    std::vector<std::unique_ptr<Texture>> cells; // the sheet's cells, one texture each

    // workers: band threads besides the caller (-1: the device's own choice).
    explicit DeviceScene(int workers)
    {
        SwConfig config;
        config.workerThreads = workers;
        system = CreateSoftwareSystem(config);
        PresentParameters pp;
        pp.backBufferWidth = kScreenW;
        pp.backBufferHeight = kScreenH;
        system->CreateDevice(pp, &device);
        device->CreateVertexBuffer(4 * kQuadsPerBuffer, &vb);
        device->SetStreamSource(vb.get());
        layer = MakeTexture(kScreenW, kScreenH);
        sheet = MakeTexture(kSheet, kSheet);
        const std::vector<uint32_t> sheetPx = MakeTexels(kSheet, kSheet);
        for (int cell = 0; cell < kCells; ++cell) {
            std::unique_ptr<Texture> t;
            device->CreateTexture(kSprite, kSprite, 1, kUsageNone, kFmtA8R8G8B8, kPoolManaged, &t);
            LockedRect lr;
            t->LockRect(0, &lr, 0);
            const uint32_t* from = sheetPx.data() + CellOffset(cell);
            for (int y = 0; y < kSprite; ++y)
                std::copy(from + y * kSheet, from + y * kSheet + kSprite, static_cast<uint32_t*>(lr.bits) + y * (lr.pitch / 4));
            t->UnlockRect(0);
            cells.push_back(std::move(t));
        }
        // The engine's default material: texture x diffuse, clamped.
        device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        device->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
        device->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
        device->SetTextureStageState(0, kTssAddressU, kAddressClamp);
        device->SetTextureStageState(0, kTssAddressV, kAddressClamp);
        device->SetRenderState(kRsColorWriteMask, 7);
    }

    std::unique_ptr<Texture> MakeTexture(int w, int h)
    {
        std::unique_ptr<Texture> t;
        device->CreateTexture(w, h, 1, kUsageNone, kFmtA8R8G8B8, kPoolManaged, &t);
        LockedRect lr;
        t->LockRect(0, &lr, 0);
        const std::vector<uint32_t> px = MakeTexels(w, h);
        for (int y = 0; y < h; ++y)
            std::copy(px.begin() + y * w, px.begin() + (y + 1) * w, static_cast<uint32_t*>(lr.bits) + y * (lr.pitch / 4));
        t->UnlockRect(0);
        return t;
    }

    void Blend(bool enable, Blend src, Blend dst)
    {
        device->SetRenderState(kRsAlphaBlendEnable, enable ? 1 : 0);
        device->SetRenderState(kRsSrcBlend, uint32_t(src));
        device->SetRenderState(kRsDestBlend, uint32_t(dst));
    }

    void Filter(bool linear)
    {
        device->SetTextureStageState(0, kTssMagFilter, linear ? kFilterLinear : kFilterPoint);
        device->SetTextureStageState(0, kTssMinFilter, linear ? kFilterLinear : kFilterPoint);
    }

    // A quad as a strip of four corners, shifted by -0.5 as the engine does; corners p0 (top
    // left), p1 (top right), p2 (bottom left), p3 (bottom right) with texel coordinates.
    static void Quad(Vertex* v, const float (*p)[2], float u0, float v0, float u1, float v1)
    {
        v[0] = {p[0][0] - 0.5f, p[0][1] - 0.5f, 0, 1, 0xFFFFFFFFu, u0, v0, u0, v0};
        v[1] = {p[2][0] - 0.5f, p[2][1] - 0.5f, 0, 1, 0xFFFFFFFFu, u0, v1, u0, v1};
        v[2] = {p[1][0] - 0.5f, p[1][1] - 0.5f, 0, 1, 0xFFFFFFFFu, u1, v0, u1, v0};
        v[3] = {p[3][0] - 0.5f, p[3][1] - 0.5f, 0, 1, 0xFFFFFFFFu, u1, v1, u1, v1};
    }

    void Layer(Workload w)
    {
        switch (w) {
        case kAlphaLayer: Blend(true, kBlendSrcAlpha, kBlendInvSrcAlpha); break;
        case kOpaqueLayer: Blend(false, kBlendOne, kBlendZero); break;
        default: Blend(true, kBlendSrcAlpha, kBlendOne); break;
        }
        Filter(false);
        device->SetTexture(0, layer.get());
        Vertex* v = nullptr;
        vb->Lock(&v);
        const float p[4][2] = {{0, 0}, {kScreenW, 0}, {0, kScreenH}, {kScreenW, kScreenH}};
        Quad(v, p, 0, 0, 1, 1);
        vb->Unlock();
        device->DrawPrimitive(kPrimTriangleStrip, 0, 2);
    }

    void Sprites(Workload w, const std::vector<Placement>& at)
    {
        Blend(true, kBlendSrcAlpha, kBlendInvSrcAlpha);
        Filter(w == kScaled1000 || w == kRotated1000);
        device->SetTexture(0, sheet.get());
        const float side = w == kScaled1000 ? kSprite * kScale : kSprite;
        const float c = float(std::cos(kAngle)), s = float(std::sin(kAngle));
        for (size_t first = 0; first < at.size(); first += kQuadsPerBuffer) {
            const size_t n = std::min<size_t>(kQuadsPerBuffer, at.size() - first);
            Vertex* v = nullptr;
            vb->Lock(&v);
            for (size_t k = 0; k < n; ++k) {
                const Placement& q = at[first + k];
                float p[4][2] = {{q.x, q.y}, {q.x + side, q.y}, {q.x, q.y + side}, {q.x + side, q.y + side}};
                if (w == kRotated1000) {
                    const float cx = q.x + side / 2, cy = q.y + side / 2;
                    for (auto& corner : p) {
                        const float dx = corner[0] - cx, dy = corner[1] - cy;
                        corner[0] = cx + c * dx - s * dy;
                        corner[1] = cy + s * dx + c * dy;
                    }
                }
                Quad(v + 4 * k, p, float(q.sheetX) / kSheet, float(q.sheetY) / kSheet,
                     float(q.sheetX + kSprite) / kSheet, float(q.sheetY + kSprite) / kSheet);
            }
            vb->Unlock();
            for (size_t k = 0; k < n; ++k)
                device->DrawPrimitive(kPrimTriangleStrip, int32_t(4 * k), 2);
        }
    }

    // One sprite at a time: its texture, its blend and its corners, then its draw call.
    void SpritesPerCall(const std::vector<Placement>& at)
    {
        Filter(false);
        int slot = 0;
        for (const Placement& q : at) {
            device->SetTexture(0, cells[size_t(CellOf(q.sheetX, q.sheetY))].get());
            Blend(true, kBlendSrcAlpha, kBlendInvSrcAlpha);
            Vertex* v = nullptr;
            vb->Lock(&v);
            const float p[4][2] = {{q.x, q.y}, {q.x + kSprite, q.y}, {q.x, q.y + kSprite}, {q.x + kSprite, q.y + kSprite}};
            Quad(v + 4 * slot, p, 0, 0, 1, 1);
            vb->Unlock();
            device->DrawPrimitive(kPrimTriangleStrip, 4 * slot, 2);
            slot = (slot + 1) % kQuadsPerBuffer;
        }
    }

    void Finish()
    {
        Surface* bb = nullptr;
        device->GetBackBuffer(&bb);
        LockedRect lr;
        bb->Lock(&lr, kLockReadOnly); // draws what is queued
        benchmark::DoNotOptimize(lr.bits);
        bb->Unlock();
    }
};

// pixman's pictures on whole cache lines, as the device's are, so neither side splits lines.
using Pixels = std::vector<uint32_t, LineAligned<uint32_t>>;

Pixels Aligned(const std::vector<uint32_t>& px) { return Pixels(px.begin(), px.end()); }

struct PixmanScene
{
    Pixels target, layerPx, sheetPx;
    pixman_image_t *dst, *layer, *sheet;
    std::vector<pixman_image_t*> cells; // the sheet's cells as images of their own

    PixmanScene()
        : target(size_t(kScreenW) * kScreenH, 0xFF203040u),
          layerPx(Aligned(Premultiplied(MakeTexels(kScreenW, kScreenH)))),
          sheetPx(Aligned(Premultiplied(MakeTexels(kSheet, kSheet))))
    {
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenW, kScreenH, target.data(), kScreenW * 4);
        layer = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH, layerPx.data(), kScreenW * 4);
        sheet = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSheet, kSheet, sheetPx.data(), kSheet * 4);
        for (int cell = 0; cell < kCells; ++cell)
            cells.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, sheetPx.data() + CellOffset(cell),
                                                     kSheet * 4));
    }
    ~PixmanScene()
    {
        for (pixman_image_t* cell : cells)
            pixman_image_unref(cell);
        pixman_image_unref(dst);
        pixman_image_unref(layer);
        pixman_image_unref(sheet);
    }

    void Layer(Workload w)
    {
        const pixman_op_t op = w == kAlphaLayer ? PIXMAN_OP_OVER : w == kOpaqueLayer ? PIXMAN_OP_SRC : PIXMAN_OP_ADD;
        pixman_image_composite32(op, layer, nullptr, dst, 0, 0, 0, 0, 0, 0, kScreenW, kScreenH);
    }

    void SpritesPerCall(const std::vector<Placement>& at)
    {
        for (const Placement& q : at)
            pixman_image_composite32(PIXMAN_OP_OVER, cells[size_t(CellOf(q.sheetX, q.sheetY))], nullptr, dst, 0, 0, 0, 0,
                                     int(q.x), int(q.y), kSprite, kSprite);
    }

    void Sprites(Workload w, const std::vector<Placement>& at)
    {
        if (w == kScaled1000 || w == kRotated1000) {
            pixman_image_set_filter(sheet, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(sheet, PIXMAN_REPEAT_PAD);
        } else {
            pixman_image_set_filter(sheet, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_set_transform(sheet, nullptr);
        }
        for (const Placement& q : at) {
            if (w == kScaled1000) {
                // Destination pixel -> sheet texel: scale down by 1.5 around the sprite's corner.
                pixman_transform_t t;
                pixman_transform_init_scale(&t, pixman_double_to_fixed(1 / kScale), pixman_double_to_fixed(1 / kScale));
                t.matrix[0][2] = pixman_int_to_fixed(q.sheetX);
                t.matrix[1][2] = pixman_int_to_fixed(q.sheetY);
                pixman_image_set_transform(sheet, &t);
                const int side = int(kSprite * kScale);
                pixman_image_composite32(PIXMAN_OP_OVER, sheet, nullptr, dst, 0, 0, 0, 0, int(q.x), int(q.y), side, side);
            } else if (w == kRotated1000) {
                // Inverse rotation about the sprite's centre, then into its cell of the sheet.
                const double c = std::cos(kAngle), s = std::sin(kAngle), half = kSprite / 2.0;
                const double cx = q.x + half, cy = q.y + half;
                pixman_f_transform_t f;
                pixman_f_transform_init_identity(&f);
                f.m[0][0] = c; f.m[0][1] = s; f.m[0][2] = -c * cx - s * cy + half + q.sheetX;
                f.m[1][0] = -s; f.m[1][1] = c; f.m[1][2] = s * cx - c * cy + half + q.sheetY;
                pixman_transform_t t;
                pixman_transform_from_pixman_f_transform(&t, &f);
                pixman_image_set_transform(sheet, &t);
                // The rotated square's bounds.
                const int reach = int(std::ceil(half * (c + s)));
                pixman_image_composite32(PIXMAN_OP_OVER, sheet, nullptr, dst, 0, 0, 0, 0, int(cx) - reach,
                                         int(cy) - reach, 2 * reach, 2 * reach);
            } else {
                pixman_image_composite32(PIXMAN_OP_OVER, sheet, nullptr, dst, q.sheetX, q.sheetY, 0, 0, int(q.x),
                                         int(q.y), kSprite, kSprite);
            }
        }
    }
};

bool IsLayer(Workload w) { return w <= kAdditiveLayer; }
bool IsPerCall(Workload w) { return w >= kCalls100; }

void RunDevice(benchmark::State& state, int workers)
{
    const Workload w = Workload(state.range(0));
    DeviceScene scene(workers);
    const auto at = Placements(SpriteCount(w), 64);
    for (auto _ : state) {
        if (IsLayer(w))
            scene.Layer(w);
        else if (IsPerCall(w))
            scene.SpritesPerCall(at);
        else
            scene.Sprites(w, at);
        scene.Finish();
    }
    // The bands the device chose for the frame's last flush, and for the full queues it handed
    // to its threads while the frame was being queued.
    const auto* sw = dynamic_cast<const SwDevice*>(scene.device.get());
    const int bands = sw ? sw->LastBands() : 1, ahead = sw ? sw->LastAheadBands() : 0;
    state.counters["bands"] = bands;
    std::string label = kNames[w];
    if (workers != 0)
        label += ", " + std::to_string(bands) + " bands";
    if (ahead > 0)
        label += ", " + std::to_string(ahead) + " ahead";
    state.SetLabel(label);
}

// The device drawing on the calling thread alone.
void BM_Device(benchmark::State& state) { RunDevice(state, 0); }

// The device with the bands it picks for itself.
void BM_DeviceBands(benchmark::State& state) { RunDevice(state, -1); }

void BM_Pixman(benchmark::State& state)
{
    const Workload w = Workload(state.range(0));
    PixmanScene scene;
    const auto at = Placements(SpriteCount(w), 64);
    for (auto _ : state) {
        if (IsLayer(w))
            scene.Layer(w);
        else if (IsPerCall(w))
            scene.SpritesPerCall(at);
        else
            scene.Sprites(w, at);
        benchmark::DoNotOptimize(scene.target.data());
    }
    state.SetLabel(kNames[w]);
}

} // namespace

BENCHMARK(BM_Device)->ArgName("workload")->DenseRange(0, kWorkloadCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixman)->ArgName("workload")->DenseRange(0, kWorkloadCount - 1)->Unit(benchmark::kMillisecond);
// Bands against one thread: wall time, since the bands' work is done on other threads.
BENCHMARK(BM_Device)->ArgName("workload")->DenseRange(0, kWorkloadCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceBands)->ArgName("workload")->DenseRange(0, kWorkloadCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    bench::RatioReporter reporter;
    for (int w = 0; w < kWorkloadCount; ++w) {
        const std::string args = "/workload:" + std::to_string(w);
        reporter.Pair(kNames[w], "BM_Device" + args, "BM_Pixman" + args);
    }
    reporter.Section("bands", "one thread");
    for (int w = 0; w < kWorkloadCount; ++w) {
        const std::string args = "/workload:" + std::to_string(w) + "/real_time";
        reporter.Pair(kNames[w], "BM_DeviceBands" + args, "BM_Device" + args);
    }
    return bench::RunWithRatios(argc, argv, reporter, "pixman");
}
