// Particle systems: the cost of one update step and of one draw per thousand live particles.
#include "tesk/_ovek/SGxContext.h"
#include "tesk/_ovek/particle_system.h"
#include "tesk/_ovek/particle_system_desc.h"
#include "tesk/render/Render.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
