// Particle systems: the cost of one update step and of one draw per thousand live particles, and
// whole frames of a steady spray of 16x16 rotating particles (emission, update, draw and the
// software device's rasterisation on one thread) beside the 60 fps frame budget.
// Run it on one core: taskset -c 2 ./bench_particles --benchmark_repetitions=5
// TESK_PARTICLES_PNG=<file> writes a frame of the 10000 particles.
#include "RatioReporter.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_ovek/ParticleMath.h"
#include "tesk/_ovek/SGxContext.h"
#include "tesk/_ovek/particle_system.h"
#include "tesk/_ovek/particle_system_desc.h"
#include "tesk/_platform/swdevice/D3DInterface.h"
#include "tesk/_platform/swdevice/SwSystem.h"
#include "tesk/core/Random.h"
#include "tesk/render/Render.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Ovek;

namespace {

// A frame step of the game's loop: 20 ms.
constexpr float kFrameStep = 0.02f;

// Takes every batch and throws it away, so only the particle side is measured.
class DiscardingRender : public tesk::Render {
public:
    void SetColorWriteMask(int, int) override {}
    void ApplyClip(const Fendle::TRect<int>&) override {}
    void Present(bool, tesk::Cursor*) override {}
    int SubmitPrimitives(const DrawCall&, uint32_t, int count, tesk::TriVertex* vertices) override
    {
        benchmark::DoNotOptimize(vertices[count - 1].color);
        return 0;
    }
};

// An endless spray whose particles live far longer than the run, with every motion term
// switched on: speed, gravity, drag, wobble, jumps, turning and fading colours.
particle_system_definition Spray()
{
    particle_system_desc desc;
    desc.mEmitterType = "ellipse";
    desc.mEmitterInnerSize = 200.0f;
    desc.mEmitterOuterSize = 50.0f;
    desc.mEmitTime = -1.0f;
    desc.mRate = 0.0f;
    desc.mParticleLifeTime = 1e6f;
    desc.mSpeed = 40.0f;
    desc.mSpeedMutation = 10.0f;
    desc.mGravity = 20.0f;
    desc.mAirResistance = 0.01f;
    desc.mDivergenceAmplX = 3.0f;
    desc.mDivergencePeriodX = 0.7f;
    desc.mChaosAmplX = 1.0f;
    desc.mChaosAmplY = 1.0f;
    desc.mChaosPeriod = 0.3f;
    desc.mRotation = 1.0f;
    desc.mStartColor = Color(255, 240, 200, 255);
    desc.mEndColor = Color(80, 120, 255, 0);
    desc.mMiddlePoint = 0.5f;
    desc.mMiddleColor = Color(200, 200, 255, 160);
    particle_system_definition def;
    BuildParticleDefinition(def, desc);
    return def;
}

void Fill(particle_system& system, int count)
{
    system.emit(count, kFrameStep);
    system.update(kFrameStep, SGxContext());
}

// Seconds per thousand particles handled, beside the items per second.
void CountPerThousand(benchmark::State& state, int count)
{
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_1000"] = benchmark::Counter(double(state.iterations()) * count / 1000.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ParticleUpdate(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    particle_system system(Spray(), {512, 384}, 0, {});
    Fill(system, count);
    for (auto _ : state)
        system.update(kFrameStep, SGxContext());
    CountPerThousand(state, count);
}
BENCHMARK(BM_ParticleUpdate)->Arg(1000)->Arg(10000);

void BM_ParticleDraw(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    particle_system system(Spray(), {512, 384}, 0, {});
    Fill(system, count);
    DiscardingRender render;
    const SGxContext context({0, 0, -1, -1}, nullptr, Vector3(0, 0, 0), Color(255, 255, 255, 200));
    for (auto _ : state)
        system.draw(render, context);
    CountPerThousand(state, count);
}
BENCHMARK(BM_ParticleDraw)->Arg(1000)->Arg(10000);

// One frame at 60 frames per second.
constexpr float kFrame60 = 1.0f / 60.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;
constexpr float kLifeSeconds = 2.0f;

// A soft round dot of 16x16 with alpha falling to the rim.
boost::intrusive_ptr<Fendle::Image> Dot()
{
    auto picture = Fendle::MemoryImage::Create(16, 16, Fendle::Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(picture->GetBits(false));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f) / 8.0f;
            const uint32_t a = d >= 1.0f ? 0u : uint32_t(255.0f * (1.0f - d));
            bits[y * 16 + x] = a << 24 | 0x00FFE0C0u;
        }
    picture->SetFlags(0);
    return picture;
}

