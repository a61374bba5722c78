// The engine's random generator: one 32-bit state word stepped as a linear congruence.
#pragma once

#include <cstdint>

namespace tesk {

class Random
{
public:
    // The state a generator starts from unless told otherwise; the global one starts here too.
    static constexpr uint32_t kDefaultSeed = 1;

    explicit Random(uint32_t seed = kDefaultSeed) : mState(seed) {}

    void Seed(uint32_t seed) { mState = seed; }
    uint32_t State() const { return mState; }

    // One step; the output is 0..32767.
    int Next();
    // One step scaled into [0, 1]; 1.0 itself occurs (output 32767).
    float NextFloat();
    // One step mapped into [a, b]; a range with b < a gives a.
    int NextInt(int a, int b);
    // Three steps combined into one 32-bit value.
    uint32_t NextUInt32();

    // The step function shared by every generator of the engine.
    static uint32_t Step(uint32_t state) { return state * 214013u + 2531011u; }
    static int Output(uint32_t state) { return int((state >> 16) & 0x7FFF); }
    static float OutputToFloat(int output);
    static int OutputToRange(int output, int a, int b);

private:
    uint32_t mState;
};

// The global generator: starts at state 1 and is never reseeded by the engine itself.
int RandomNext();
int RandomInt(int a, int b);
float RandomFloat(float min, float max);
// Tests put the global generator into a known state.
void SeedRandom(uint32_t seed);

float RandomNextFloat(Random& generator);

} // namespace tesk

float RandomInRange(tesk::Random& generator, float a, float b);
