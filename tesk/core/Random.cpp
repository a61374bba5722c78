// The engine's random generator and the global instance every subsystem draws from.
#include "tesk/core/Random.h"

#include <atomic>

namespace tesk {

namespace {

// The global state is atomic so that the loading threads may draw from it as well; a
// single thread sees exactly the sequence of a plain state word.
std::atomic<uint32_t> gGlobalState{Random::kDefaultSeed};

int NextGlobalOutput()
{
    uint32_t state = gGlobalState.load(std::memory_order_relaxed);
    uint32_t next = Random::Step(state);
    while (!gGlobalState.compare_exchange_weak(state, next, std::memory_order_relaxed))
        next = Random::Step(state);
    return Random::Output(next);
}

} // namespace

float Random::OutputToFloat(int output)
{
    // Single-precision 1/32767, so that the output 32767 gives exactly 1.0.
    const float kScale = 1.0f / 32767.0f;
    return float(output) * kScale;
}

int Random::OutputToRange(int output, int a, int b)
{
    if (b < a)
        return a;
    // The count of values is taken modulo 2^32; the full int range wraps to 0.
    uint32_t count = uint32_t(b) - uint32_t(a) + 1u;
    uint32_t offset = count == 0 ? uint32_t(output) : uint32_t(output) % count;
    return int(uint32_t(a) + offset);
}

int Random::Next()
{
    mState = Step(mState);
    return Output(mState);
}

float Random::NextFloat()
{
    return OutputToFloat(Next());
}

int Random::NextInt(int a, int b)
{
    return OutputToRange(Next(), a, b);
}

uint32_t Random::NextUInt32()
{
    uint32_t r1 = uint32_t(Next());
    uint32_t r2 = uint32_t(Next());
    uint32_t r3 = uint32_t(Next());
    return (((r1 << 8) ^ r2) << 9) ^ r3;
}

int RandomNext()
{
    return NextGlobalOutput();
}

int RandomInt(int a, int b)
{
    return Random::OutputToRange(NextGlobalOutput(), a, b);
}

float RandomFloat(float min, float max)
{
    return min + Random::OutputToFloat(NextGlobalOutput()) * (max - min);
}

void SeedRandom(uint32_t seed)
{
    gGlobalState.store(seed, std::memory_order_relaxed);
}

float RandomNextFloat(Random& generator)
{
    return generator.NextFloat();
}

} // namespace tesk

float RandomInRange(tesk::Random& generator, float a, float b)
{
    return a + generator.NextFloat() * (b - a);
}