// A spray that keeps `live` particles of 16x16 on screen: each lives two seconds, turning as it
// goes, and as many are born every second as die.
particle_system_definition SteadySpray(int live)
{
    particle_system_desc desc;
    desc.mPicture = Dot();
    desc.mEmitterType = "ellipse";
    desc.mEmitterInnerSize = 300.0f;
    desc.mEmitterOuterSize = 200.0f;
    desc.mEmitTime = -1.0f;
    desc.mRate = float(live) / kLifeSeconds;
    desc.mParticleLifeTime = kLifeSeconds;
    desc.mSpeed = 40.0f;
    desc.mSpeedMutation = 10.0f;
    desc.mGravity = 20.0f;
    desc.mRotation = 2.0f;
    desc.mRotationMutation = 1.0f;
    desc.mStartColor = Color(255, 240, 200, 255);
    desc.mEndColor = Color(80, 120, 255, 40);
    particle_system_definition def;
    BuildParticleDefinition(def, desc);
    return def;
}

// Whole frames: the spray's step of 1/60 s, then a frame drawn through the renderer over the
// software device on the calling thread (a cleared back buffer, the particles, the flush).
void BM_ParticleFrame(benchmark::State& state)
{
    const int live = static_cast<int>(state.range(0));
    tesk::gfx::SwConfig config;
    config.workerThreads = 0;
    std::unique_ptr<Fendle::D3DInterface> render(Fendle::D3DInterface::Create(tesk::gfx::CreateSoftwareSystem(config)));
    if (render->Setup(nullptr, 1024, 768, true, nullptr) != tesk::Render::RESULT_OK) {
        state.SkipWithError("the software renderer does not start");
        return;
    }
    particle_system system(SteadySpray(live), {512, 384}, 0, {});
    // Particles are born where the scene puts the system (the screen's centre) and drawn where
    // they are.
    const SGxContext place({0, 0, -1, -1}, nullptr, Vector3(512, 384, 0), Color(255, 255, 255, 255));
    const SGxContext context;
    // Up to the steady count: one life time of frames.
    for (float t = 0; t < kLifeSeconds; t += kFrame60)
        system.update(kFrame60, place);
    int64_t drawn = 0;
    for (auto _ : state) {
        system.update(kFrame60, place);
        render->BeginFrame(nullptr, 0xFF102030u);
        system.draw(*render, context);
        render->EndFrame(nullptr);
        drawn += system.live_count();
    }
    state.counters["live"] = double(drawn) / double(std::max<int64_t>(1, state.iterations()));
    state.SetLabel(std::to_string(live) + " particles");
    // TESK_PARTICLES_PNG=<file>: a frame of the largest spray, to look at. Its particles come
    // from generators put into a known state, so builds of the device can be compared byte for
    // byte.
    if (const char* png = std::getenv("TESK_PARTICLES_PNG"); png && live == 10000) {
        tesk::SeedRandom(1);
        ParticleGenerator().Seed(1);
        SpreadGenerator().Seed(1);
        particle_system known(SteadySpray(live), {512, 384}, 0, {});
        for (float t = 0; t < kLifeSeconds; t += kFrame60)
            known.update(kFrame60, place);
        auto target = Fendle::MemoryImage::Create(1024, 768, Fendle::Image::PFxRGBA);
        target->SetFlags(0);
        render->BeginFrame(target.get(), 0xFF102030u);
        known.draw(*render, context);
        render->EndFrame(nullptr);
        if (!tesk::SavePNG(nstd::string(png), target.get()))
            std::fprintf(stderr, "could not write %s\n", png);
    }
}
BENCHMARK(BM_ParticleFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::RatioReporter reporter;
    for (const int live : {1000, 10000})
        reporter.Budget(std::to_string(live) + " particles", "BM_ParticleFrame/" + std::to_string(live),
                        kFrameBudgetSeconds);
    return bench::RunWithRatios(argc, argv, reporter, "60 fps frame");
}
