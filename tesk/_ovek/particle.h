// Ovek::particle: one particle of a running system, a block of the pool "Particles".
#pragma once

#include "tesk/core/Color.h"
#include "tesk/core/ObjectPool.h"
#include "tesk/core/TVector2.h"

#include <cstdint>

namespace Ovek {

// The links of a system's circular particle list; the system's head is one of these.
struct particle_links
{
    particle_links* prev = this;
    particle_links* next = this;
};

// A colour kept in four bytes: red, green, blue, alpha.
struct particle_rgba
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    static particle_rgba From(const Color& c);
    Color ToColor() const { return Color(r, g, b, a); }
};

struct particle : particle_links
{
    TVector2<float> position;
    TVector2<float> origin;
    TVector2<float> motion;

    // The sideways sine wobble.
    float divAmplX, divAmplY;
    float divFrequencyX, divFrequencyY;
    float divTimeX, divTimeY;
    float divOffsetX, divOffsetY;

    // The random jumps.
    float chaosAmplX, chaosAmplY;
    float chaosOffsetX, chaosOffsetY;
    float chaosPeriod, chaosTimer;

    particle_rgba startColour, middleColour, endColour;
    // The middle point m, 1/m and 1/(1 - m).
    float middle, invMiddle, invRest;

    float age, invLife;
    // The life fraction age / life.
    float t;

    float normalAcc, tangAcc;
    float startSize, endSize;
    float angle, angularSpeed;

    float animTime;
    // The frame rate, or in the animation mode "none" the fixed frame.
    union {
        float frameRate;
        int fixedFrame;
    };
    int animMode;
    // Never set: nothing tells a particle it left the screen.
    uint8_t offscreen;
};

// The colour at the particle's life fraction: start to middle, then middle to end.
Color particle_colour_at(const particle& p);

// Every particle block comes from here; main thread only.
tesk::mem::ObjectPool& ParticlePool();

// A block from the pool with its links pointing at itself and every other field 0.
particle* NewParticle();
void FreeParticle(particle* p) noexcept;

} // namespace Ovek
